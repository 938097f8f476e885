// Reading the password as it was typed, one implementation per system
// (cli/posix/prompt.cpp, cli/win32/prompt.cpp); cli/password.cpp turns it
// into the format's bytes.
#pragma once

#include "cli/password.h"

#include <cstddef>

namespace tarnlok::cli {

inline constexpr size_t kMaxPasswordLength = 16;  // what the window's password field takes
// A Windows-1252 character takes at most 3 bytes in UTF-8; a "\r" may come
// before the line's "\n". Nothing longer is read.
inline constexpr size_t kMaxPasswordLineBytes = kMaxPasswordLength * 3 + 1;
inline constexpr const char* kPasswordTooLong = "The password is longer than 16 characters";

// The password line as typed (UTF-8, its "\n" or "\r\n" dropped): asked on
// the terminal without echo, twice when encrypting (the two compared), when
// `source` is negative or a terminal; else read as one line from `source`,
// a byte at a time so that nothing after the line is taken (Windows: 0 is
// standard input, any other number a handle the program inherited). A stop
// ends the asking (StoppedEarly).
Secret ReadTypedPassword(int source, bool encrypt);

}  // namespace tarnlok::cli
