// tarnlok-cli: encrypts and decrypts files in place from a terminal or a
// script, with the same engine and file format as the window program.
#include "cli/console.h"
#include "cli/password.h"
#include "cli/progress.h"
#include "cli/signals.h"
#include "cli/terminal.h"
#include "engine/batch.h"
#include "engine/digester.h"
#include "engine/leftovers.h"
#include "engine/settings.h"
#include "platform/file.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tarnlok;
using namespace tarnlok::cli;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitWrongPassword = 2;
constexpr int kExitFileErrors = 3;
constexpr int kExitSkipped = 4;
constexpr int kExitUsage = 64;

const char* const kUsage =
    "Usage: tarnlok-cli [OPTION]... encrypt|decrypt|check|rekey FILE...\n"
    "Encrypts or decrypts each FILE in place with one password.\n"
    "Encrypting appends .tlk to the name, decrypting drops it again.\n"
    "check proves that each Tarnlok FILE opens with the password and that its\n"
    "contents match their digest, and writes nothing.\n"
    "rekey gives each Tarnlok FILE a new password; its contents are never on\n"
    "the disk in the clear.\n"
    "\n"
    "      --password-stdin  read the password from the first line of standard input\n"
    "                        (rekey: the old password on the first line, the new\n"
    "                        one on the second)\n"
    "      --password-fd N   read the password from the first line of file descriptor N\n"
    "                        (rekey: two lines, as above)\n"
    "  -q, --quiet           show no progress and no result lines\n"
    "  -v, --verbose         tell each step on standard error\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Without --password-stdin or --password-fd the password is asked on the terminal.\n"
    "Put -- before file names that begin with a dash.\n"
    "\n"
    "Exit status: 0 every file done, 1 an error ended the run, 2 wrong password\n"
    "(check: a file did not open, which damaged contents give too),\n"
    "3 a file was refused or could not be replaced, 4 a file was skipped,\n"
    "64 bad usage;\n"
    "128 + n when signal n stopped the run (130 for Ctrl-C).\n";

enum LongOnly { kPasswordStdin = 256, kPasswordFd };

const option kOptions[] = {
    {"password-stdin", no_argument, nullptr, kPasswordStdin},
    {"password-fd", required_argument, nullptr, kPasswordFd},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

struct CommandLine {
    Errand errand = Errand::Encrypt;
    int passwordFd = -1;  // -1: ask on the terminal
    bool quiet = false;
    bool verbose = false;
    std::vector<std::string> files;  // as absolute paths
    std::vector<std::string> given;  // the same files as they were given
};

const char* const kDashHint = "Put -- before file names that begin with a dash";

// The option that getopt_long refused, as the user wrote it.
std::string RefusedOption(char** argv) {
    if (optopt == 0) {
        std::string given = argv[optind - 1];
        given = given.substr(0, given.find('='));
        // A long option is refused too when it begins more than one.
        std::vector<std::string> candidates;
        for (const option* o = kOptions; o->name != nullptr; ++o) {
            if (given.size() > 2 && std::string("--").append(o->name).starts_with(given)) {
                candidates.push_back("--" + std::string(o->name));
            }
        }
        if (candidates.size() > 1) {
            std::string list;
            for (size_t i = 0; i < candidates.size(); ++i) {
                list += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
            }
            return "Option \"" + given + "\" is ambiguous: it could be " + list;
        }
        return "Unknown option \"" + given + "\". " + kDashHint;
    }
    for (const option* o = kOptions; o->name != nullptr; ++o) {
        // Known, so it was the long form given a value it does not take.
        if (o->val == optopt) return "Option \"--" + std::string(o->name) + "\" takes no value";
    }
    return "Unknown option \"-" + std::string(1, static_cast<char>(optopt)) + "\". " + kDashHint;
}

int ParseDescriptor(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || fd < 0 || fd > 1 << 20) {
        throw UsageError("--password-fd takes a file descriptor number; \"" + std::string(text) + "\" is none");
    }
    return static_cast<int>(fd);
}

// Returns false when the options asked only for help or the version (then
// already written; `status` holds how that went).
bool ParseArguments(int argc, char** argv, CommandLine& settings, int& status) {
    Console& console = TheConsole();
    int passwordSources = 0;
    opterr = 0;
    for (;;) {
        const int o = getopt_long(argc, argv, ":qvhV", kOptions, nullptr);
        if (o == -1) break;
        switch (o) {
            case kPasswordStdin: settings.passwordFd = 0, ++passwordSources; break;
            case kPasswordFd: settings.passwordFd = ParseDescriptor(optarg), ++passwordSources; break;
            case 'q': settings.quiet = true, settings.verbose = false; break;
            case 'v': settings.verbose = true, settings.quiet = false; break;
            case 'h':
                status = console.Write(kUsage) ? kExitDone : kExitFailed;
                return false;
            case 'V':
                status = console.Write("tarnlok-cli " TARNLOK_VERSION "\n") ? kExitDone : kExitFailed;
                return false;
            case ':': throw UsageError("Option \"" + std::string(argv[optind - 1]) + "\" needs a file descriptor number");
            default: throw UsageError(RefusedOption(argv));
        }
    }
    if (passwordSources > 1) throw UsageError("Give the password one way only, --password-stdin or --password-fd");
    if (optind >= argc) throw UsageError("Say encrypt, decrypt, check or rekey, and the files");
    const std::string action = argv[optind++];
    bool known = false;
    for (const Errand errand : {Errand::Encrypt, Errand::Decrypt, Errand::Check, Errand::Rekey}) {
        if (action == ErrandVerb(errand)) settings.errand = errand, known = true;
    }
    if (!known) throw UsageError("Unknown action \"" + action + "\"");
    if (optind >= argc) throw UsageError("No file given");
    for (int i = optind; i < argc; ++i) {
        if (argv[i][0] == '\0') throw UsageError("An empty file name was given");
        settings.files.push_back(AbsolutePath(argv[i]));
        settings.given.push_back(argv[i]);
    }
    return true;
}

// "Message." as the window program shows it: a full stop is added after a
// last character that comes after "." in the character table.
std::string AsSentence(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

// The engine's messages, each a line on standard error. "Error..." names
// no file: its line, with the file and the cause, comes with the file's
// outcome (StdoutLog::FileEnded).
class StderrMessages : public MessageBoxService {
public:
    int ShowMessageBox(const std::string& text, MessageKind, MessageButtons, int) override {
        if (text == "Error...") {
            failurePending = true;
        } else {
            TheConsole().Message(text);
        }
        return 1;  // OK
    }
    bool failurePending = false;
};

// What became of a file that was done, after its name.
const char* DoneWords(const FileReport& report) {
    if (report.outcome == FileOutcome::AlreadyDone) return " already has the new password.";
    switch (report.errand) {
    case Errand::Encrypt: return " encrypted.";
    case Errand::Decrypt: return " decrypted.";
    case Errand::Check: return " is intact.";
    case Errand::Rekey: return " rekeyed.";
    }
    return ".";
}

// Result lines go to standard output as the files are done, each naming the
// file as it was given on the command line, quoted where it would not stay
// on one line. A wrong password is told as its file ends. The lines are
// made here from each file's report; the window's texts are not read.
class StdoutLog : public ResultLog {
public:
    // `given`: the files worked on, as they were given.
    StdoutLog(RunProgress& progress, StderrMessages& messages, const std::vector<std::string>& given, Errand errand,
              bool quiet)
        : progress_(progress), messages_(messages), given_(given), errand_(errand), quiet_(quiet) {}
    void Clear() override {}
    void Append(const std::string&) override {}
    void FileEnded(const FileReport& report) override {
        if (report.outcome == FileOutcome::Done || report.outcome == FileOutcome::AlreadyDone) {
            progress_.FileFinished();
            if (!quiet_ && report.index < given_.size()) {
                TheConsole().Write(QuoteName(given_[report.index]) + DoneWords(report) + "\n");
            }
        }
        if (report.outcome == FileOutcome::NotTried) notTried.push_back(report.path);
        if (report.outcome == FileOutcome::WrongPassword) {
            // A check cannot tell a wrong password from damaged contents:
            // both show as a digest that differs.
            TheConsole().Message("Wrong password for " + QuotePath(report.path) +
                                 (errand_ == Errand::Check ? " (or its contents are damaged)." : "."));
        }
        if (report.outcome == FileOutcome::Failed && messages_.failurePending) {
            messages_.failurePending = false;
            TheConsole().Message("File " + QuotePath(report.path) + " was not " + ErrandVerb(errand_) + "ed" +
                                 (report.reason.empty() ? "." : ", because " + report.reason));
        }
    }
    // The files that a run ended before.
    std::vector<std::string> notTried;

private:
    RunProgress& progress_;
    StderrMessages& messages_;
    const std::vector<std::string>& given_;
    Errand errand_;
    bool quiet_;
};

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Which files a stopped run left alone.
std::string Unchanged(Errand errand, const std::vector<std::string>& files, int stoppedAt) {
    if (stoppedAt < 0 || static_cast<size_t>(stoppedAt) >= files.size()) return "";
    const std::string file = "File " + QuotePath(files[static_cast<size_t>(stoppedAt)]);
    const size_t after = files.size() - static_cast<size_t>(stoppedAt) - 1;
    // A check changes no file: what it leaves is unchecked.
    const bool check = errand == Errand::Check;
    if (after == 0) return " " + file + (check ? " was not checked." : " is unchanged.");
    return " " + file + " and the " + (after == 1 ? "file" : std::to_string(after) + " files") + " after it " +
           (check ? "were not checked." : "are unchanged.");
}

// The passwords of the run: one, or the old and the new for rekey.
struct RunPasswords {
    std::optional<Secret> password;
    std::optional<PasswordChange> change;
};

RunPasswords ReadRunPasswords(const CommandLine& settings, const EngineSettings& engineSettings) {
    RunPasswords passwords;
    if (settings.errand != Errand::Rekey) {
        passwords.password.emplace(ReadPassword(settings.passwordFd, settings.errand == Errand::Encrypt));
        return passwords;
    }
    passwords.change.emplace(ReadPasswordChange(settings.passwordFd));
    // An empty password stands for the pass phrase: the same key either way.
    const std::string& phrase = engineSettings.emptyPasswordPassPhrase;
    const std::string& old = passwords.change->old.text();
    const std::string& fresh = passwords.change->fresh.text();
    if ((old.empty() ? phrase : old) == (fresh.empty() ? phrase : fresh)) {
        throw std::runtime_error("The new password is the same as the old one; no file was changed");
    }
    return passwords;
}

int Run(int argc, char** argv) {
    CommandLine settings;
    int status = kExitDone;
    if (!ParseArguments(argc, argv, settings, status)) return status;
    CatchStopSignals();
    Console& console = TheConsole();
    console.KnowPaths(settings.files);
    const EngineSettings engineSettings = LoadEngineSettings();
    const Errand errand = settings.errand;
    const std::string done = std::string(ErrandVerb(errand)) + "ed";

    // What interrupted runs left beside the files is cleared first, except
    // by a check, which writes nothing. Files that cannot be read or do not
    // suit the action are named and skipped; the rest are worked on.
    StderrMessages messages;
    if (errand != Errand::Check) ClearLeftovers(settings.files, messages);
    std::vector<std::string> files;
    std::vector<std::string> given;
    size_t skipped = 0;
    for (size_t i = 0; i < settings.files.size(); ++i) {
        const std::string& path = settings.files[i];
        std::vector<std::string> one{path};
        try {
            // Only encrypting takes plain files; the other errands take Tarnlok files.
            FilterSelection(one, errand == Errand::Encrypt, messages, false);
        } catch (const FileError& e) {
            console.Message(AsSentence(e.what()));
            one.clear();
        }
        if (one.empty()) {
            ++skipped;
        } else {
            files.push_back(path);
            given.push_back(settings.given[i]);
        }
        if (StopSignal() != 0) throw StoppedEarly{};
    }
    if (files.empty()) {
        console.Message(std::string("No file left to ") + ErrandVerb(errand) + ".");
        return kExitFailed;
    }

    const RunPasswords passwords = ReadRunPasswords(settings, engineSettings);

    RunProgress progress(
        console, files,
        {.errand = errand, .bar = !settings.quiet && IsTerminal(StandardStream::Error), .verbose = settings.verbose});
    StdoutLog log(progress, messages, given, errand, settings.quiet);
    Md5FileDigester digester;
    BatchCounts counts;
    try {
        switch (errand) {
        case Errand::Encrypt:
        case Errand::Decrypt:
            counts = RunBatch(files, errand == Errand::Encrypt, passwords.password->text(), progress, log, messages,
                              digester, engineSettings);
            break;
        case Errand::Check:
            counts = RunCheck(files, passwords.password->text(), progress, log, messages, digester, engineSettings);
            break;
        case Errand::Rekey:
            counts = RunRekey(files, passwords.change->old.text(), passwords.change->fresh.text(), progress, log,
                              messages, digester, engineSettings);
            break;
        }
    } catch (const std::exception& e) {
        // An error that dooms the rest of the run: its message names the
        // file and the cause; the files after it are named as not tried.
        progress.Close();
        console.Message(AsSentence(e.what()));
        if (!log.notTried.empty()) {
            std::string list;
            for (const auto& path : log.notTried) list += (list.empty() ? "" : ", ") + QuotePath(path);
            console.Message("The run ended there; " +
                            std::string(log.notTried.size() == 1 ? "this file was" : "these files were") +
                            " not tried: " + list + ".");
        }
        if (StopSignal() != 0) EndBySignal(StopSignal());
        return kExitFailed;
    } catch (...) {
        progress.Close();
        throw;
    }
    progress.Close();

    if (const int signal = StopSignal(); signal != 0) {
        console.Message("Stopped by " + SignalName(signal) + "." +
                        (counts.cancelled ? Unchanged(errand, files, counts.stoppedAt) : ""));
        EndBySignal(signal);
    }
    if (console.OutputFailed()) {
        if (counts.cancelled) console.Message("The run stopped there." + Unchanged(errand, files, counts.stoppedAt));
        return kExitFailed;
    }
    if (settings.verbose) {
        std::string summary = Plural(static_cast<size_t>(counts.done), "file", "files") + " " + done;
        if (skipped > 0) summary += ", " + std::to_string(skipped) + " skipped";
        if (errand == Errand::Check && counts.wrongPassword > 0) {
            summary += ", " + std::to_string(counts.wrongPassword) + " not opened by the password";
        }
        if (counts.errors > 0) {
            summary +=
                ", " + std::to_string(counts.errors) + (errand == Errand::Check ? " not checked" : " not replaced");
        }
        console.Message(summary + ".");
    }
    if (counts.wrongPassword > 0) return kExitWrongPassword;
    if (counts.errors > 0) return kExitFileErrors;
    return skipped > 0 ? kExitSkipped : kExitDone;
}

}  // namespace

namespace tarnlok::cli {

// The program, from the command line's arguments as UTF-8 text.
int Main(int argc, char** argv) {
    Console::HoldStandardStreams();
    PrepareProcess();
    Console& console = TheConsole();
    try {
        return Run(argc, argv);
    } catch (const StoppedEarly&) {
        console.Message("Stopped by " + SignalName(StopSignal()) + "; no file was changed.");
        EndBySignal(StopSignal());
    } catch (const UsageError& e) {
        console.Message(AsSentence(e.what()));
        std::string ignored;
        (void)WriteAll(StandardStream::Error, "Try 'tarnlok-cli --help' for more information.\n", ignored);
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        console.Message("There was not enough memory.");
        if (StopSignal() != 0) EndBySignal(StopSignal());
        return kExitFailed;
    } catch (const std::exception& e) {
        console.Message(AsSentence(e.what()));
        if (StopSignal() != 0) EndBySignal(StopSignal());
        return kExitFailed;
    }
}

}  // namespace tarnlok::cli

// Windows starts the program at wmain, with its arguments as UTF-16
// (cli/win32/main.cpp).
#ifndef _WIN32
int main(int argc, char** argv) { return tarnlok::cli::Main(argc, argv); }
#endif
