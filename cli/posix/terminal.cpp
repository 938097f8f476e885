/*
 * POSIX side of the standard-stream and terminal helpers: each StandardStream maps to its fixed
 * descriptor, and standard error is the one asked about the foreground job and the width.
 */
#include "cli/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace tarnlok::cli {

namespace {

int Descriptor(StandardStream stream) {
    switch (stream) {
    case StandardStream::Input: return STDIN_FILENO;
    case StandardStream::Output: return STDOUT_FILENO;
    case StandardStream::Error: return STDERR_FILENO;
    }
    // Only reached for a value outside the enumerators; standard error is the fallback.
    return STDERR_FILENO;
}

}  // namespace

void HoldStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Going up from 0 matters: with 0 and 1 both closed, the first open fills 0 before 1 is
        // checked. Standard output gets a read-only descriptor, so writes to it fail.
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Opens take the lowest free number, so this lands on `fd`.
            (void)!::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        }
    }
}

bool WriteAll(StandardStream stream, const std::string& text, std::string& why) {
    const int fd = Descriptor(stream);
    const char* data = text.data();
    size_t size = text.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted write is retried, and a partial one moves the data on, so the loop
            // ends only when every byte is written or a real error comes.
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool IsTerminal(StandardStream stream) { return isatty(Descriptor(stream)) == 1; }

bool InForeground() {
    const pid_t foreground = tcgetpgrp(STDERR_FILENO);
    // A negative result means standard error is not a terminal, which counts as foreground.
    return foreground < 0 || foreground == getpgrp();
}

size_t TerminalWidth() {
    winsize size{};
    // A terminal that reports 0 columns is treated like one that does not answer.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// "\r" goes back to the first column and "\033[K" clears to the line's end, so a shorter line
// leaves nothing of the longer one it replaces.
std::string OverDrawnLine(const std::string& line) { return "\r" + line + "\033[K"; }

std::string WipedLine() { return "\r\033[K"; }

}  // namespace tarnlok::cli
