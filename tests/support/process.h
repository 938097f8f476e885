// Running a built program (or a tool) in a child process, for tests that
// drive the command line.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tarnlok::test {

// In a child process after fork: replaces it by `program` (looked up on PATH
// when the name has no slash) with the arguments `args`, or ends it with
// status 127 when that cannot run.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args);

// Waits for the child `pid` to end; returns its wait status as waitpid gives it.
int WaitStatus(pid_t pid);

// A wait status as the shell tells it: the exit status, or 128 + n for a
// process that signal n ended.
int ShellStatus(int waitStatus);

}  // namespace tarnlok::test
