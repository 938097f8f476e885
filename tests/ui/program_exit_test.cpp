// How the built window program ends when a termination signal stops a run:
// the file being worked on stays as it was, nothing is left beside it, and
// the program dies by that signal, so that its caller sees 128 + n.
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

TEST(ProgramExit, ASignalThatStopsARunEndsTheProgramByThatSignal) {
    test::TempDir dir;
    // Big enough for a run of a few seconds.
    const std::string contents = test::RandomBytes(96 << 20);
    const std::string big = dir / "big.bin";
    test::WriteAll(big, contents);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            fcntl(ready[1], F_SETFD, 0);  // the program's, and so the driver's
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("LD_PRELOAD", TARNLOK_TEST_DRIVER, 1);
            setenv("TARNLOK_TEST_DRIVER_FD", std::to_string(ready[1]).c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            test::ExecProgram(TARNLOK_PROGRAM, {big});
        }
        close(ready[1]);
        // The driver types the password twice; the run starts.
        pollfd waiting{ready[0], POLLIN, 0};
        char line[16] = {};
        const bool running = poll(&waiting, 1, 30000) == 1 && read(ready[0], line, sizeof line - 1) > 0;
        close(ready[0]);
        EXPECT_TRUE(running);
        kill(pid, signal);
        const int status = test::WaitStatus(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << test::ShellStatus(status);
        EXPECT_EQ(test::ShellStatus(status), 128 + signal);
        EXPECT_TRUE(test::ReadAll(big) == contents);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.bin"});
    }
}

}  // namespace
}  // namespace tarnlok
