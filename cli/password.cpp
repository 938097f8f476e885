#include "cli/password.h"

#include "cli/console.h"
#include "cli/signals.h"
#include "crypto/wipe.h"
#include "engine/codepage.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace tarnlok::cli {

namespace {

constexpr size_t kMaxPasswordLength = 16;  // what the window's password field takes
// A Windows-1252 character takes at most 3 bytes in UTF-8; a "\r" may come
// before the line's "\n". Nothing longer is read.
constexpr size_t kMaxLineBytes = kMaxPasswordLength * 3 + 1;
const char* const kTooLong = "The password is longer than 16 characters";

std::string SourceName(int fd) {
    if (fd == STDIN_FILENO) return "standard input";
    if (fd < 0) return "the terminal";
    return "file descriptor " + std::to_string(fd);
}

// Reads one line a byte at a time, so that nothing after it is taken from
// the descriptor, and drops its line end ("\n" or "\r\n"). False when the
// input ended before anything came. A stop signal ends the wait.
bool ReadLine(int fd, Secret& line, const std::string& source) {
    StopSignalsBlocked blocked;
    bool gotAny = false;
    for (;;) {
        if (StopSignal() != 0) throw StoppedEarly{};
        pollfd wait{fd, POLLIN, 0};
        if (ppoll(&wait, 1, nullptr, blocked.Unblocked()) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("Cannot read the password from " + source + ". " + strerror(errno));
        }
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::runtime_error("Cannot read the password from " + source + ". " + strerror(errno));
        }
        if (n == 0) break;
        gotAny = true;
        if (c == '\n') break;
        if (line.text().size() == kMaxLineBytes) throw std::runtime_error(kTooLong);
        line.text().push_back(c);
    }
    if (!line.text().empty() && line.text().back() == '\r') line.text().pop_back();
    return gotAny;
}

// Echo stays off while the password is typed; the terminal is put back as it
// was however the asking ends.
class QuietTerminal {
public:
    explicit QuietTerminal(int tty) : tty_(tty) {
        if (tcgetattr(tty, &saved_) != 0) {
            throw UsageError("No terminal to ask for the password on; use --password-stdin or --password-fd");
        }
        struct termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(tty, TCSADRAIN, &quiet);
    }
    ~QuietTerminal() { tcsetattr(tty_, TCSADRAIN, &saved_); }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
    int tty_;
    struct termios saved_{};
};

Secret AskOnTerminal(int tty, const char* prompt) {
    (void)!::write(tty, prompt, std::strlen(prompt));
    Secret line;
    bool gotAny = false;
    try {
        gotAny = ReadLine(tty, line, SourceName(-1));
    } catch (...) {
        // What was typed beyond the part read must not reach the shell as a
        // command line of its own.
        tcflush(tty, TCIFLUSH);
        (void)!::write(tty, "\n", 1);
        throw;
    }
    (void)!::write(tty, "\n", 1);
    if (!gotAny) throw std::runtime_error("No password was typed");
    return line;
}

Secret PasswordFromTerminal(bool encrypt) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) throw UsageError("No terminal to ask for the password on; use --password-stdin or --password-fd");
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{tty};
    QuitStopsWhileAsking quit;
    QuietTerminal quiet(tty);
    Secret password = AskOnTerminal(tty, "Password: ");
    if (encrypt && AskOnTerminal(tty, "Repeat the password: ").text() != password.text()) {
        throw std::runtime_error("The two passwords differ");
    }
    return password;
}

Secret PasswordFromDescriptor(int fd) {
    Secret line;
    const std::string source = SourceName(fd);
    if (!ReadLine(fd, line, source)) throw std::runtime_error("No password on " + source);
    return line;
}

// The password's bytes in the format's character set, Windows-1252.
Secret PasswordBytes(const Secret& typed, bool encrypt) {
    std::optional<std::string> bytes = Utf8ToWindows1252(typed.text());
    if (!bytes) {
        throw std::runtime_error(
            "The password holds a character that has no Windows-1252 byte, the character set of Tarnlok files");
    }
    WipeOnExit wipe(*bytes);
    if (bytes->size() > kMaxPasswordLength) throw std::runtime_error(kTooLong);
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

Secret::Secret() { text_.reserve(kMaxLineBytes + 1); }  // on the heap, never in the object

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) {}

Secret::~Secret() { Wipe(text_); }

Secret ReadPassword(int fd, bool encrypt) {
    const Secret typed = fd < 0 ? PasswordFromTerminal(encrypt) : PasswordFromDescriptor(fd);
    return PasswordBytes(typed, encrypt);
}

}  // namespace tarnlok::cli
