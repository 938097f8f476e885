// Reading the password lines as they were typed, one implementation per
// system (cli/posix/prompt.cpp, cli/win32/prompt.cpp); cli/password.cpp asks
// for what each errand needs and turns it into the format's bytes.
#pragma once

#include "cli/password.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tarnlok::cli {

inline constexpr size_t kMaxPasswordLength = 16;  // what the window's password field takes
// A Windows-1252 character takes at most 3 bytes in UTF-8; a "\r" may come
// before the line's "\n". Nothing longer is read.
inline constexpr size_t kMaxPasswordLineBytes = kMaxPasswordLength * 3 + 1;
inline constexpr const char* kPasswordTooLong = "The password is longer than 16 characters";

// Where the password lines come from: a terminal, at prompts and without
// echo, when the source given is negative (the program's own terminal) or
// a terminal; else one line after the other from the source (Windows: 0 is
// standard input, any other number a handle the program inherited). The
// lines are UTF-8 with their "\n" or "\r\n" dropped. A stop ends the
// asking or reading (StoppedEarly); the terminal is put back as it was
// when the source is destroyed.
class PasswordSource {
public:
    static std::unique_ptr<PasswordSource> Open(int source);
    virtual ~PasswordSource() = default;

    // Whether the lines are typed at prompts (Ask), or read (ReadLine).
    virtual bool Asks() const = 0;
    // Shows `prompt` and returns the line typed; refuses an input that
    // ended before anything was typed.
    virtual Secret Ask(const char* prompt) = 0;
    // Reads the next line a byte at a time, so that nothing after it is
    // taken; false when the input ended before anything came.
    virtual bool ReadLine(Secret& line) = 0;
    // "standard input", "file descriptor 3", ...
    virtual std::string Name() const = 0;
};

}  // namespace tarnlok::cli
