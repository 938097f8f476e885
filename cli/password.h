// Reading the password: on the terminal without echo, or as one line from a
// file descriptor (standard input or another one the caller opened).
#pragma once

#include <string>

namespace tarnlok::cli {

// Text that is wiped from memory when it goes.
class Secret {
public:
    Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&&) = delete;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret();

    std::string& text() { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Thrown when a stop signal comes before any file was changed, such as
// while the password is asked for.
class StoppedEarly {};

// Asks on the terminal without echo (twice when encrypting) when `fd` is
// negative or a terminal, reads one line from `fd` otherwise. Returns the password's Windows-1252 bytes.
// Refuses, with a message (std::runtime_error), a password that the format
// cannot carry or that is longer than 16 characters, and when encrypting one
// with control characters, which the window program cannot type.
Secret ReadPassword(int fd, bool encrypt);

// The old and the new password of a change of password.
struct PasswordChange {
    Secret old;
    Secret fresh;
};

// Asks on the terminal without echo for the old password once and the new
// one twice when `fd` is negative or a terminal. Otherwise reads two lines
// from `fd`: the old password on the first, the new one on the second;
// nothing after the second line is read, and input that ends before the
// second line is refused. The old password is taken as decrypting takes it,
// the new one as encrypting does. Returns their Windows-1252 bytes.
PasswordChange ReadPasswordChange(int fd);

}  // namespace tarnlok::cli
