// Drives the built tarnlok-cli on real files, and checks its output against
// the openssl command line.
#include "crypto/hex.h"
#include "crypto/keyderive.h"
#include "support/digest.h"
#include "support/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

using test::Md5Text;
using test::ReadAll;
using test::TempDir;
using test::WriteAll;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct Options {
    std::string input;                       // standard input
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Runs tarnlok-cli in its own session, so it has no terminal to ask on.
Result RunCli(const TempDir& dir, const std::vector<std::string>& args, const Options& options = {}) {
    WriteAll(dir / ".in", options.input);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open((dir / ".in").c_str(), O_RDONLY);
        const int out = open((dir / ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = options.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(TARNLOK_CLI)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARNLOK_CLI, argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadAll(dir / ".out");
    result.err = ReadAll(dir / ".err");
    for (const char* f : {".in", ".out", ".err"}) unlink((dir / f).c_str());
    return result;
}

std::string Hex(const std::string& bytes) {
    return BytesToHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(CliTest, RoundTripMatchesTheOpensslCommandLine) {
    TempDir dir;
    const std::string plain = test::RandomBytes(1003);
    WriteAll(dir / "doc.txt", plain);
    // UTF-8 on the way in; the key comes from the Windows-1252 bytes.
    Result r = RunCli(dir, {"--password-stdin", "encrypt", "doc.txt"}, {.input = "p\xC3\xA4sswort\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "doc.txt encrypted.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.txt.tlk"});

    const std::string encrypted = ReadAll(dir / "doc.txt.tlk");
    ASSERT_EQ(encrypted.size(), 1000u + 64u);
    EXPECT_EQ(encrypted.substr(1016, 16), "tarnlok10$151274");
    EXPECT_EQ(encrypted.substr(1032), Md5Text(plain));

    const std::string passPhrase = "p\xE4sswort";
    uint8_t key[16];
    DeriveKey(key, 16, reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size());
    WriteAll(dir / "body", encrypted.substr(8, 1008));
    const std::string command = "openssl enc -d -des-ede-cbc -nopad -K " + BytesToHex(key, 16) + " -iv " +
                                Hex(encrypted.substr(0, 8)) + " -in '" + (dir / "body") + "' -out '" +
                                (dir / "openssl.out") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string deciphered = ReadAll(dir / "openssl.out");
    ASSERT_EQ(deciphered.size(), 1008u);
    EXPECT_EQ(deciphered.substr(0, 1003), plain);
    EXPECT_EQ(deciphered.substr(1003), std::string("\0\0\0\0\3", 5));  // zero padding, then the count
    unlink((dir / "body").c_str());
    unlink((dir / "openssl.out").c_str());

    r = RunCli(dir, {"decrypt", "--password-stdin", "doc.txt.tlk"}, {.input = "p\xC3\xA4sswort\r\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "doc.txt.tlk decrypted.\n");
    EXPECT_EQ(ReadAll(dir / "doc.txt"), plain);
}

TEST(CliTest, ExitStatusTellsHowTheRunEnded) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    WriteAll(dir / "b", "beta");
    Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "b"}, {.input = "right\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a encrypted.\nb encrypted.\n");

    // A file that suits the action no longer is warned about and skipped.
    WriteAll(dir / "c", "gamma");
    r = RunCli(dir, {"--password-stdin", "encrypt", "a.tlk", "c"}, {.input = "right\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "a.tlk") + "\" is already encrypted with Tarnlok.\n");
    EXPECT_EQ(r.out, "c encrypted.\n");
    r = RunCli(dir, {"--password-stdin", "encrypt", "a.tlk"}, {.input = "right\n"});
    EXPECT_EQ(r.status, 1);

    const std::string before = ReadAll(dir / "b.tlk");
    r = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk", "b.tlk"}, {.input = "wrong\n"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnlok-cli: Wrong password...\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(dir / "b.tlk"), before);

    r = RunCli(dir, {"--password-stdin", "decrypt", "missing.tlk"}, {.input = "right\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnlok-cli: Cannot open file \"" + (dir / "missing.tlk") + "\". No such file or directory.\n");
}

TEST(CliTest, BadUsageExitsWith64) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"encrypt"}, {"scramble", "a"}, {"--bogus", "encrypt", "a"}, {"encrypt", "a"}}) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 64) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("--help"), std::string::npos);
    }
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");  // "encrypt a" without a terminal asks nobody
    Result r = RunCli(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: tarnlok-cli", 0), 0u);
    r = RunCli(dir, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("tarnlok-cli ", 0), 0u);
}

TEST(CliTest, PasswordsTheFormatCannotCarryAreRefused) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    for (const std::string& password : {std::string("\xCE\xA9mega\n"), std::string(17, 'x') + "\n", std::string()}) {
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = password});
        EXPECT_EQ(r.status, 1) << password;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

TEST(CliTest, AFullDiskIsAnErrorAndTheFileStays) {
    TempDir dir;
    const std::string plain = test::RandomBytes(200 * 1024);
    WriteAll(dir / "a", plain);
    const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "pw\n", .fileSizeLimit = 100 * 1024});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnlok-cli: Cannot encrypt file \"" + (dir / "a") + "\". File too large.\n");
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
}

TEST(CliTest, TheEmptyPasswordPassPhraseComesFromTheSettings) {
    TempDir dir;
    std::filesystem::create_directories(dir / ".config/tarnlok");
    WriteAll(dir / ".config/tarnlok/tarnlok.conf", "[Engine]\nEmptyPasswordPassPhrase = geheim\n");
    WriteAll(dir / "a", "alpha");
    Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "geheim\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

TEST(CliTest, AFileThatCannotBeReplacedEndsWithStatus3) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    WriteAll(dir / "b", "beta");
    const int fd = open((dir / "a").c_str(), O_RDONLY);
    int flags = 0;
    const bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        close(fd);
        GTEST_SKIP() << "no immutable attribute here";
    }
    const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "b"}, {.input = "pw\n"});
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
    close(fd);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tarnlok-cli: Error...\n");
    EXPECT_EQ(r.out, "b encrypted.\n");
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

// Types `lines` on a terminal of its own, each once the prompt before it is
// shown; returns the exit status and all that appeared on the terminal.
Result RunOnTerminal(const TempDir& dir, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& promptsAndLines) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TARNLOK_CLI)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TARNLOK_CLI, argv.data());
        _exit(127);
    }
    Result result;
    size_t next = 0;
    for (;;) {
        if (next < promptsAndLines.size() && result.out.find(promptsAndLines[next].first) != std::string::npos) {
            result.out.clear();  // what follows is what the typing caused
            const std::string& line = promptsAndLines[next++].second;
            EXPECT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return result;
}

TEST(CliTest, OnATerminalThePasswordIsAskedWithoutEcho) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    Result r = RunOnTerminal(dir, {"encrypt", "a"}, {{"Password: ", "abc\n"}, {"Repeat the password: ", "abd\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("The two passwords differ."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("abd"), std::string::npos) << r.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});

    r = RunOnTerminal(dir, {"encrypt", "a"}, {{"Password: ", "s\xC3\xA9same\n"}, {"Repeat the password: ", "s\xC3\xA9same\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("same"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a encrypted."), std::string::npos) << r.out;

    r = RunOnTerminal(dir, {"decrypt", "a.tlk"}, {{"Password: ", "s\xC3\xA9same\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

}  // namespace
}  // namespace tarnlok
