// tarnlok-cli: encrypts and decrypts files in place from a terminal, with the
// same engine and file format as the window program.
#include "engine/batch.h"
#include "engine/codepage.h"
#include "engine/container.h"
#include "engine/settings.h"

#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tarnlok;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitWrongPassword = 2;
constexpr int kExitFileErrors = 3;
constexpr int kExitUsage = 64;

constexpr size_t kMaxPasswordLength = 16;  // what the window's password field takes

const char* const kUsage =
    "Usage: tarnlok-cli [--password-stdin] encrypt|decrypt FILE...\n"
    "Encrypts or decrypts each FILE in place with one password.\n"
    "Encrypting appends .tlk to the name, decrypting drops it again.\n"
    "\n"
    "  --password-stdin  read the password from the first line of standard input\n"
    "                    instead of asking for it on the terminal\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 all done, 1 an error ended the run, 2 wrong password,\n"
    "3 at least one file could not be replaced, 64 bad usage.\n";

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The progress line on standard error, drawn only when that is a terminal.
class TerminalProgress : public ProgressObserver {
public:
    TerminalProgress() : enabled_(isatty(STDERR_FILENO) == 1) {}

    void ReportStatus(const std::string& text) override {
        status_ = text;
        Draw(true);
    }
    void ReportProgressMax(long long max) override {
        max_ = max < 0 ? 0 : max;
        if (position_ > max_) position_ = max_;
        Draw(false);
    }
    void ReportProgress(long long position) override {
        position_ = position < 0 ? 0 : (position > max_ ? max_ : position);
        Draw(false);
    }
    void PumpEvents() override {}

    // Wipes the progress line so that a message can take its place.
    void Clear() {
        if (enabled_ && drawn_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
            drawn_ = false;
            lastPercent_ = -1;
        }
    }

private:
    void Draw(bool force) {
        if (!enabled_ || status_.empty()) return;
        const int percent = max_ > 0 ? static_cast<int>(position_ * 100 / max_) : 0;
        if (!force && percent == lastPercent_) return;
        lastPercent_ = percent;
        constexpr int kWidth = 30;
        const int filled = percent * kWidth / 100;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r\033[K%s [%s] %3d%%", status_.c_str(), bar.c_str(), percent);
        std::fflush(stderr);
        drawn_ = true;
    }

    bool enabled_;
    bool drawn_ = false;
    std::string status_;
    long long max_ = 0;
    long long position_ = 0;
    int lastPercent_ = -1;
};

TerminalProgress* g_progress = nullptr;

// Makes the progress line known to the message printers for the length of a run.
class ProgressScope {
public:
    explicit ProgressScope(TerminalProgress& progress) { g_progress = &progress; }
    ~ProgressScope() {
        g_progress->Clear();
        g_progress = nullptr;
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

void PrintMessage(const std::string& text) {
    if (g_progress != nullptr) g_progress->Clear();
    std::fprintf(stderr, "tarnlok-cli: %s\n", text.c_str());
    std::fflush(stderr);
}

class StderrMessages : public MessageBoxService {
public:
    int ShowMessageBox(const std::string& text, MessageKind, MessageButtons, int) override {
        PrintMessage(text);
        return 1;  // OK
    }
};

// Result lines go to standard output as the files are done.
class StdoutLog : public ResultLog {
public:
    void Clear() override {}
    void Append(const std::string& line) override {
        if (g_progress != nullptr) g_progress->Clear();
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    }
};

// --- reading the password ---------------------------------------------------

struct termios g_savedTerminal;
int g_terminal = -1;

void RestoreTerminal() {
    if (g_terminal >= 0) tcsetattr(g_terminal, TCSADRAIN, &g_savedTerminal);
}

void OnSignalWhileAsking(int signal) {
    RestoreTerminal();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::string ReadLine(int fd, bool& gotAny) {
    std::string line;
    gotAny = false;
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        gotAny = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string AskOnTerminal(int tty, const char* prompt) {
    (void)!::write(tty, prompt, std::strlen(prompt));
    bool gotAny;
    std::string line = ReadLine(tty, gotAny);
    (void)!::write(tty, "\n", 1);
    if (!gotAny) throw std::runtime_error("No password was typed");
    return line;
}

// Echo stays off, and the terminal is put back as it was also when a signal
// or an error ends the asking.
class QuietTerminal {
public:
    explicit QuietTerminal(int tty) {
        if (tcgetattr(tty, &g_savedTerminal) != 0) {
            throw UsageError("No terminal to ask for the password on; use --password-stdin");
        }
        g_terminal = tty;
        for (int s : kSignals) ::signal(s, OnSignalWhileAsking);
        struct termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(tty, TCSADRAIN, &quiet);
    }
    ~QuietTerminal() {
        RestoreTerminal();
        g_terminal = -1;
        for (int s : kSignals) ::signal(s, SIG_DFL);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
};

// Asks without echo; when encrypting, asks twice and refuses a mismatch.
std::string PasswordFromTerminal(bool encrypt) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) throw UsageError("No terminal to ask for the password on; use --password-stdin");
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{tty};
    QuietTerminal quiet(tty);
    std::string password = AskOnTerminal(tty, "Password: ");
    if (encrypt && AskOnTerminal(tty, "Repeat the password: ") != password) {
        throw std::runtime_error("The two passwords differ");
    }
    return password;
}

std::string PasswordFromStdin() {
    bool gotAny;
    std::string line = ReadLine(STDIN_FILENO, gotAny);
    if (!gotAny) throw std::runtime_error("No password on standard input");
    return line;
}

// The password's bytes in the format's character set, Windows-1252.
std::string PasswordBytes(const std::string& typed) {
    const auto bytes = Utf8ToWindows1252(typed);
    if (!bytes) {
        throw std::runtime_error(
            "The password holds a character that has no Windows-1252 byte, the character set of Tarnlok files");
    }
    if (bytes->size() > kMaxPasswordLength) {
        throw std::runtime_error("The password is longer than 16 characters");
    }
    return *bytes;
}

// "Message." as the window program shows it: a full stop is added after a
// last character that comes after "." in the character table.
std::string AsSentence(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

int Run(int argc, char** argv) {
    bool passwordFromStdin = false;
    static const option kOptions[] = {
        {"password-stdin", no_argument, nullptr, 'p'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, "", kOptions, nullptr);
        if (option == -1) break;
        switch (option) {
            case 'p': passwordFromStdin = true; break;
            case 'h': std::fputs(kUsage, stdout); return kExitDone;
            case 'V': std::puts("tarnlok-cli 1.0"); return kExitDone;
            default: {
                const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
                throw UsageError("Unknown option " + given);
            }
        }
    }
    if (optind >= argc) throw UsageError("Say encrypt or decrypt, and the files");
    const std::string action = argv[optind++];
    if (action != "encrypt" && action != "decrypt") throw UsageError("Unknown action \"" + action + "\"");
    const bool encrypt = action == "encrypt";
    if (optind >= argc) throw UsageError("No file given");

    std::vector<std::string> files;
    for (int i = optind; i < argc; ++i) {
        if (argv[i][0] == '\0') throw UsageError("An empty file name was given");
        files.push_back(std::filesystem::absolute(argv[i]).string());
    }

    const EngineSettings settings = LoadEngineSettings();

    StderrMessages messages;
    FilterSelection(files, encrypt, messages);
    if (files.empty()) {
        PrintMessage(encrypt ? "No file left to encrypt." : "No file left to decrypt.");
        return kExitFailed;
    }

    const std::string password =
        PasswordBytes(passwordFromStdin ? PasswordFromStdin() : PasswordFromTerminal(encrypt));

    BatchCounts counts;
    {
        TerminalProgress progress;
        ProgressScope scope(progress);
        StdoutLog log;
        Md5FileDigester digester;
        counts = RunBatch(files, encrypt, password, progress, log, messages, digester, settings);
    }
    if (counts.wrongPassword > 0) {
        PrintMessage("Wrong password...");
        return kExitWrongPassword;
    }
    return counts.errors > 0 ? kExitFileErrors : kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit shows as a failed write ("Stream write error"), not
    // as a killed process.
    ::signal(SIGXFSZ, SIG_IGN);
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        PrintMessage(AsSentence(e.what()));
        std::fputs("Try 'tarnlok-cli --help' for more information.\n", stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        PrintMessage(AsSentence(e.what()));
        return kExitFailed;
    }
}
