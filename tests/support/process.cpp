/*
 * Helpers for a forked child: ExecProgram runs in the child, while WaitStatus and ShellStatus read
 * in the parent how the child ended.
 */
#include "tests/support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tarnlok::test {

void ExecProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
}

int WaitStatus(pid_t pid) {
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure returns the status still at 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

int ShellStatus(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace tarnlok::test
