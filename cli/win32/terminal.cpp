#include "cli/terminal.h"

#include "platform/win32/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace tarnlok::cli {

using win32::ErrorText;
using win32::Wide;

namespace {

HANDLE Handle(StandardStream stream) {
    switch (stream) {
    case StandardStream::Input: return GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::Output: return GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::Error: return GetStdHandle(STD_ERROR_HANDLE);
    }
    return nullptr;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// The most one call writes.
constexpr size_t kChunk = 16 * 1024;

}  // namespace

// A missing standard handle makes every write to it fail, which is told:
// Windows gives its number to no other file.
void HoldStandardStreams() {}

bool WriteAll(StandardStream stream, const std::string& text, std::string& why) {
    HANDLE handle = Handle(stream);
    if (IsConsole(handle)) {
        // UTF-16, so that every name shows whatever the console's code page.
        const std::wstring wide = Wide(text);
        for (size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min(wide.size() - done, kChunk));
            if (!WriteConsoleW(handle, wide.data() + done, part, &written, nullptr) || written == 0) {
                why = ErrorText(GetLastError());
                return false;
            }
            done += written;
        }
        return true;
    }
    for (size_t done = 0; done < text.size();) {
        DWORD written = 0;
        const DWORD part = static_cast<DWORD>(std::min(text.size() - done, kChunk));
        if (!WriteFile(handle, text.data() + done, part, &written, nullptr) || written == 0) {
            why = ErrorText(GetLastError());
            return false;
        }
        done += written;
    }
    return true;
}

bool IsTerminal(StandardStream stream) { return IsConsole(Handle(stream)); }

bool InForeground() { return true; }

size_t TerminalWidth() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(Handle(StandardStream::Error), &info) && info.srWindow.Right > info.srWindow.Left) {
        return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    }
    return 80;
}

// Blanks to the end of the line instead of an escape sequence, which not
// every console reads.
std::string OverDrawnLine(const std::string& line) {
    const size_t width = TerminalWidth() - 1;
    const size_t shown = Wide(line).size();
    return "\r" + line + std::string(width > shown ? width - shown : 0, ' ');
}

std::string WipedLine() { return "\r" + std::string(TerminalWidth() - 1, ' ') + "\r"; }

}  // namespace tarnlok::cli
