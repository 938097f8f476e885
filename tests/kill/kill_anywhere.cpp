// Kills tarnlok-cli anywhere and checks that no file was lost.
//
// A folder holds the user's files (several sizes, mode 0640) and some files
// of the user's own that bear the working names of earlier versions. Two of
// the files are encrypted under names that decrypting keeps (one ending in
// an upper-case .TLK, one without an extension), so that their decrypted
// contents replace the encrypted ones under the one name; the test encrypts
// them again before each run that could decrypt them. Each run encrypts or
// decrypts the files that are in one state, or gives the encrypted ones the
// other of two passwords (rekey), and is killed with SIGKILL at a random
// moment or when it enters one chosen system call (strace -e inject). After
// every run:
//   - each file is whole: under its plain name with its own bytes, or under
//     its .tlk name as a container that decrypts to them under the password
//     (during a rekey, under the old or the new one), or both; a file of a
//     kept name holds one or the other under it;
//   - the user's other files are untouched;
//   - no permission is wider than the original's;
//   - what the kill left beside the files is counted: it must have no wider
//     permissions than the file and, when a working file of an encryption
//     or a rekey, hold no plain text.
// Then the same command runs again, unkilled: afterwards every file it names
// is finished (under its new name alone; rekeyed, under the new password
// alone) and nothing else is left.
//
// Prints the figures and exits 1 when anything was lost, widened, left after
// the second run, or not finished by it.
//
//   kill_anywhere --cli PATH [--preload LIB --named] [--folder DIR] [--runs N]
//                 [--seed S] [--large] [--verbose]
// --preload names the library of tests/support/fs_faults.cpp, which plays a
// file system without unnamed files and without a swap of two names in one
// step (as FAT, exFAT and NTFS through FUSE) for --named. --folder puts the
// files in DIR (a mount of another file system) instead of a temporary
// folder.
#include "crypto/keyderive.h"
#include "engine/container.h"
#include "engine/digester.h"
#include "engine/transform.h"
#include "tests/support/digest.h"
#include "tests/support/engine_doubles.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarnlok {
namespace {

using test::MemoryStream;
using test::ReadAll;
using test::RecordingObserver;
using test::WriteAll;

// The containers have one of these passwords; a rekey gives them the other.
const char* const kPasswords[2] = {"pw", "pw2"};
constexpr mode_t kUserMode = 0640;

enum class Action { Encrypt, Decrypt, Rekey };

// The system calls a run is killed at; each counts its own entries.
const char* const kSyscalls[] = {"openat",   "write",    "pread64",   "fsync", "fchmod", "fchown",    "linkat",
                                 "unlinkat", "renameat", "renameat2", "flock", "close",  "newfstatat"};

// What --named plays (tests/support/fs_faults.cpp).
constexpr char kNamedFaults[] = "TARNLOK_FS_FAULTS=no-tmpfile,no-exchange";

struct Options {
    std::string cli;
    std::string preload;
    std::string folder;
    bool named = false;
    int runs = 100;
    uint32_t seed = 1;
    bool large = false;
    bool verbose = false;
};

struct Figures {
    int runs = 0;
    int rekeys = 0;  // of the runs, those that gave the files a new password
    int kills = 0;
    int timedKills = 0;
    int syscallKills = 0;
    int bothNames = 0;   // killed between the new name and the removal of the old one
    int losses = 0;
    int widened = 0;
    int leftovers = 0;
    int badLeftovers = 0;  // wider permissions, or plain text in a working file of an encryption or a rekey
    int leftoversAfterRerun = 0;
    int unfinished = 0;  // files the second run did not finish
};

struct UserFile {
    std::string name;
    std::string plain;
    // Encrypted under `name` itself, which decrypting keeps: its container
    // under each of kPasswords, which the test puts back under the name.
    std::vector<std::string> kept = {};
};

// The container of `plain` under `password`, as the engine makes it.
std::string Encrypted(const std::string& plain, const char* password) {
    test::TempDir dir;
    WriteAll(dir / "f", plain);
    RecordingObserver observer;
    VectorResultLog log;
    Md5FileDigester digester;
    if (ProcessFile(true, password, dir / "f", observer, log, digester) != pfDone) std::abort();
    return ReadAll(dir / "f.tlk");
}

// True when `container` is the encrypted form of `plain` under the password.
bool Decrypts(const std::string& container, const std::string& plain, const char* password) {
    if (container.size() != plain.size() / 8 * 8 + 64) return false;
    const size_t cipherSize = container.size() - kTrailerSize;
    if (container.compare(cipherSize, kMarkerSize, kMarker) != 0) return false;
    if (container.compare(cipherSize + kMarkerSize, 32, test::Md5Text(plain)) != 0) return false;
    uint8_t key[16];
    DeriveKey(key, 16, reinterpret_cast<const uint8_t*>(password), std::strlen(password));
    MemoryStream source(container.substr(0, cipherSize));
    MemoryStream output;
    RecordingObserver observer;
    try {
        TransformStream(source, output, key, false, observer);
    } catch (const std::exception&) {
        return false;
    }
    return output.data == plain;
}

class KillRun {
public:
    explicit KillRun(const Options& options) : options_(options), random_(options.seed) {
        root_ = temp_.path();
        folder_ = (options.folder.empty() ? root_ : options.folder) + "/files";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directory(folder_);
        std::filesystem::create_directory(root_ + "/config");

        std::vector<size_t> sizes = {0, 7, 8, 4099, 65536 + 5, 700 * 1024 + 3};
        if (options.large) sizes.push_back(3 * 1024 * 1024 + 1);
        for (size_t i = 0; i < sizes.size(); ++i) {
            UserFile file{"file " + std::to_string(i), test::RandomBytes(sizes[i], options.seed * 100 + uint32_t(i))};
            const std::string path = folder_ + "/" + file.name;
            WriteAll(path, file.plain);
            chmod(path.c_str(), kUserMode);
            files_.push_back(std::move(file));
        }
        for (const char* name : {"kept A.TLK", "kept B"}) {
            const uint32_t seed = options.seed * 100 + uint32_t(files_.size());
            UserFile file{name, test::RandomBytes(65536 + 3, seed)};
            for (const char* password : kPasswords) file.kept.push_back(Encrypted(file.plain, password));
            WriteAll(Path(file.name), file.kept[0]);
            chmod(Path(file.name).c_str(), kUserMode);
            files_.push_back(std::move(file));
        }
        // A file system without permissions (FAT, exFAT) gives every file
        // its own fixed ones.
        userMode_ = test::ModeOf(Path(files_[0].name));
        // The user's own files under names the engine would like for its work.
        bystanders_ = {{"file 3.tmp", "mine"}, {"file 4.tlk.tmp", "mine too"}, {"file 5.tlk.ttt", "and mine"}};
        for (const auto& [name, contents] : bystanders_) WriteAll(folder_ + "/" + name, contents);
    }

    Figures Run() {
        // Full runs first: their length and their system calls set the
        // range of the kills.
        durations_[Action::Encrypt] = TimedRun(Action::Encrypt);
        counts_[Action::Decrypt] = CountedRun(Action::Decrypt);
        counts_[Action::Encrypt] = CountedRun(Action::Encrypt);
        counts_[Action::Rekey] = CountedRun(Action::Rekey);
        durations_[Action::Rekey] = TimedRun(Action::Rekey);
        durations_[Action::Decrypt] = TimedRun(Action::Decrypt);
        while (figures_.runs < options_.runs) KilledRun();
        return figures_;
    }

private:
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    const char* Password() const { return kPasswords[current_]; }
    const char* OtherPassword() const { return kPasswords[1 - current_]; }

    // Puts the container under the password back under each kept name that
    // holds the plain contents (or the other password's container), so that
    // every decrypting run replaces them again.
    void EncryptKeptNames() {
        for (const UserFile& f : files_) {
            if (f.kept.empty() || !FileExists(Path(f.name))) continue;
            const std::string contents = ReadAll(Path(f.name));
            if (contents != f.plain && contents != f.kept[1 - current_]) continue;
            WriteAll(Path(f.name), f.kept[current_]);
            chmod(Path(f.name).c_str(), kUserMode);
        }
    }

    // The files in the state that suits the action, in a random order; the
    // files of kept names are decrypted only.
    std::vector<std::string> FilesFor(Action action) {
        std::vector<std::string> chosen;
        for (const UserFile& f : files_) {
            if (!f.kept.empty()) {
                if (action == Action::Decrypt && FileExists(Path(f.name))) chosen.push_back(Path(f.name));
                continue;
            }
            const std::string name = action == Action::Encrypt ? f.name : f.name + kEncryptedExtension;
            if (FileExists(Path(name))) chosen.push_back(Path(name));
        }
        std::shuffle(chosen.begin(), chosen.end(), random_);
        return chosen;
    }

    static const char* Verb(Action action) {
        return action == Action::Encrypt ? "encrypt" : action == Action::Decrypt ? "decrypt" : "rekey";
    }

    std::vector<std::string> CliArguments(Action action, const std::vector<std::string>& files) const {
        std::vector<std::string> args = {options_.cli, "--password-stdin", Verb(action)};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }

    // What the command reads on its input: the password, or the old and the
    // new one.
    void WriteInput(Action action) const {
        std::string input = std::string(Password()) + "\n";
        if (action == Action::Rekey) input += std::string(OtherPassword()) + "\n";
        WriteAll(root_ + "/password", input);
    }

    // A rekey that ran to its end gave every encrypted file the other password.
    void Finished(Action action) {
        if (action == Action::Rekey) current_ = 1 - current_;
    }

    // Starts the command with the password on its input; returns its id.
    pid_t Start(const std::vector<std::string>& args) const {
        const pid_t pid = fork();
        if (pid == 0) {
            const int in = open((root_ + "/password").c_str(), O_RDONLY);
            const int out = open(options_.verbose ? (root_ + "/output").c_str() : "/dev/null",
                                 O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
            test::ExecProgram(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
        }
        return pid;
    }

    static int Wait(pid_t pid) { return test::WaitStatus(pid); }

    static bool Killed(int status) {
        return (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
               (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
    }

    std::vector<std::string> Traced(const std::string& syscall, const std::string& extra,
                                    const std::vector<std::string>& cli) const {
        std::vector<std::string> args = {"strace", "-o", options_.verbose ? root_ + "/trace" : "/dev/null",
                                         "-e", "trace=" + syscall};
        if (!extra.empty()) args.insert(args.end(), {"-e", extra});
        if (options_.named) args.insert(args.end(), {"-E", "LD_PRELOAD=" + options_.preload, "-E", kNamedFaults});
        args.push_back("--");
        args.insert(args.end(), cli.begin(), cli.end());
        return args;
    }

    std::vector<std::string> Untraced(const std::vector<std::string>& cli) const {
        if (!options_.named) return cli;
        std::vector<std::string> args = {"env", "LD_PRELOAD=" + options_.preload, kNamedFaults};
        args.insert(args.end(), cli.begin(), cli.end());
        return args;
    }

    double TimedRun(Action action) {
        EncryptKeptNames();
        WriteInput(action);
        const auto start = std::chrono::steady_clock::now();
        const int status = Wait(Start(Untraced(CliArguments(action, FilesFor(action)))));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Check(action, Killed(status));
        Finished(action);
        return seconds;
    }

    std::map<std::string, int> CountedRun(Action action) {
        EncryptKeptNames();
        std::string all;
        for (const char* s : kSyscalls) all += (all.empty() ? "" : ",") + std::string(s);
        std::vector<std::string> args = Traced(all, "", CliArguments(action, FilesFor(action)));
        args[2] = root_ + "/count";
        WriteInput(action);
        const int status = Wait(Start(args));
        Check(action, Killed(status));
        Finished(action);
        std::map<std::string, int> counts;
        const std::string trace = ReadAll(root_ + "/count");
        size_t line = 0;
        while (line < trace.size()) {
            const size_t end = trace.find('\n', line);
            const std::string text = trace.substr(line, end == std::string::npos ? std::string::npos : end - line);
            const size_t paren = text.find('(');
            if (paren != std::string::npos) ++counts[text.substr(0, paren)];
            if (end == std::string::npos) break;
            line = end + 1;
        }
        unlink((root_ + "/count").c_str());
        return counts;
    }

    void KilledRun() {
        EncryptKeptNames();
        // An action with files to work on: encrypting the plain ones, or
        // decrypting or rekeying the encrypted ones.
        std::vector<Action> candidates;
        if (!FilesFor(Action::Encrypt).empty()) candidates.push_back(Action::Encrypt);
        if (!FilesFor(Action::Decrypt).empty()) candidates.push_back(Action::Decrypt);
        if (!FilesFor(Action::Rekey).empty()) candidates.push_back(Action::Rekey);
        const Action action = candidates[random_() % candidates.size()];
        if (action == Action::Rekey) ++figures_.rekeys;
        const std::vector<std::string> files = FilesFor(action);
        const std::vector<std::string> cli = CliArguments(action, files);
        WriteInput(action);

        int status;
        if (random_() % 5 < 2) {
            // A random moment of the run, the start-up included.
            const double seconds = std::uniform_real_distribution<double>(0, durations_[action] * 1.1)(random_);
            const pid_t pid = Start(Untraced(cli));
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            kill(pid, SIGKILL);
            status = Wait(pid);
            if (Killed(status)) ++figures_.timedKills;
        } else {
            // Entering the n-th call of one system call.
            std::vector<std::pair<std::string, int>> candidates;
            for (const auto& [name, count] : counts_[action]) candidates.emplace_back(name, count);
            const auto& [syscall, count] = candidates[random_() % candidates.size()];
            const int n = 1 + static_cast<int>(random_() % static_cast<unsigned>(count));
            const std::string inject = "inject=" + syscall + ":signal=KILL:when=" + std::to_string(n);
            status = Wait(Start(Traced(syscall, inject, cli)));
            if (Killed(status)) ++figures_.syscallKills;
        }
        Check(action, Killed(status));
        // The same command again finishes what the kill interrupted.
        Wait(Start(Untraced(cli)));
        CheckFinished(action, files);
        Finished(action);
    }

    void Lost(const std::string& what) {
        ++figures_.losses;
        std::fprintf(stderr, "run %d: %s\n", figures_.runs, what.c_str());
    }

    void CheckMode(const std::string& name) {
        struct stat st{};
        if (lstat(Path(name).c_str(), &st) != 0) return;
        if ((st.st_mode & 07777 & ~userMode_) != 0) {
            ++figures_.widened;
            std::fprintf(stderr, "run %d: \"%s\" has mode %o\n", figures_.runs, name.c_str(), st.st_mode & 07777);
        }
    }

    bool Reservation(const std::string& name) const {
        struct stat st {};
        return lstat(Path(name).c_str(), &st) == 0 && st.st_size == 0 && FileExists(Path("." + name + ".tarnlok-new"));
    }

    // The names the user's files and the user's other files have.
    std::set<std::string> KnownNames() const {
        std::set<std::string> known;
        for (const UserFile& f : files_) {
            known.insert(f.name);
            if (f.kept.empty()) known.insert(f.name + kEncryptedExtension);
        }
        for (const auto& [name, contents] : bystanders_) known.insert(name);
        return known;
    }

    void Check(Action action, bool killed) {
        ++figures_.runs;
        if (killed) ++figures_.kills;
        for (const UserFile& f : files_) {
            if (!f.kept.empty()) {
                CheckKept(f);
                continue;
            }
            const std::string encryptedName = f.name + kEncryptedExtension;
            // An empty reservation of the new name, beside the working file
            // that was to take it (file systems without a rename that never
            // replaces), is what the kill left, not the file.
            const bool plainReserved = Reservation(f.name);
            const bool encryptedReserved = Reservation(encryptedName);
            const bool hasPlain = FileExists(Path(f.name)) && !plainReserved;
            const bool hasEncrypted = FileExists(Path(encryptedName)) && !encryptedReserved;
            figures_.leftovers += (plainReserved ? 1 : 0) + (encryptedReserved ? 1 : 0);
            const int lossesBefore = figures_.losses;
            if (!hasPlain && !hasEncrypted) Lost("\"" + f.name + "\" is gone under both names");
            if (hasPlain && ReadAll(Path(f.name)) != f.plain) Lost("\"" + f.name + "\" does not hold its contents");
            if (hasEncrypted) {
                // A rekey leaves each container under the old password or the new one.
                const std::string container = ReadAll(Path(encryptedName));
                if (!Decrypts(container, f.plain, Password()) &&
                    !(action == Action::Rekey && Decrypts(container, f.plain, OtherPassword()))) {
                    Lost("\"" + encryptedName + "\" does not decrypt to the contents of \"" + f.name + "\"");
                }
            }
            CheckMode(f.name);
            CheckMode(encryptedName);
            if (figures_.losses != lossesBefore) {
                PutBack(f);
            } else if (hasPlain && hasEncrypted) {
                ++figures_.bothNames;
            }
        }
        for (const auto& [name, contents] : bystanders_) {
            if (!FileExists(Path(name)) || ReadAll(Path(name)) != contents) Lost("the user's \"" + name + "\" changed");
        }
        const std::set<std::string> known = KnownNames();
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (known.count(name) != 0) continue;
            ++figures_.leftovers;
            struct stat st{};
            lstat(entry.path().c_str(), &st);
            bool bad = (st.st_mode & 07777 & ~userMode_) != 0;
            // A working file of an encryption or a rekey holds cipher text
            // only (plain bytes would stand at its start, or after the
            // initialisation block); a file moved aside is the user's own.
            if (action != Action::Decrypt && name.find(".tarnlok-new") != std::string::npos) {
                const std::string left = ReadAll(entry.path().string());
                for (const UserFile& f : files_) {
                    for (const size_t at : {0, 8}) {
                        if (f.plain.size() >= 64 && left.size() >= at + 64 &&
                            left.compare(at, 64, f.plain, 0, 64) == 0) {
                            bad = true;
                        }
                    }
                }
            }
            if (bad) ++figures_.badLeftovers;
            if (options_.verbose || bad) {
                std::fprintf(stderr, "run %d: left behind: \"%s\" (%lld bytes, mode %o)%s\n", figures_.runs,
                             name.c_str(), static_cast<long long>(st.st_size), st.st_mode & 07777,
                             bad ? ", which it must not be" : "");
            }
        }
    }

    // A file of a kept name: under it, its plain contents or their container.
    void CheckKept(const UserFile& f) {
        if (!FileExists(Path(f.name))) {
            Lost("\"" + f.name + "\" is gone");
        } else if (const std::string contents = ReadAll(Path(f.name));
                   contents != f.plain && !Decrypts(contents, f.plain, Password())) {
            Lost("\"" + f.name + "\" holds neither its contents nor their container");
        } else {
            CheckMode(f.name);
            return;
        }
        PutBack(f);
    }

    // Puts a user's file back in its plain state, so that the next runs
    // count their own losses and start from one state.
    void PutBack(const UserFile& f) {
        unlink(Path(f.name + kEncryptedExtension).c_str());
        WriteAll(Path(f.name), f.plain);
        chmod(Path(f.name).c_str(), kUserMode);
    }

    // After the same command ran again: every file it named is under its new
    // name alone, whole (rekeyed: under the new password alone), and nothing
    // else is in the folder; a kept name holds the plain contents.
    void CheckFinished(Action action, const std::vector<std::string>& files) {
        Check(action, false);
        --figures_.runs;
        for (const std::string& path : files) {
            const std::string name = path.substr(folder_.size() + 1);
            const auto kept = std::find_if(files_.begin(), files_.end(),
                                           [&](const UserFile& f) { return f.name == name && !f.kept.empty(); });
            if (kept != files_.end()) {
                if (ReadAll(path) != kept->plain) {
                    ++figures_.unfinished;
                    std::fprintf(stderr, "run %d: the second run did not finish \"%s\"\n", figures_.runs, name.c_str());
                    PutBack(*kept);
                }
                continue;
            }
            const bool encrypt = action == Action::Encrypt;
            const std::string plain = encrypt ? name : name.substr(0, name.size() - 4);
            const std::string done = encrypt ? name + kEncryptedExtension : action == Action::Decrypt ? plain : name;
            const std::string old = encrypt ? plain : action == Action::Decrypt ? name : plain;
            bool finished = FileExists(Path(done)) && !FileExists(Path(old));
            if (finished && action == Action::Rekey) {
                for (const UserFile& f : files_) {
                    if (f.name == plain) finished = Decrypts(ReadAll(Path(done)), f.plain, OtherPassword());
                }
            }
            if (!finished) {
                ++figures_.unfinished;
                std::fprintf(stderr, "run %d: the second run did not finish \"%s\"\n", figures_.runs, name.c_str());
                for (const UserFile& f : files_) {
                    if (f.name == plain) PutBack(f);
                }
            }
        }
        const std::set<std::string> known = KnownNames();
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (known.count(name) != 0) continue;
            ++figures_.leftoversAfterRerun;
            std::fprintf(stderr, "run %d: left after the second run: \"%s\"\n", figures_.runs, name.c_str());
            std::filesystem::remove(entry.path());
        }
    }

    Options options_;
    std::mt19937 random_;
    test::TempDir temp_;
    std::string root_;
    std::string folder_;
    std::vector<UserFile> files_;
    mode_t userMode_ = kUserMode;
    std::map<std::string, std::string> bystanders_;
    std::map<Action, double> durations_;
    std::map<Action, std::map<std::string, int>> counts_;
    int current_ = 0;  // which of kPasswords the containers have
    Figures figures_;
};

}  // namespace
}  // namespace tarnlok

int main(int argc, char** argv) {
    using namespace tarnlok;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(64);
            }
            return argv[++i];
        };
        if (arg == "--cli") options.cli = value();
        else if (arg == "--preload") options.preload = value();
        else if (arg == "--folder") options.folder = value();
        else if (arg == "--named") options.named = true;
        else if (arg == "--runs") options.runs = std::stoi(value());
        else if (arg == "--seed") options.seed = static_cast<uint32_t>(std::stoul(value()));
        else if (arg == "--large") options.large = true;
        else if (arg == "--verbose") options.verbose = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 64;
        }
    }
    if (options.cli.empty() || (options.named && options.preload.empty())) {
        std::fprintf(stderr, "usage: kill_anywhere --cli PATH [--preload LIB --named] [--runs N] [--seed S] [--large]\n");
        return 64;
    }
    if (options.named && access(options.preload.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no library %s to preload\n", options.preload.c_str());
        return 64;
    }
    if (std::system("strace -V > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "strace is missing (Debian package \"strace\")\n");
        return 77;
    }
    signal(SIGPIPE, SIG_IGN);
    KillRun run(options);
    const Figures f = run.Run();
    std::printf(
        "%s%s, seed %u: %d runs (%d rekeying), %d killed (%d at a random moment, %d at a system call), "
        "%d left with both names, %d losses, %d wider permissions, %d leftovers after the kill (%d holding "
        "what they must not), %d leftovers and %d unfinished files after the same command again\n",
        options.named            ? "named working files"
        : options.folder.empty() ? "unnamed working files"
                                 : "working files",
        options.folder.empty() ? "" : (" in " + options.folder).c_str(), options.seed, f.runs, f.rekeys, f.kills,
        f.timedKills, f.syscallKills, f.bothNames, f.losses, f.widened, f.leftovers, f.badLeftovers,
        f.leftoversAfterRerun, f.unfinished);
    const bool failed =
        f.losses > 0 || f.widened > 0 || f.badLeftovers > 0 || f.leftoversAfterRerun > 0 || f.unfinished > 0;
    return failed ? 1 : 0;
}
