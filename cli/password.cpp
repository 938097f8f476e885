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

class TerminalPrompt;

// Reads one line a byte at a time, so that nothing after it is taken from
// the descriptor, and drops its line end ("\n" or "\r\n"). False when the
// input ended before anything came. A stop signal ends the wait; on a
// terminal, Ctrl-Z and a continue go to the prompt.
bool ReadLine(int fd, Secret& line, const std::string& source, TerminalPrompt* prompt = nullptr);

// Asks for a password on a terminal, with echo off while it is typed, and
// puts the terminal back as it was however the asking ends. Its modes are
// read while the program is in the foreground: started in the background, it
// waits until it is brought there. At Ctrl-Z it gives the terminal back
// before it stops; once continued, it reads the modes anew (the shell had the
// terminal meanwhile), turns echo off again and asks again.
class TerminalPrompt {
public:
    // Reads from `in` and writes the prompts to `out`, both the terminal.
    TerminalPrompt(int in, int out) : in_(in), out_(out) {
        WaitForForeground();
        Quiet();
    }
    ~TerminalPrompt() {
        // In the background the shell has the terminal and its own modes.
        if (quiet_ && InForeground()) tcsetattr(in_, TCSADRAIN, &saved_);
    }
    TerminalPrompt(const TerminalPrompt&) = delete;
    TerminalPrompt& operator=(const TerminalPrompt&) = delete;

    Secret Ask(const char* prompt) {
        prompt_ = prompt;
        Write(prompt_);
        Secret line;
        bool gotAny = false;
        try {
            gotAny = ReadLine(in_, line, SourceName(-1), this);
        } catch (...) {
            // What was typed beyond the part read must not reach the shell as
            // a command line of its own. From the background the terminal is
            // the shell's and left alone.
            if (InForeground()) {
                tcflush(in_, TCIFLUSH);
                Write("\n");
            }
            throw;
        }
        Write("\n");
        if (!gotAny) throw std::runtime_error("No password was typed");
        return line;
    }

    // Takes up a Ctrl-Z or a continue that interrupted a wait for input; true
    // when the prompt was drawn anew, and what was read of the line is to be
    // dropped.
    bool TakeUpJobControl() {
        if (jobControl_.TakeSuspend()) {
            if (InForeground()) {
                tcsetattr(in_, TCSADRAIN, &saved_);
                // The line begun is dropped (the system does so too at Ctrl-Z).
                tcflush(in_, TCIFLUSH);
            }
            quiet_ = false;
            jobControl_.Suspend();
            Resume();
            return true;
        }
        if (!jobControl_.TakeContinue()) return false;
        // Stopped by another signal. When the terminal has its modes as they
        // were left, nobody else had it and nothing is to be done.
        WaitForForeground();
        struct termios now{};
        if (tcgetattr(in_, &now) == 0 && SameModes(now, quietModes_)) return false;
        Resume();
        return true;
    }

private:
    bool InForeground() const {
        const pid_t foreground = tcgetpgrp(in_);
        // A terminal that is not the program's own has no jobs to wait for.
        return foreground < 0 || foreground == getpgrp();
    }

    void WaitForForeground() {
        bool told = false;
        while (!InForeground()) {
            if (StopSignal() != 0) throw StoppedEarly{};
            if (!told) {
                TheConsole().Message("The password is asked on the terminal once this job is in the foreground (fg).");
                told = true;
            }
            if (!jobControl_.WaitForTerminal()) {
                throw std::runtime_error(
                    "This job cannot be stopped to wait for it; run tarnlok-cli in the foreground, "
                    "or give the password with --password-stdin or --password-fd");
            }
        }
        if (StopSignal() != 0) throw StoppedEarly{};
    }

    // Takes the modes as they are now as the ones to put back, and turns echo off.
    void Quiet() {
        if (tcgetattr(in_, &saved_) != 0) {
            throw UsageError("No terminal to ask for the password on; use --password-stdin or --password-fd");
        }
        quietModes_ = saved_;
        quietModes_.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(in_, TCSADRAIN, &quietModes_);
        quiet_ = true;
    }

    void Resume() {
        WaitForForeground();
        Quiet();
        tcflush(in_, TCIFLUSH);
        Write(prompt_);
    }

    static bool SameModes(const struct termios& a, const struct termios& b) {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
               std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
    }

    void Write(const char* text) { (void)!::write(out_, text, std::strlen(text)); }

    int in_;
    int out_;
    JobControlWhileAsking jobControl_;
    struct termios saved_{};
    struct termios quietModes_{};
    bool quiet_ = false;  // quietModes_ are in effect
    const char* prompt_ = "";
};

bool ReadLine(int fd, Secret& line, const std::string& source, TerminalPrompt* prompt) {
    StopSignalsBlocked blocked;
    bool gotAny = false;
    for (;;) {
        if (StopSignal() != 0) throw StoppedEarly{};
        // Also a signal that came before the signals were blocked.
        if (prompt != nullptr && prompt->TakeUpJobControl()) {
            Wipe(line.text());
            gotAny = false;
            continue;
        }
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

// Asks on the terminal `in` (twice when encrypting); the prompts go to `out`.
Secret PasswordFromTerminal(int in, int out, bool encrypt) {
    QuitStopsWhileAsking quit;
    TerminalPrompt prompt(in, out);
    Secret password = prompt.Ask("Password: ");
    if (encrypt && prompt.Ask("Repeat the password: ").text() != password.text()) {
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

// Runs `read` on the terminal given as `fd`, or on the program's own when
// `fd` is negative; the prompts go to the same terminal (to standard error
// when the descriptor was opened for reading only).
template <typename Read>
auto OnTerminal(int fd, Read read) {
    if (fd >= 0) {
        const int flags = fcntl(fd, F_GETFL);
        const bool writable = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
        return read(fd, writable ? fd : STDERR_FILENO);
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) throw UsageError("No terminal to ask for the password on; use --password-stdin or --password-fd");
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{tty};
    return read(tty, tty);
}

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
    if (fd >= 0 && isatty(fd) != 1) return PasswordBytes(PasswordFromDescriptor(fd), encrypt);
    // A terminal given as the source is asked as the program's own terminal is.
    return OnTerminal(
        fd, [encrypt](int in, int out) { return PasswordBytes(PasswordFromTerminal(in, out, encrypt), encrypt); });
}

PasswordChange ReadPasswordChange(int fd) {
    if (fd >= 0 && isatty(fd) != 1) {
        const std::string source = SourceName(fd);
        Secret old;
        Secret fresh;
        if (!ReadLine(fd, old, source)) throw std::runtime_error("No password on " + source);
        if (!ReadLine(fd, fresh, source)) {
            throw std::runtime_error("No new password on " + source +
                                     ": rekey reads the old password from the first line and the new one from the "
                                     "second");
        }
        return PasswordChange{PasswordBytes(old, false), PasswordBytes(fresh, true)};
    }
    return OnTerminal(fd, [](int in, int out) {
        QuitStopsWhileAsking quit;
        TerminalPrompt prompt(in, out);
        Secret old = PasswordBytes(prompt.Ask("Old password: "), false);
        Secret fresh = prompt.Ask("New password: ");
        if (prompt.Ask("Repeat the new password: ").text() != fresh.text()) {
            throw std::runtime_error("The two new passwords differ");
        }
        return PasswordChange{std::move(old), PasswordBytes(fresh, true)};
    });
}

}  // namespace tarnlok::cli
