#include "cli/console.h"

#include "engine/codepage.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace tarnlok::cli {

namespace {

// The length of the UTF-8 character at `i` when it is well formed and can be
// shown on a line (no control character, no line or paragraph separator); 0
// otherwise.
size_t ShowableCharacter(const std::string& text, size_t i) {
    size_t next = i;
    const std::optional<char32_t> c = NextUtf8Character(text, next);
    if (!c) return 0;
    // C0 and C1 controls, delete, the line and paragraph separators.
    if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F) || *c == 0x2028 || *c == 0x2029) return 0;
    return next - i;
}

bool NeedsQuoting(const std::string& name) {
    for (size_t i = 0; i < name.size();) {
        const size_t n = ShowableCharacter(name, i);
        if (n == 0) return true;
        i += n;
    }
    return false;
}

void AppendEscape(std::string& out, uint8_t byte) {
    static const char kLetters[] = "abtnvfr";  // bytes 7 to 13
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += kLetters[byte - 7];
    } else {
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WriteError(const std::string& text) { (void)WriteAll(STDERR_FILENO, text.data(), text.size()); }

// Whether the program may draw on the terminal of standard error: a job in
// the background would draw over the shell's prompt and lines.
bool InForeground() {
    const pid_t foreground = tcgetpgrp(STDERR_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

// How long the progress line stays away after a result line went to another
// program.
constexpr auto kResultPause = std::chrono::milliseconds(100);

}  // namespace

std::string QuoteName(const std::string& name) {
    if (!NeedsQuoting(name)) return name;
    // Showable runs go in single quotes, the rest in $'...' with escapes.
    std::string out = "'";
    for (size_t i = 0; i < name.size();) {
        const size_t n = ShowableCharacter(name, i);
        if (n > 0) {
            if (name[i] == '\'') {
                out += "'\\''";
            } else {
                out.append(name, i, n);
            }
            i += n;
            continue;
        }
        out += "'$'";
        while (i < name.size() && ShowableCharacter(name, i) == 0) AppendEscape(out, static_cast<uint8_t>(name[i++]));
        out += "''";
    }
    out += "'";
    if (out.size() >= 3 && out.compare(out.size() - 3, 3, "'''") == 0) out.resize(out.size() - 2);
    return out;
}

std::string QuotePath(const std::string& path) {
    return NeedsQuoting(path) ? QuoteName(path) : "\"" + path + "\"";
}

void Console::HoldStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Opens take the lowest free number, so this lands on `fd`.
            (void)!::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
}

void Console::Message(const std::string& text) {
    std::string shown = text;
    for (const auto& path : paths_) {
        if (!NeedsQuoting(path)) continue;
        const std::string raw = "\"" + path + "\"";
        const std::string quoted = QuoteName(path);
        for (size_t at = shown.find(raw); at != std::string::npos; at = shown.find(raw, at + quoted.size())) {
            shown.replace(at, raw.size(), quoted);
        }
    }
    // Whatever else cannot be shown on one line becomes a question mark.
    for (size_t i = 0; i < shown.size();) {
        const size_t n = ShowableCharacter(shown, i);
        if (n == 0) shown[i++] = '?';
        i += n;
    }
    ClearProgress();
    WriteError("tarnlok-cli: " + shown + "\n");
}

bool Console::Write(const std::string& text) {
    if (outputFailed_) return false;
    ClearProgress();
    if (WriteAll(STDOUT_FILENO, text.data(), text.size())) {
        static const bool toTerminal = isatty(STDOUT_FILENO) == 1;
        if (!toTerminal) progressHeldUntil_ = std::chrono::steady_clock::now() + kResultPause;
        return true;
    }
    const int error = errno;
    outputFailed_ = true;
    Message(std::string("Cannot write to standard output. ") + std::strerror(error) + ".");
    return false;
}

void Console::DrawProgress(const std::string& line) {
    if (std::chrono::steady_clock::now() < progressHeldUntil_ || !InForeground()) return;
    WriteError("\r" + line + "\033[K");
    progressShown_ = true;
}

void Console::ClearProgress() {
    if (!progressShown_) return;
    progressShown_ = false;
    // Moved to the background, the line is left where it is: the shell has
    // written below it since.
    if (InForeground()) WriteError("\r\033[K");
}

Console& TheConsole() {
    static Console console;
    return console;
}

}  // namespace tarnlok::cli
