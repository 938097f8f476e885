#include "cli/password.h"

#include "cli/prompt.h"
#include "crypto/wipe.h"
#include "engine/codepage.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tarnlok::cli {

namespace {

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        if (!NextUtf8Character(text, i)) return false;
    }
    return true;
}

// The password's bytes in the format's character set, Windows-1252.
Secret PasswordBytes(const Secret& typed, bool encrypt) {
    std::optional<std::string> bytes = Utf8ToWindows1252(typed.text());
    if (!bytes && !IsUtf8(typed.text())) {
        throw std::runtime_error("The password is not valid UTF-8 text, which is how tarnlok-cli reads it");
    }
    if (!bytes) {
        throw std::runtime_error(
            "The password holds a character that has no Windows-1252 byte, the character set of Tarnlok files");
    }
    WipeOnExit wipe(*bytes);
    if (bytes->size() > kMaxPasswordLength) throw std::runtime_error(kPasswordTooLong);
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // Decrypting still takes them: older versions let such files be made.
    if (encrypt && std::any_of(bytes->begin(), bytes->end(), control)) {
        throw std::runtime_error(
            "The password holds a control character, which the Tarnlok window cannot type; "
            "a file encrypted with it would open only with tarnlok-cli");
    }
    Secret result;
    result.text() = *bytes;
    return result;
}

}  // namespace

Secret::Secret() { text_.reserve(kMaxPasswordLineBytes + 1); }  // on the heap, never in the object

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) {}

Secret::~Secret() { Wipe(text_); }

Secret ReadPassword(int fd, bool encrypt) {
    const std::unique_ptr<PasswordSource> source = PasswordSource::Open(fd);
    if (!source->Asks()) {
        Secret line;
        if (!source->ReadLine(line)) throw std::runtime_error("No password on " + source->Name());
        return PasswordBytes(line, encrypt);
    }
    Secret password = source->Ask("Password: ");
    if (encrypt && source->Ask("Repeat the password: ").text() != password.text()) {
        throw std::runtime_error("The two passwords differ");
    }
    return PasswordBytes(password, encrypt);
}

PasswordChange ReadPasswordChange(int fd) {
    const std::unique_ptr<PasswordSource> source = PasswordSource::Open(fd);
    if (!source->Asks()) {
        Secret old;
        Secret fresh;
        if (!source->ReadLine(old)) throw std::runtime_error("No password on " + source->Name());
        if (!source->ReadLine(fresh)) {
            throw std::runtime_error("No new password on " + source->Name() +
                                     ": rekey reads the old password from the first line and the new one from the "
                                     "second");
        }
        return PasswordChange{PasswordBytes(old, false), PasswordBytes(fresh, true)};
    }
    Secret old = PasswordBytes(source->Ask("Old password: "), false);
    Secret fresh = source->Ask("New password: ");
    if (source->Ask("Repeat the new password: ").text() != fresh.text()) {
        throw std::runtime_error("The two new passwords differ");
    }
    return PasswordChange{std::move(old), PasswordBytes(fresh, true)};
}

}  // namespace tarnlok::cli
