// The password on Windows: asked on the console with its echo off, or read
// as one line from standard input or an inherited handle.
#include "cli/prompt.h"

#include "cli/console.h"
#include "cli/signals.h"
#include "crypto/wipe.h"
#include "platform/win32/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace tarnlok::cli {

using win32::ErrorText;
using win32::Narrow;
using win32::Wide;

namespace {

const char* const kNoConsole = "No terminal to ask for the password on; use --password-stdin or --password-fd";

std::string SourceName(int source) {
    if (source == 0) return "standard input";
    if (source < 0) return "the terminal";
    return "handle " + std::to_string(source);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode);
}

// A read that a console event broke off (CancelSynchronousIo, or the
// console's own Ctrl-C): the stop it stands for, which the event's thread
// may set a moment after the read returned.
void StopIfAsked() {
    for (int i = 0; i < 50 && StopSignal() == 0; ++i) Sleep(10);
    if (StopSignal() != 0) throw StoppedEarly{};
}

// A read that failed with `error`: a stop when a console event broke it
// off (whatever error the read then gives: wine's console gives "Invalid
// handle"), else the failure.
void ReadFailed(DWORD error, const std::string& source) {
    StopIfAsked();
    throw std::runtime_error("Cannot read the password from " + source + ". " + ErrorText(error));
}

// Appends a typed character to the line, as UTF-8; false when the line is
// longer than any password.
bool Append(Secret& line, const std::string& bytes) {
    if (line.text().size() + bytes.size() > kMaxPasswordLineBytes) return false;
    line.text() += bytes;
    return true;
}

// Drops the line end ("\n", and a "\r" before it).
void DropLineEnd(Secret& line) {
    if (!line.text().empty() && line.text().back() == '\r') line.text().pop_back();
}

// Reads one line from a pipe or a file a byte at a time, so that nothing
// after it is taken. False when the input ended before anything came.
bool ReadLine(HANDLE handle, Secret& line, const std::string& source) {
    bool gotAny = false;
    for (;;) {
        if (StopSignal() != 0) throw StoppedEarly{};
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(handle, &c, 1, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_OPERATION_ABORTED) {
                StopIfAsked();
                continue;
            }
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
            ReadFailed(error, source);
        }
        if (got == 0) break;
        gotAny = true;
        if (c == '\n') break;
        if (!Append(line, std::string(1, c))) throw std::runtime_error(kPasswordTooLong);
    }
    DropLineEnd(line);
    return gotAny;
}

// The console's input and output, opened for the program itself; the
// input's mode is put back as it was however the asking ends.
class ConsolePrompt {
public:
    ConsolePrompt(HANDLE in, HANDLE out) : in_(in), out_(out) {
        if (!GetConsoleMode(in_, &saved_)) throw UsageError(kNoConsole);
        // Lines as typed, Ctrl-C as an event, no echo.
        const DWORD quiet = (saved_ | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~DWORD{ENABLE_ECHO_INPUT};
        if (!SetConsoleMode(in_, quiet)) throw UsageError(kNoConsole);
    }
    ~ConsolePrompt() { SetConsoleMode(in_, saved_); }
    ConsolePrompt(const ConsolePrompt&) = delete;
    ConsolePrompt& operator=(const ConsolePrompt&) = delete;

    Secret Ask(const char* prompt) {
        Write(prompt);
        Secret line;
        try {
            if (!ReadConsoleLine(line)) throw std::runtime_error("No password was typed");
        } catch (...) {
            // What was typed beyond the part read must not reach the shell
            // as a command line of its own.
            FlushConsoleInputBuffer(in_);
            Write("\r\n");
            throw;
        }
        Write("\r\n");
        return line;
    }

private:
    bool ReadConsoleLine(Secret& line) {
        wchar_t buffer[64];
        struct Wiped {
            wchar_t* buffer;
            ~Wiped() { WipeBytes(buffer, sizeof(wchar_t) * 64); }
        } wiped{buffer};
        wchar_t pendingHigh = 0;  // the first half of a character beyond the 16-bit range
        for (;;) {
            if (StopSignal() != 0) throw StoppedEarly{};
            DWORD got = 0;
            if (!ReadConsoleW(in_, buffer, 64, &got, nullptr)) {
                const DWORD error = GetLastError();
                if (error == ERROR_OPERATION_ABORTED) {
                    StopIfAsked();
                    continue;
                }
                ReadFailed(error, "the terminal");
            }
            if (got == 0) {
                // Ctrl-C with processed input ends the read with nothing.
                StopIfAsked();
                continue;
            }
            for (DWORD i = 0; i < got; ++i) {
                const wchar_t c = buffer[i];
                if (c == L'\n') {
                    DropLineEnd(line);
                    return true;
                }
                if (c >= 0xD800 && c < 0xDC00) {
                    pendingHigh = c;
                    continue;
                }
                wchar_t pair[2] = {pendingHigh, c};
                const bool low = pendingHigh != 0 && c >= 0xDC00 && c < 0xE000;
                std::string bytes = low ? Narrow(pair, 2) : Narrow(&c, 1);
                pendingHigh = 0;
                const bool fits = Append(line, bytes);
                WipeBytes(bytes.data(), bytes.size());
                WipeBytes(pair, sizeof pair);
                if (!fits) throw std::runtime_error(kPasswordTooLong);
            }
        }
    }

    void Write(const char* text) {
        const std::wstring wide = Wide(text);
        DWORD written = 0;
        WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }

    HANDLE in_;
    HANDLE out_;
    DWORD saved_ = 0;
};

struct OwnedHandle {
    HANDLE handle;
    ~OwnedHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

HANDLE OpenConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// The console, asked at prompts. `in` and `out` are closed at the end
// when they are the source's own (`ownsIn`, and CONOUT$ always).
class ConsoleSource : public PasswordSource {
public:
    ConsoleSource(HANDLE in, bool ownsIn, HANDLE out)
        : ownedIn_{ownsIn ? in : INVALID_HANDLE_VALUE},
          ownedOut_{out},
          prompt_(in, out != INVALID_HANDLE_VALUE ? out : GetStdHandle(STD_ERROR_HANDLE)) {}
    bool Asks() const override { return true; }
    Secret Ask(const char* prompt) override { return prompt_.Ask(prompt); }
    bool ReadLine(Secret&) override { return false; }
    std::string Name() const override { return SourceName(-1); }

private:
    OwnedHandle ownedIn_;
    OwnedHandle ownedOut_;
    ConsolePrompt prompt_;
};

// A pipe, a file or anything else that is not a console, read line by line.
class HandleSource : public PasswordSource {
public:
    HandleSource(HANDLE handle, int source) : handle_(handle), name_(SourceName(source)) {}
    bool Asks() const override { return false; }
    Secret Ask(const char*) override { throw std::logic_error("Not a console"); }
    bool ReadLine(Secret& line) override { return cli::ReadLine(handle_, line, name_); }
    std::string Name() const override { return name_; }

private:
    HANDLE handle_;
    std::string name_;
};

}  // namespace

std::unique_ptr<PasswordSource> PasswordSource::Open(int source) {
    if (source < 0) {
        // The console of the program, whatever its standard streams are.
        HANDLE in = OpenConsole(L"CONIN$");
        HANDLE out = OpenConsole(L"CONOUT$");
        if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !IsConsole(in)) {
            OwnedHandle closeIn{in};
            OwnedHandle closeOut{out};
            throw UsageError(kNoConsole);
        }
        return std::make_unique<ConsoleSource>(in, true, out);
    }
    HANDLE handle =
        source == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(static_cast<intptr_t>(source));
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR)) {
        throw std::runtime_error("Cannot read the password from " + SourceName(source) + ". " +
                                 ErrorText(ERROR_INVALID_HANDLE));
    }
    // A console given as the source is asked as the program's own is.
    if (IsConsole(handle)) return std::make_unique<ConsoleSource>(handle, false, OpenConsole(L"CONOUT$"));
    return std::make_unique<HandleSource>(handle, source);
}

}  // namespace tarnlok::cli
