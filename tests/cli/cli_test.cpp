// Drives the built tarnlok-cli on real files, and checks its output against
// the openssl command line.
#include "crypto/keyderive.h"
#include "tests/support/digest.h"
#include "tests/support/files.h"
#include "tests/support/hex.h"
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace tarnlok {
namespace {

using test::Md5Text;
using test::ReadAll;
using test::TempDir;
using test::ToHex;
using test::WriteAll;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
    bool echo = false;       // the terminal echoes again (RunOnTerminal)
    std::string transcript;  // all that appeared on the terminal (RunOnTerminal)
};

enum class Output { File, Full, ClosedPipe, Closed };

struct Options {
    std::string input = {};                  // standard input
    std::string inputFrom = {};              // or this file as standard input
    Output output = Output::File;            // standard output
    std::string fd5 = {};                    // given on descriptor 5 when not empty
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::string faults = {};                // TARNLOK_FS_FAULTS, with tests/support/fs_faults.cpp preloaded
    std::vector<std::string> wrapper = {};  // a program that runs tarnlok-cli (strace ...)
};

// Starts tarnlok-cli in its own session, so it has no terminal to ask on.
pid_t StartCli(const TempDir& dir, const std::vector<std::string>& args, const Options& options = {}) {
    WriteAll(dir / ".in", options.input);
    WriteAll(dir / ".fd5", options.fd5);
    int pipeEnds[2];
    if (options.output == Output::ClosedPipe && pipe(pipeEnds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int in = open(options.inputFrom.empty() ? (dir / ".in").c_str() : options.inputFrom.c_str(), O_RDONLY);
        const int err = open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int out = -1;
        switch (options.output) {
            case Output::File: out = open((dir / ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); break;
            case Output::Full: out = open("/dev/full", O_WRONLY); break;
            case Output::ClosedPipe: out = pipeEnds[1], close(pipeEnds[0]); break;
            case Output::Closed: break;
        }
        dup2(in, 0), dup2(err, 2);
        if (out >= 0) {
            dup2(out, 1);
        } else {
            close(1);
        }
        if (!options.fd5.empty()) dup2(open((dir / ".fd5").c_str(), O_RDONLY), 5);
        close_range(6, ~0U, 0);  // nothing else of the test's is handed on
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = options.fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!options.faults.empty()) {
            setenv("LD_PRELOAD", TARNLOK_FS_FAULTS_LIB, 1);
            setenv("TARNLOK_FS_FAULTS", options.faults.c_str(), 1);
        }
        if (!options.wrapper.empty()) {
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the leak check cannot run under ptrace
            std::vector<std::string> all(options.wrapper.begin() + 1, options.wrapper.end());
            all.push_back(TARNLOK_CLI);
            all.insert(all.end(), args.begin(), args.end());
            test::ExecProgram(options.wrapper[0], all);
        }
        test::ExecProgram(TARNLOK_CLI, args);
    }
    if (options.output == Output::ClosedPipe) close(pipeEnds[0]), close(pipeEnds[1]);
    return pid;
}

// How the program ended: its exit status, or KilledBy(n) when signal n ended
// it. A shell shows both as 128 + n, but it ends a loop around the program
// only for the second: a program stopped by Ctrl-C must die by SIGINT.
constexpr int KilledBy(int signal) { return -signal; }

int ExitStatus(pid_t pid) {
    const int status = test::WaitStatus(pid);
    return WIFSIGNALED(status) ? KilledBy(WTERMSIG(status)) : WEXITSTATUS(status);
}

Result FinishCli(const TempDir& dir, pid_t pid) {
    Result result;
    result.status = ExitStatus(pid);
    result.out = ReadAll(dir / ".out");
    result.err = ReadAll(dir / ".err");
    for (const char* f : {".in", ".out", ".err", ".fd5"}) unlink((dir / f).c_str());
    return result;
}

Result RunCli(const TempDir& dir, const std::vector<std::string>& args, const Options& options = {}) {
    return FinishCli(dir, StartCli(dir, args, options));
}

// A file of zeros large enough that a run is still in the middle of it when
// a signal sent as the file before it is done arrives.
constexpr size_t kLargeSize = 8 * 1024 * 1024;

void WriteLargeFile(const std::string& path) {
    WriteAll(path, "");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kLargeSize)), 0);
}

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 20000; ++i) {
        if (access(path.c_str(), F_OK) == 0) return true;
        usleep(1000);
    }
    return false;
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
    const std::string command = "openssl enc -d -des-ede-cbc -nopad -K " + ToHex(key, 16) + " -iv " +
                                ToHex(encrypted.substr(0, 8)) + " -in '" + (dir / "body") + "' -out '" +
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

    // Files that do not suit the action, or are missing, are named, skipped,
    // and give their own status; the others are done.
    WriteAll(dir / "c", "gamma");
    r = RunCli(dir, {"--password-stdin", "encrypt", "a.tlk", "missing", "c"}, {.input = "right\n"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "a.tlk") + "\" is already encrypted with Tarnlok.\n"
                     "tarnlok-cli: Cannot open file \"" + (dir / "missing") + "\". No such file or directory.\n");
    EXPECT_EQ(r.out, "c encrypted.\n");
    r = RunCli(dir, {"--password-stdin", "encrypt", "a.tlk"}, {.input = "right\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "tarnlok-cli: No file left to encrypt.\n");

    const std::string before = ReadAll(dir / "b.tlk");
    r = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk", "b.tlk"}, {.input = "wrong\n"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnlok-cli: Wrong password for \"" + (dir / "a.tlk") + "\".\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(dir / "b.tlk"), before);
}

TEST(CliTest, BadUsageExitsWith64) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"encrypt"}, {"scramble", "a"}, {"--bogus", "encrypt", "a"}, {"encrypt", "a"},
             {"--password-stdin", "--password-fd", "0", "encrypt", "a"}, {"--password-fd", "x", "encrypt", "a"},
             {"--quiet=1", "encrypt", "a"}}) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 64) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("--help"), std::string::npos);
    }
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");  // "encrypt a" without a terminal asks nobody

    // The option is named as given, not a neighbouring argument; the
    // beginning of more than one is ambiguous, not unknown.
    Result r = RunCli(dir, {"encrypt", "a", "-dash"});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err.rfind("tarnlok-cli: Unknown option \"-d\".", 0), 0u) << r.err;
    r = RunCli(dir, {"--pass=3", "encrypt", "a"});
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "tarnlok-cli: Option \"--pass\" is ambiguous: it could be --password-stdin or --password-fd.");
    r = RunCli(dir, {"--password-stdin", "encrypt", "--", "-dash"}, {.input = "pw\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot open file \"" + (dir / "-dash") + "\""), std::string::npos) << r.err;

    for (const char* help : {"--help", "-h"}) {
        r = RunCli(dir, {help});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: tarnlok-cli", 0), 0u);
    }
    for (const char* version : {"--version", "-V"}) {
        r = RunCli(dir, {version});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("tarnlok-cli ", 0), 0u);
    }
}

TEST(CliTest, PasswordsTheFormatCannotCarryAreRefused) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    for (const std::string& password :
         {std::string("\xCE\xA9mega\n"), std::string(17, 'x') + "\n", std::string(),
          std::string("nul\0byte\n", 9), std::string("carriage\rreturn\n"), std::string("two\r\r\n"),
          std::string("tab\tbed\n"), std::string(60, 'x')}) {
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = password});
        EXPECT_EQ(r.status, 1) << ::testing::PrintToString(password);
        EXPECT_FALSE(r.err.empty());
    }
    // The reasons a character cannot be taken are told apart. DEL is a
    // control character too, which the window cannot type.
    for (const auto& [password, message] : std::vector<std::pair<std::string, std::string>>{
             {"\xCE\xA9mega\n", "The password holds a character that has no Windows-1252 byte"},
             {"caf\xE9\n", "The password is not valid UTF-8 text"},
             {"del\177ete\n", "The password holds a control character"}}) {
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = password});
        EXPECT_EQ(r.err.rfind("tarnlok-cli: " + message, 0), 0u) << r.err;
    }
    // An endless line is cut short.
    const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.inputFrom = "/dev/zero"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnlok-cli: The password is longer than 16 characters.\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

TEST(CliTest, ThePasswordCanComeFromAnotherDescriptor) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    Result r = RunCli(dir, {"--password-fd", "7", "encrypt", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnlok-cli: Cannot read the password from file descriptor 7. Bad file descriptor.\n");
    r = RunCli(dir, {"--password-fd", "5", "encrypt", "a"}, {.fd5 = "s3cret\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "s3cret\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

// The file whose line could not be written is complete; the run stops
// before the next one.
TEST(CliTest, ResultLinesThatCannotBeWrittenStopTheRunCleanly) {
    for (const auto& [output, error] : std::vector<std::pair<Output, std::string>>{
             {Output::Full, "No space left on device"},
             {Output::ClosedPipe, "Broken pipe"},
             {Output::Closed, "Bad file descriptor"}}) {
        TempDir dir;
        WriteAll(dir / "a", "alpha");
        WriteAll(dir / "b", "beta");
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "b"}, {.input = "pw\n", .output = output});
        EXPECT_EQ(r.status, 1) << error;
        EXPECT_EQ(r.err, "tarnlok-cli: Cannot write to standard output. " + error + ".\n" +
                             "tarnlok-cli: The run stopped there. File \"" + (dir / "b") + "\" is unchanged.\n");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "b"}));
        EXPECT_EQ(ReadAll(dir / "b"), "beta");
    }
}

TEST(CliTest, NamesThatWouldBreakTheLineAreQuotedAsLsDoes) {
    TempDir dir;
    for (const char* name : {"new\nline", "bad\xFFname", "plain name", "caf\xC3\xA9"}) WriteAll(dir / name, "x");
    Result r = RunCli(dir, {"--password-stdin", "decrypt", "new\nline"}, {.input = "pw\n"});
    EXPECT_EQ(r.err, "tarnlok-cli: File '" + dir.path() + "/new'$'\\n''line' is not a Tarnlok file.\n"
                     "tarnlok-cli: No file left to decrypt.\n");
    r = RunCli(dir, {"--password-stdin", "encrypt", "new\nline", "bad\xFFname", "plain name", "caf\xC3\xA9"},
               {.input = "pw\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "'new'$'\\n''line' encrypted.\n"
                     "'bad'$'\\377''name' encrypted.\n"
                     "plain name encrypted.\n"
                     "caf\xC3\xA9 encrypted.\n");
}

// The engine names a file without its folder; the lines name it as it was
// given, so that files of one name in different folders are told apart.
TEST(CliTest, ResultLinesNameEachFileAsItWasGiven) {
    TempDir dir;
    for (const char* folder : {"d1", "d2", "d3"}) {
        std::filesystem::create_directory(dir / folder);
        WriteAll(dir / (std::string(folder) + "/report"), folder);
    }
    Result r =
        RunCli(dir, {"--password-stdin", "encrypt", "d1/report", "./d2/report", dir / "d3/report"}, {.input = "pw\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "d1/report encrypted.\n./d2/report encrypted.\n" + (dir / "d3/report") + " encrypted.\n");
    r = RunCli(dir, {"--password-stdin", "decrypt", "d1/../d1/report.tlk", "d2/report.tlk"}, {.input = "pw\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "d1/../d1/report.tlk decrypted.\nd2/report.tlk decrypted.\n");
}

// The times of a file or folder, its access time included.
std::vector<int64_t> TimesOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_atim.tv_sec,  st.st_atim.tv_nsec, st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec, st.st_ctim.tv_sec,  st.st_ctim.tv_nsec};
}

// check names each file as it was given, tells a file that the password
// does not open and a damaged one and goes on, and writes nothing: no
// working file, no clearing of what a killed run left, no new time on the
// files or their folders (the test's own files go to the top folder).
TEST(CliTest, CheckProvesEachFileAndWritesNothing) {
    TempDir dir;
    for (const char* folder : {"d1", "d2"}) {
        std::filesystem::create_directory(dir / folder);
        WriteAll(dir / (std::string(folder) + "/a"), test::RandomBytes(3 * 1024 * 1024, folder[1]));
    }
    WriteAll(dir / "b", "beta");
    ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "d1/a", "d2/a"}, {.input = "pw\n"}).status, 0);
    ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "b"}, {.input = "other\n"}).status, 0);
    WriteAll(dir / "c.tlk", std::string(8, 'c') + "tarnlok10$151274" + std::string(32, 'D'));  // no room for a block
    WriteAll(dir / "x", "not a Tarnlok file");
    WriteAll(dir / ".y.tlk.tarnlok-new", "what a killed run left");
    const timespec old[2] = {{1577836800, 0}, {1577836800, 0}};
    std::vector<std::vector<int64_t>> before;
    for (const char* name : {"d1/a.tlk", "d2/a.tlk", "b.tlk", "c.tlk", "d1", "d2"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), old, 0), 0);
        before.push_back(TimesOf(dir / name));
    }

    Result r =
        RunCli(dir, {"--password-stdin", "check", "d1/a.tlk", "./d2/a.tlk", "b.tlk", "c.tlk", "x"}, {.input = "pw\n"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "d1/a.tlk is intact.\n./d2/a.tlk is intact.\n");
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "x") + "\" is not a Tarnlok file.\n" +
                         "tarnlok-cli: Wrong password for \"" + (dir / "b.tlk") +
                         "\" (or its contents are damaged).\n" + "tarnlok-cli: File \"" + (dir / "c.tlk") +
                         "\" was not checked, because it is damaged: Invalid file format.\n");
    std::vector<std::vector<int64_t>> after;
    for (const char* name : {"d1/a.tlk", "d2/a.tlk", "b.tlk", "c.tlk", "d1", "d2"})
        after.push_back(TimesOf(dir / name));
    EXPECT_EQ(after, before);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".y.tlk.tarnlok-new", "b.tlk", "c.tlk", "d1", "d2", "x"}));

    // A damaged file alone gives 3; intact files alone 0.
    EXPECT_EQ(RunCli(dir, {"--password-stdin", "check", "c.tlk", "d1/a.tlk"}, {.input = "pw\n"}).status, 3);
    r = RunCli(dir, {"-v", "--password-stdin", "check", "b.tlk"}, {.input = "other\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "b.tlk is intact.\n");
    EXPECT_EQ(r.err, "tarnlok-cli: Checking \"" + (dir / "b.tlk") +
                         "\" (file 1 of 1, 64 B).\n"
                         "tarnlok-cli: 1 file checked.\n");
}

// rekey takes the old and the new password from two lines of one
// descriptor and refuses input that does not hold both; the rekeyed file
// opens with the new password alone, and the same command again leaves it
// as it is.
TEST(CliTest, RekeyGivesEachFileTheNewPassword) {
    TempDir dir;
    const std::string plain = test::RandomBytes(5000);
    WriteAll(dir / "a", plain);
    ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "old\n"}).status, 0);
    const std::string before = ReadAll(dir / "a.tlk");
    struct Refused {
        std::string input, message;
    };
    for (const Refused& c : {
             Refused{"old\n",
                     "No new password on standard input: rekey reads the old password from the first line "
                     "and the new one from the second."},
             Refused{"old",
                     "No new password on standard input: rekey reads the old password from the first line "
                     "and the new one from the second."},
             Refused{"", "No password on standard input."},
             Refused{"old\nold\n", "The new password is the same as the old one; no file was changed."},
             Refused{"old\ntab\tbed\n",
                     "The password holds a control character, which the Tarnlok window cannot "
                     "type; a file encrypted with it would open only with tarnlok-cli."},
         }) {
        SCOPED_TRACE(c.input);
        const Result r = RunCli(dir, {"--password-stdin", "rekey", "a.tlk"}, {.input = c.input});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tarnlok-cli: " + c.message + "\n");
    }
    Result r = RunCli(dir, {"--password-stdin", "rekey", "a.tlk"}, {.input = "wrong\nnew\n"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnlok-cli: Wrong password for \"" + (dir / "a.tlk") + "\".\n");
    EXPECT_EQ(ReadAll(dir / "a.tlk"), before);

    r = RunCli(dir, {"--password-fd", "5", "rekey", "a.tlk"}, {.fd5 = "old\r\nnew\r\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.tlk rekeyed.\n");
    const std::string rekeyed = ReadAll(dir / "a.tlk");
    EXPECT_EQ(rekeyed.size(), before.size());
    r = RunCli(dir, {"--password-stdin", "rekey", "a.tlk"}, {.input = "old\nnew\n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.tlk already has the new password.\n");
    EXPECT_EQ(ReadAll(dir / "a.tlk"), rekeyed);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});

    EXPECT_EQ(RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "old\n"}).status, 2);
    EXPECT_EQ(RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "new\n"}).status, 0);
    EXPECT_EQ(ReadAll(dir / "a"), plain);
}

bool HaveStrace();

// Bytes as strace -xx writes them: "\x0a\xff...".
std::string AsStraceShowsIt(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        text += hex;
    }
    return text;
}

// Whatever way the file system offers for the working file, no system call
// of a rekey writes the plain contents anywhere: every write is traced and
// its bytes searched.
TEST(CliTest, RekeyWritesNoPlainText) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
    for (const std::string faults : {"none", "no-tmpfile,no-exchange"}) {
        if (faults != "none" && std::string(TARNLOK_FS_FAULTS_LIB).empty()) continue;
        SCOPED_TRACE(faults);
        TempDir dir;
        const std::string plain = test::RandomBytes(2 * 1024 * 1024 + 5);
        WriteAll(dir / "a", plain);
        ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "old\n"}).status, 0);
        const Result r = RunCli(dir, {"--password-stdin", "rekey", "a.tlk"},
                                {.input = "old\nnew\n",
                                 .faults = faults == "none" ? "" : faults,
                                 .wrapper = {"strace", "-f", "-o", dir / ".trace", "-xx", "-s", "4194304", "-e",
                                             "trace=write,pwrite64,writev,pwritev,pwritev2"}});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string trace = ReadAll(dir / ".trace");
        unlink((dir / ".trace").c_str());
        EXPECT_GT(trace.size(), plain.size());  // the new container went through it
        for (size_t at = 0; at + 16 <= plain.size(); at += 64 * 1024 + 8) {
            EXPECT_EQ(trace.find(AsStraceShowsIt(plain.substr(at, 16))), std::string::npos) << "plain bytes at " << at;
        }
        EXPECT_EQ(RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "new\n"}).status, 0);
        EXPECT_EQ(ReadAll(dir / "a"), plain);
    }
}

TEST(CliTest, QuietShowsNothingAndVerboseEachStep) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    Result r = RunCli(dir, {"-q", "--password-stdin", "encrypt", "a"}, {.input = "pw\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    r = RunCli(dir, {"-v", "--password-stdin", "decrypt", "a.tlk"}, {.input = "pw\n"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a.tlk decrypted.\n");
    EXPECT_EQ(r.err, "tarnlok-cli: Decrypting \"" + (dir / "a.tlk") + "\" (file 1 of 1, 64 B).\n"
                     "tarnlok-cli: 1 file decrypted.\n");
}

// A stop signal in the middle of a file: the files before it are done and
// listed, it and the files after it are as they were, no working file stays,
// and the process ends as the signal would end it.
TEST(CliTest, StopSignalsLeaveTheCurrentFileAsItWas) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        TempDir dir;
        WriteAll(dir / "a", "alpha");
        WriteLargeFile(dir / "big");
        WriteAll(dir / "c", "gamma");
        const pid_t pid = StartCli(dir, {"--password-stdin", "encrypt", "a", "big", "c"}, {.input = "pw\n"});
        EXPECT_TRUE(WaitForFile(dir / "a.tlk"));  // the run has moved on to big
        kill(pid, signal);
        const Result r = FinishCli(dir, pid);
        EXPECT_EQ(r.status, KilledBy(signal));
        EXPECT_EQ(r.out, "a encrypted.\n");
        EXPECT_EQ(r.err, "tarnlok-cli: Stopped by " + std::string(signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                             ". File \"" + (dir / "big") + "\" and the file after it are unchanged.\n");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "big", "c"}));
        EXPECT_EQ(ReadAll(dir / "big"), std::string(kLargeSize, '\0'));
    }
}

// A rekey stopped in the middle of a file leaves it with its old password
// and no working file; the files before it have the new one.
TEST(CliTest, AStoppedRekeyLeavesTheCurrentFileAsItWas) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    WriteLargeFile(dir / "big");
    WriteAll(dir / "c", "gamma");
    ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "a", "big", "c"}, {.input = "old\n"}).status, 0);
    const std::string big = ReadAll(dir / "big.tlk");
    const pid_t pid =
        StartCli(dir, {"--password-stdin", "rekey", "a.tlk", "big.tlk", "c.tlk"}, {.input = "old\nnew\n"});
    for (int i = 0; i < 20000 && ReadAll(dir / ".out").empty(); ++i) usleep(1000);  // a.tlk is done
    kill(pid, SIGTERM);
    const Result r = FinishCli(dir, pid);
    EXPECT_EQ(r.status, KilledBy(SIGTERM));
    EXPECT_EQ(r.out, "a.tlk rekeyed.\n");
    EXPECT_EQ(r.err, "tarnlok-cli: Stopped by SIGTERM. File \"" + (dir / "big.tlk") +
                         "\" and the file after it are unchanged.\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "big.tlk", "c.tlk"}));
    EXPECT_EQ(ReadAll(dir / "big.tlk"), big);
    // The same command again finishes the run.
    const Result again =
        RunCli(dir, {"--password-stdin", "rekey", "a.tlk", "big.tlk", "c.tlk"}, {.input = "old\nnew\n"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "a.tlk already has the new password.\nbig.tlk rekeyed.\nc.tlk rekeyed.\n");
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
    if (!test::SetImmutable(dir / "a", true)) GTEST_SKIP() << "no immutable attribute here";
    const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "b"}, {.input = "pw\n"});
    test::SetImmutable(dir / "a", false);
    EXPECT_EQ(r.status, 3);
    // The window's bare "Error..." becomes a line that names the file and the cause.
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "a") +
                         "\" was not encrypted, because its new contents could not take its place: Operation not "
                         "permitted.\n");
    EXPECT_EQ(r.out, "b encrypted.\n");
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

bool CanPreload() { return std::string(TARNLOK_FS_FAULTS_LIB).empty() == false; }

// However the file system answers (no unnamed files, no rename that never
// replaces, no hard links, no swap in one step, no privilege to link a
// descriptor), files go both ways, a taken name is never replaced, a name
// kept as it is gets its new contents, and nothing is left beside them.
TEST(CliTest, EveryWayOfPuttingANameInPlaceKeepsThePromises) {
    if (!CanPreload()) GTEST_SKIP() << "no fault library in this build";
    const std::string thirteen = "thirteen byte";
    for (const std::string faults : {"none", "no-tmpfile", "no-tmpfile,no-noreplace", "no-tmpfile,no-noreplace,no-link",
                                     "no-tmpfile,no-noreplace,no-link,no-exchange", "no-empty-path", "no-exchange"}) {
        SCOPED_TRACE(faults);
        TempDir dir;
        WriteAll(dir / "a", thirteen);
        WriteAll(dir / "empty", "");
        WriteAll(dir / "c", "gamma");
        WriteAll(dir / "c.tlk", "someone else's");
        Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "empty", "c"}, {.input = "pw\n", .faults = faults});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.out, "a encrypted.\nempty encrypted.\n");
        EXPECT_NE(r.err.find("\"" + (dir / "c.tlk") + "\" already exists"), std::string::npos) << r.err;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "c", "c.tlk", "empty.tlk"}));
        EXPECT_EQ(ReadAll(dir / "c.tlk"), "someone else's");

        std::filesystem::copy_file(dir / "a.tlk", dir / "B.TLK");
        r = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk", "empty.tlk", "B.TLK"},
                   {.input = "pw\n", .faults = faults});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"B.TLK", "a", "c", "c.tlk", "empty"}));
        EXPECT_EQ(ReadAll(dir / "a"), thirteen);
        EXPECT_EQ(ReadAll(dir / "B.TLK"), thirteen);
        EXPECT_EQ(ReadAll(dir / "empty"), "");
    }
}

// A disk that fails to flush the new contents, or to give them the
// original's permissions: the file's own failure, named with the cause; the
// file stays and the run goes on.
TEST(CliTest, AFailedFlushNamesTheFileAndTheRunGoesOn) {
    if (!CanPreload()) GTEST_SKIP() << "no fault library in this build";
    for (const char* faults : {"fsync-eio", "fchmod-eio"}) {
        SCOPED_TRACE(faults);
        TempDir dir;
        WriteAll(dir / "a", "alpha");
        WriteAll(dir / "b", "beta");
        for (const char* name : {"a", "b"}) ASSERT_EQ(chmod((dir / name).c_str(), 0640), 0);  // not a new file's
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a", "b"}, {.input = "pw\n", .faults = faults});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "tarnlok-cli: Cannot encrypt file \"" + (dir / "a") +
                             "\". Input/output error.\n"
                             "tarnlok-cli: Cannot encrypt file \"" +
                             (dir / "b") + "\". Input/output error.\n");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(ReadAll(dir / "a"), "alpha");
    }
}

// A full disk dooms the rest of the run: named with its cause, and the
// files after it are named as not tried.
TEST(CliTest, ARunEndedByAFullDiskSaysWhichFilesWereNotTried) {
    TempDir dir;
    const std::string plain = test::RandomBytes(200 * 1024);
    for (const char* name : {"a", "b", "c"}) WriteAll(dir / name, plain);
    const Result r =
        RunCli(dir, {"--password-stdin", "encrypt", "a", "b", "c"}, {.input = "pw\n", .fileSizeLimit = 100 * 1024});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnlok-cli: Cannot encrypt file \"" + (dir / "a") +
                         "\". File too large.\n"
                         "tarnlok-cli: The run ended there; these files were not tried: \"" +
                         (dir / "b") + "\", \"" + (dir / "c") + "\".\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b", "c"}));
}

// Another run holds the file (here: its lock, taken by the test): refused
// as the README promises, not skipped as unreadable.
TEST(CliTest, ASecondRunOnAFileInWorkIsRefused) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    const int held = open((dir / "a").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Result r = RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "pw\n"});
    close(held);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "a") +
                         "\" was not encrypted, because another run of Tarnlok is working on it.\n");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
}

// Where RunHeldAtTheLastMoment holds the program, and on what it runs.
struct Held {
    std::string call = "renameat2";  // held as it enters its first call of this
    std::string faults = {};         // TARNLOK_FS_FAULTS
};

// Runs tarnlok-cli held for a while as it enters its first renameat2 (the
// moment the old name is taken away, or the swap of a kept name), or the
// call `held` names (fsync: the flush of the new contents, right before
// their name is put in place), and does `meanwhile` as soon as `appears` is
// there.
Result RunHeldAtTheLastMoment(const TempDir& dir, const std::vector<std::string>& args, const std::string& appears,
                              const std::function<void()>& meanwhile, const Held& held = {}) {
    const pid_t pid = StartCli(dir, args,
                               {.input = "pw\n",
                                .faults = held.faults,
                                .wrapper = {"strace", "-f", "-o", "/dev/null", "-e", "trace=" + held.call, "-e",
                                            "inject=" + held.call + ":delay_enter=700000:when=1", "--"}});
    EXPECT_TRUE(WaitForFile(appears));
    meanwhile();
    return FinishCli(dir, pid);
}

bool HaveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

// An editor saves the file (a new file renamed over its name) in the last
// moment before its old name goes: the editor's version is kept under the
// name, nothing of the run's is left, and the file is refused.
TEST(CliTest, AnEditorSaveAtTheLastMomentIsKept) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
    struct Case {
        std::string action, name, appears, verb;
    };
    for (const Case& c :
         {Case{"encrypt", "x", "x.tlk", "encrypted"}, Case{"decrypt", "B.TLK", ".B.TLK.tarnlok-new", "decrypted"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteAll(dir / "x", test::RandomBytes(5000));
        if (c.action == "decrypt") {
            ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "x"}, {.input = "pw\n"}).status, 0);
            ASSERT_EQ(rename((dir / "x.tlk").c_str(), (dir / "B.TLK").c_str()), 0);
        }
        const Result r = RunHeldAtTheLastMoment(dir, {"--password-stdin", c.action, c.name}, dir / c.appears, [&] {
            WriteAll(dir / ".swp", "the editor's new version");
            ASSERT_EQ(rename((dir / ".swp").c_str(), (dir / c.name).c_str()), 0);
        });
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / c.name) + "\" was not " + c.verb +
                             ", because it changed while it was being " + c.verb +
                             ". It was left as it was; try again once nothing writes to it.\n");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name});
        EXPECT_EQ(ReadAll(dir / c.name), "the editor's new version");
    }
}

// The file's folder is renamed and another put in its place at the last
// moment: the file is refused and put back in its own folder, and the other
// folder's file of the same name is untouched.
TEST(CliTest, AFolderSwappedAtTheLastMomentLosesNothing) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0700), 0);
    const std::string plain = test::RandomBytes(5000);
    WriteAll(dir / "f/x", plain);
    const Result r = RunHeldAtTheLastMoment(dir, {"--password-stdin", "encrypt", "f/x"}, dir / "f/x.tlk", [&] {
        ASSERT_EQ(rename((dir / "f").c_str(), (dir / "moved").c_str()), 0);
        ASSERT_EQ(mkdir((dir / "f").c_str(), 0700), 0);
        WriteAll(dir / "f/x", "another folder's x");
    });
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "f/x") +
                         "\" was not encrypted, because its folder was moved or replaced while it was being encrypted. "
                         "It was left as it was.\n");
    EXPECT_EQ(ReadAll(dir / "moved/x"), plain);
    EXPECT_EQ(ReadAll(dir / "f/x"), "another folder's x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "moved"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "f"), {}), 1);
}

// The name the new contents are to get is taken in the last moment before
// they get it, on each way a file system offers to give a name without
// replacing one (a rename that never replaces, a hard link, a reservation
// made by an exclusive create): the file under it is kept, the file is
// refused, and nothing is left.
TEST(CliTest, ANameTakenAtTheLastMomentIsNeverReplaced) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
    if (!CanPreload()) GTEST_SKIP() << "no fault library in this build";
    for (const char* faults : {"no-tmpfile", "no-tmpfile,no-noreplace", "no-tmpfile,no-noreplace,no-link"}) {
        SCOPED_TRACE(faults);
        TempDir dir;
        const std::string plain = test::RandomBytes(5000);
        WriteAll(dir / "x", plain);
        const Result r = RunHeldAtTheLastMoment(dir, {"--password-stdin", "encrypt", "x"}, dir / ".x.tlk.tarnlok-new",
                                                [&] { WriteAll(dir / "x.tlk", "someone else's"); }, {"fsync", faults});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "tarnlok-cli: File \"" + (dir / "x") + "\" was not encrypted, because \"" + (dir / "x.tlk") +
                             "\" already exists. Rename or move one of the two and try again.\n");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x", "x.tlk"}));
        EXPECT_EQ(ReadAll(dir / "x.tlk"), "someone else's");
        EXPECT_EQ(ReadAll(dir / "x"), plain);
    }
}

// What a power cut can undo comes in an order that never loses the file:
// the new contents are on the disk before a name shows them, and their name
// is on the disk before the old one goes.
TEST(CliTest, TheDiskHasTheNewNameBeforeTheOldOneGoes) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is missing";
    struct Case {
        std::string faults;
        std::string named;  // how the new contents get their name
    };
    for (const Case& c : {Case{"", "linkat x.tlk"}, Case{"no-tmpfile", "renameat2 .x.tlk.tarnlok-new x.tlk"}}) {
        if (!c.faults.empty() && !CanPreload()) continue;
        SCOPED_TRACE(c.named);
        TempDir dir;
        WriteAll(dir / "x", "alpha");
        const Result r = RunCli(dir, {"--password-stdin", "encrypt", "x"},
                                {.input = "pw\n",
                                 .faults = c.faults,
                                 .wrapper = {"strace", "-f", "-y", "-o", dir / ".trace", "-e",
                                             "trace=fsync,fdatasync,linkat,renameat,renameat2,unlinkat", "--"}});
        ASSERT_EQ(r.status, 0) << r.err;
        // Each call as what it did: a flush of the folder or of a file, or
        // the call with the names it was given.
        std::vector<std::string> calls;
        std::istringstream trace(ReadAll(dir / ".trace"));
        for (std::string line; std::getline(trace, line);) {
            const size_t open = line.find('(');
            if (open == std::string::npos) continue;
            const std::string call = line.substr(line.rfind(' ', open) + 1, open - line.rfind(' ', open) - 1);
            if (call == "fsync" || call == "fdatasync") {
                const size_t from = line.find('<', open) + 1;
                const std::string path = line.substr(from, line.find('>', from) - from);
                calls.push_back(std::filesystem::is_directory(path) ? "flush the folder" : "flush a file");
                continue;
            }
            std::string text = call;
            size_t quote = line.find('"', open);
            while (quote != std::string::npos) {
                const size_t end = line.find('"', quote + 1);
                if (end == std::string::npos) break;
                const std::string name = line.substr(quote + 1, end - quote - 1);
                // A descriptor's name in /proc (linked without the privilege
                // to link the descriptor itself) stands for the descriptor.
                if (!name.empty() && name.rfind("/proc/self/fd/", 0) != 0) text += " " + name;
                quote = line.find('"', end + 1);
            }
            calls.push_back(text);
        }
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"flush a file", c.named, "flush the folder", "renameat2 x .x.tarnlok-old",
                                            "unlinkat .x.tarnlok-old", "flush the folder"}));
        EXPECT_EQ(ReadAll(dir / "x.tlk").size(), 64u);
    }
}

struct Step {
    std::string waitFor;  // once this has appeared on the terminal,
    std::string type;     // this is typed,
    int signal = 0;       // or this signal sent
};

// Runs tarnlok-cli on a terminal of its own and takes the steps in turn;
// `out` holds what appeared on the terminal after the last step's text.
Result RunOnTerminal(const TempDir& dir, const std::vector<std::string>& args, const std::vector<Step>& steps,
                     bool ignoreHangUp = false, const char* program = TARNLOK_CLI) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
        if (ignoreHangUp) signal(SIGHUP, SIG_IGN);  // as nohup does
        test::ExecProgram(program, args);
    }
    Result result;
    size_t next = 0;
    for (;;) {
        size_t at;
        while (next < steps.size() && (at = result.out.find(steps[next].waitFor)) != std::string::npos) {
            result.out.erase(0, at + steps[next].waitFor.size());  // what came after it may be the next step's
            const Step& step = steps[next++];
            if (step.signal != 0) kill(pid, step.signal);
            EXPECT_EQ(write(master, step.type.data(), step.type.size()), static_cast<ssize_t>(step.type.size()));
        }
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended
        result.out.append(buffer, static_cast<size_t>(n));
        result.transcript.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(next, steps.size()) << result.transcript;
    if (next < steps.size()) kill(pid, SIGKILL);  // stuck: the test fails rather than hangs
    result.status = ExitStatus(pid);
    termios terminal{};
    tcgetattr(master, &terminal);
    result.echo = (terminal.c_lflag & ECHO) != 0;
    close(master);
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

    // --password-stdin on a terminal asks there in the same way.
    r = RunOnTerminal(dir, {"--password-stdin", "decrypt", "a.tlk"}, {{"Password: ", "s\xC3\xA9same\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("same"), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");

    // The unread rest of a refused line is not left for the shell to run.
    r = RunOnTerminal(dir, {"-c", TARNLOK_CLI " encrypt a; read rest; echo \"rest:$rest.\""},
                      {{"Password: ", std::string(60, 'x') + "\n"}, {"longer than 16 characters.", "\n"}}, false,
                      "/bin/sh");
    EXPECT_NE(r.out.find("rest:."), std::string::npos) << r.out;
}

// rekey asks for the old password once and the new one twice.
TEST(CliTest, OnATerminalRekeyAsksTheOldPasswordOnceAndTheNewTwice) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    ASSERT_EQ(RunCli(dir, {"--password-stdin", "encrypt", "a"}, {.input = "s3cr3t\n"}).status, 0);
    Result r = RunOnTerminal(
        dir, {"rekey", "a.tlk"},
        {{"Old password: ", "s3cr3t\n"}, {"New password: ", "n3wpw\n"}, {"Repeat the new password: ", "n3wpx\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("The two new passwords differ."), std::string::npos) << r.transcript;
    r = RunOnTerminal(
        dir, {"rekey", "a.tlk"},
        {{"Old password: ", "s3cr3t\n"}, {"New password: ", "n3wpw\n"}, {"Repeat the new password: ", "n3wpw\n"}});
    EXPECT_EQ(r.status, 0) << r.transcript;
    EXPECT_NE(r.out.find("a.tlk rekeyed."), std::string::npos) << r.transcript;
    for (const char* typed : {"s3cr3t", "n3wp"}) EXPECT_EQ(r.transcript.find(typed), std::string::npos) << r.transcript;
    EXPECT_TRUE(r.echo);
    EXPECT_EQ(RunCli(dir, {"--password-stdin", "check", "a.tlk"}, {.input = "n3wpw\n"}).status, 0);
}

TEST(CliTest, CtrlCStopsCleanlyAndGivesTheTerminalBack) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    WriteLargeFile(dir / "big");
    Result r = RunOnTerminal(dir, {"encrypt", "a"}, {{"Password: ", "\x03"}});
    EXPECT_EQ(r.status, KilledBy(SIGINT));
    EXPECT_TRUE(r.echo);
    EXPECT_NE(r.out.find("Stopped by SIGINT; no file was changed."), std::string::npos) << r.out;

    r = RunOnTerminal(dir, {"encrypt", "a", "big"},
                      {{"Password: ", "pw\n"}, {"Repeat the password: ", "pw\n"}, {"File 2 of 2", "\x03"}});
    EXPECT_EQ(r.status, KilledBy(SIGINT));
    EXPECT_NE(r.out.find("Stopped by SIGINT. File \"" + (dir / "big") + "\" is unchanged."), std::string::npos) << r.out;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "big"}));
    EXPECT_EQ(ReadAll(dir / "big"), std::string(kLargeSize, '\0'));
}

// The job control of a shell: bash with `set -m` runs each command as a job
// of its own, stops and continues it as an interactive shell does, and goes
// on with the script when a job stops. An interactive shell also puts its own
// terminal modes back whenever it has the terminal; the scripts do that with
// stty.
Result RunInShell(const TempDir& dir, const std::string& script, const std::vector<Step>& steps) {
    return RunOnTerminal(dir, {"-c", "set -m\n" + script, TARNLOK_CLI}, steps, false, "/bin/bash");
}

// Ctrl-Z at the prompt, then fg: the program gave the terminal back (with its
// echo) before it stopped, and asks again without echo once continued; what
// was typed before Ctrl-Z is dropped.
TEST(CliTest, CtrlZAtThePromptAndFgAskAgainWithoutEcho) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    const Result r = RunInShell(dir,
                                "\"$0\" encrypt a\n"
                                "echo \"status $? $(stty -a | grep -o -- '-*echo ')\"\n"
                                "fg\n",
                                {{"Password: ", "ab\x1a"},
                                 {"status 148 echo ", ""},  // stopped by SIGTSTP
                                 {"Password: ", "secret\n"},
                                 {"Repeat the password: ", "secret\n"}});
    EXPECT_EQ(r.status, 0) << r.transcript;
    EXPECT_NE(r.out.find("a encrypted."), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.find("secret"), std::string::npos) << r.transcript;
    EXPECT_TRUE(r.echo);
    const Result d = RunCli(dir, {"--password-stdin", "decrypt", "a.tlk"}, {.input = "secret\n"});
    EXPECT_EQ(d.status, 0) << d.err;
}

// Started in the background, a run with its password given draws no progress
// over the shell's lines, and one that asks waits, stopped, until fg; the
// terminal's modes are those of that moment, not those a shell's line editor
// had set when the job started (with them, Enter ends no line).
TEST(CliTest, StartedInTheBackground) {
    TempDir dir;
    WriteAll(dir / "b", "beta");  // the progress line would be drawn as the file is begun
    WriteAll(dir / "a", "alpha");
    WriteAll(dir / ".pw", "pw\n");
    const Result r = RunInShell(dir,
                                "\"$0\" --password-fd 3 encrypt b 3<.pw &\n"
                                "wait\n"
                                "echo \"status $?\"\n"
                                "stty -icanon -icrnl -echo\n"
                                "\"$0\" encrypt a &\n"
                                "wait 2>/dev/null\n"
                                "jobs -l\n"
                                "stty icanon icrnl echo\n"
                                "fg\n",
                                {{"status 0", ""},
                                 {"Stopped (tty input)", ""},  // as a read from the background stops a job
                                 {"Password: ", "pw\r"},
                                 {"Repeat the password: ", "pw\r"}});
    EXPECT_EQ(r.status, 0) << r.transcript;
    const size_t first = r.transcript.find("status 0");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(r.transcript.rfind("b encrypted.", first), std::string::npos) << r.transcript;
    EXPECT_EQ(r.transcript.rfind("File 1 of 1", first), std::string::npos) << r.transcript;
    EXPECT_NE(r.transcript.find("tarnlok-cli: The password is asked on the terminal once this job is in the "
                                "foreground (fg).",
                                first),
              std::string::npos)
        << r.transcript;
    EXPECT_NE(r.out.find("a encrypted."), std::string::npos) << r.transcript;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".pw", "a.tlk", "b.tlk"}));
}

// What the terminal shows in the end, line by line, for text with carriage
// returns, line feeds and erasures to the end of the line.
std::vector<std::string> Screen(const std::string& transcript) {
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (size_t i = 0; i < transcript.size(); ++i) {
        std::string& line = lines.back();
        if (transcript.compare(i, 3, "\033[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else if (transcript[i] == '\r') {
            column = 0;
        } else if (transcript[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            if (column >= line.size()) line.resize(column + 1, ' ');
            line[column++] = transcript[i];
        }
    }
    return lines;
}

// With the result lines going to another program that shows them on the
// terminal (tee), the progress line is gone before each of them arrives.
TEST(CliTest, ResultLinesThroughAPipeDoNotMeetTheProgressLine) {
    TempDir dir;
    WriteAll(dir / "a", "alpha");
    WriteAll(dir / "b", "beta");
    WriteAll(dir / ".pw", "pw\n");
    const Result r =
        RunOnTerminal(dir, {"-c", "\"$0\" --password-fd 3 encrypt a b 3<.pw | cat", TARNLOK_CLI}, {}, false, "/bin/sh");
    EXPECT_EQ(r.status, 0) << r.transcript;
    EXPECT_NE(r.transcript.find("File 1 of 2"), std::string::npos) << r.transcript;
    EXPECT_EQ(Screen(r.transcript), (std::vector<std::string>{"a encrypted.", "b encrypted.", ""})) << r.transcript;
}

// Under nohup a hang-up is ignored from the start, and asking for the
// password must not undo that. The same run shows that the progress line
// reaches 100 % once the file is complete, digest included.
TEST(CliTest, AnIgnoredHangUpStaysIgnoredAndProgressCoversTheWholeFile) {
    TempDir dir;
    WriteLargeFile(dir / "big");
    const Result r = RunOnTerminal(
        dir, {"encrypt", "big"},
        {{"Password: ", "pw\n"}, {"Repeat the password: ", "pw\n"}, {"File 1 of 1", "", SIGHUP}}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.tlk"});
    const size_t line = r.out.find("big encrypted.");
    ASSERT_NE(line, std::string::npos) << r.out;
    const size_t percent = r.out.rfind('%', line);
    ASSERT_TRUE(percent != std::string::npos && percent >= 3) << r.out;
    EXPECT_EQ(r.out.substr(percent - 3, 4), "100%") << r.out;
    EXPECT_NE(r.out.find("8.0 MiB of 8.0 MiB"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tarnlok
