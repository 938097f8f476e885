// tarnlok-cli on the file systems of USB sticks and shared drives, mounted
// from images through FUSE as their users meet them: exFAT (exfat-fuse on a
// loop device), FAT32 (fusefat) and NTFS (ntfs-3g); and on a FUSE mount
// that reports the size 0 for files whose contents it serves. Needs root,
// /dev/fuse and the tools of those Debian packages; says what is missing
// and skips without them. Every mount is taken down when the program ends,
// however its tests went.
#include "crypto/keyderive.h"
#include "tests/support/files.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace tarnlok {
namespace {

using test::ReadAll;
using test::WriteAll;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

bool Have(const std::string& program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs tarnlok-cli in `folder` on `args` with the password "pw", after
// `prefix` (a program that runs it, strace for one).
Result Cli(const std::string& folder, const std::string& args, const std::string& prefix = "") {
    const std::string out = folder + "/../out", err = folder + "/../err";
    const std::string command = "cd " + Quote(folder) + " && printf 'pw\\n' | " + prefix +
                                " " TARNLOK_CLI " --password-stdin " + args + " > " + Quote(out) + " 2> " + Quote(err);
    const int status = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct FileSystem {
    const char* name;
    std::vector<std::string> tools;  // the programs it needs, with their Debian packages
    std::vector<std::string> packages;
};

void PrintTo(const FileSystem& fs, std::ostream* out) { *out << fs.name; }

const FileSystem kFileSystems[] = {
    {"exFAT", {"mkfs.exfat", "mount.exfat-fuse", "losetup"}, {"exfatprogs", "exfat-fuse", "mount"}},
    {"FAT32", {"mkfs.vfat", "fusefat"}, {"dosfstools", "fusefat"}},
    {"NTFS", {"mkfs.ntfs", "ntfs-3g"}, {"ntfs-3g", "ntfs-3g"}},
};

// Why FUSE mounts cannot be made here; empty when they can.
std::string WhyNoMounts(const FileSystem& fs) {
    if (geteuid() != 0) return "mounting images through FUSE needs root";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "there is no /dev/fuse";
    for (size_t i = 0; i < fs.tools.size(); ++i) {
        if (!Have(fs.tools[i])) return fs.tools[i] + " is missing (Debian package " + fs.packages[i] + ")";
    }
    return "";
}

// The images and their mounts, made on first use and taken down at the end.
class Mounts : public ::testing::Environment {
public:
    static Mounts& Get() {
        static Mounts* mounts = new Mounts;
        return *mounts;
    }

    // The mount point of a fresh image of the file system; empty, with
    // `why` set, when it cannot be made.
    std::string PointOf(const FileSystem& fs, std::string& why) {
        // Tried once, whatever comes of it.
        if (points_.find(fs.name) == points_.end()) points_[fs.name] = Make(fs, failed_[fs.name]);
        why = failed_[fs.name];
        return points_[fs.name];
    }

private:
    std::string Make(const FileSystem& fs, std::string& why) {
        why = WhyNoMounts(fs);
        if (!why.empty()) return "";
        const std::string image = dir_ / (std::string(fs.name) + ".img");
        const std::string point = dir_ / fs.name;
        std::filesystem::create_directory(point);
        std::string mount;
        if (std::string(fs.name) == "exFAT") {
            if (!Run("truncate -s 64M " + Quote(image) + " && mkfs.exfat " + Quote(image)))
                return Fail(why, "mkfs.exfat");
            const std::string loop = dir_ / "loop";
            if (std::system(("losetup -f --show " + Quote(image) + " > " + Quote(loop) + " 2> /dev/null").c_str()) !=
                0) {
                return Fail(why, "losetup (no free loop device)");
            }
            std::string device = ReadAll(loop);
            device.erase(device.find_last_not_of("\n") + 1);
            loops_.push_back(device);
            mount = "mount.exfat-fuse " + device + " " + Quote(point);
        } else if (std::string(fs.name) == "FAT32") {
            if (!Run("truncate -s 64M " + Quote(image) + " && mkfs.vfat -F 32 " + Quote(image)))
                return Fail(why, "mkfs.vfat");
            mount = "fusefat -o rw+ " + Quote(image) + " " + Quote(point);
        } else {
            if (!Run("truncate -s 64M " + Quote(image) + " && mkfs.ntfs -F -Q " + Quote(image)))
                return Fail(why, "mkfs.ntfs");
            mount = "ntfs-3g " + Quote(image) + " " + Quote(point);
        }
        if (!Run(mount)) return Fail(why, "the mount");
        mounted_.push_back(point);
        return point;
    }

public:
    // Mounts the size-0 file system over `source`; empty, with `why`, when
    // it cannot.
    std::string ZeroSizeMount(const std::string& source, std::string& why) {
        why = geteuid() != 0                          ? "mounting through FUSE needs root"
              : access("/dev/fuse", R_OK | W_OK) != 0 ? "there is no /dev/fuse"
              : std::system("/usr/bin/python3 -c 'import fusepy' > /dev/null 2>&1") != 0
                  ? "the Python module fusepy is missing (Debian package python3-fusepy)"
                  : "";
        if (!why.empty()) return "";
        const std::string point = dir_ / "zero";
        std::filesystem::create_directory(point);
        if (!Run("/usr/bin/python3 " TARNLOK_ZERO_SIZE_FS " " + Quote(source) + " " + Quote(point) + " &")) {
            why = "zero_size_fs.py did not start";
            return "";
        }
        mounted_.push_back(point);
        for (int i = 0; i < 500; ++i) {
            if (std::system(("mountpoint -q " + Quote(point)).c_str()) == 0) return point;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        why = "zero_size_fs.py did not mount";
        return "";
    }

    void TearDown() override {
        for (const auto& point : mounted_) {
            if (!Run("umount " + Quote(point))) Run("umount -l " + Quote(point));
        }
        mounted_.clear();
        points_.clear();
        for (const auto& loop : loops_) Run("losetup -d " + loop);
        loops_.clear();
    }

private:
    static bool Run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }
    static std::string Fail(std::string& why, const std::string& what) {
        why = what + " failed";
        return "";
    }

    test::TempDir dir_;
    std::map<std::string, std::string> points_;
    std::map<std::string, std::string> failed_;
    std::vector<std::string> mounted_;
    std::vector<std::string> loops_;
};

const auto* const kMountsEnvironment = ::testing::AddGlobalTestEnvironment(&Mounts::Get());

class ForeignFsTest : public ::testing::TestWithParam<FileSystem> {
protected:
    void SetUp() override {
        std::string why;
        const std::string point = Mounts::Get().PointOf(GetParam(), why);
        if (point.empty()) GTEST_SKIP() << GetParam().name << " tests skipped: " << why;
        folder_ = point + "/t" + std::to_string(++count_);
        std::filesystem::create_directory(folder_);
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    std::string At(const std::string& name) const { return folder_ + "/" + name; }
    // Whether "a" and "A" are one name here.
    bool CaseInsensitive() const {
        WriteAll(At("probe"), "");
        const bool same = std::filesystem::exists(At("PROBE"));
        unlink(At("probe").c_str());
        return same;
    }

    std::string folder_;
    static inline int count_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Images, ForeignFsTest, ::testing::ValuesIn(kFileSystems),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string kThirteen = "thirteen byte";

TEST_P(ForeignFsTest, FilesGoBothWaysAndAKeptNameKeepsIt) {
    const std::string big = test::RandomBytes(300 * 1000 + 3);
    WriteAll(At("empty"), "");
    WriteAll(At("thirteen"), kThirteen);
    WriteAll(At("big.bin"), big);
    // A file from long before, as the file system itself tells it once the
    // kernel's cache of its attributes (a second) has expired: a rename
    // gives it a new time on some of these.
    ASSERT_EQ(std::system(("touch -d '2 hours ago' " + Quote(At("thirteen"))).c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Result r = Cli(folder_, "encrypt empty thirteen big.bin");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "empty encrypted.\nthirteen encrypted.\nbig.bin encrypted.\n");
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"big.bin.tlk", "empty.tlk", "thirteen.tlk"}));
    EXPECT_EQ(ReadAll(At("thirteen.tlk")).size(), 72u);

    WriteAll(At("B.TLK"), ReadAll(At("thirteen.tlk")));
    r = Cli(folder_, "decrypt empty.tlk thirteen.tlk big.bin.tlk B.TLK");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Names(folder_), (std::vector<std::string>{"B.TLK", "big.bin", "empty", "thirteen"}));
    EXPECT_EQ(ReadAll(At("empty")), "");
    EXPECT_EQ(ReadAll(At("thirteen")), kThirteen);
    EXPECT_EQ(ReadAll(At("B.TLK")), kThirteen);
    EXPECT_EQ(ReadAll(At("big.bin")), big);
}

// Where names differ in case alone they are one name: a file is refused
// rather than put over another, and nothing is left.
TEST_P(ForeignFsTest, CaseOnlyNameClashesNeverReplaceAFile) {
    const bool oneName = CaseInsensitive();
    WriteAll(At("notes"), "my notes");
    WriteAll(At("NOTES.TLK"), "another file");
    Result r = Cli(folder_, "encrypt notes");
    EXPECT_EQ(r.status, oneName ? 3 : 0) << r.err;
    EXPECT_EQ(ReadAll(At("NOTES.TLK")), "another file");
    EXPECT_EQ(Names(folder_), oneName ? (std::vector<std::string>{"NOTES.TLK", "notes"})
                                      : (std::vector<std::string>{"NOTES.TLK", "notes.tlk"}));
    if (oneName) {
        EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
    }

    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    WriteAll(At("Data"), kThirteen);
    ASSERT_EQ(Cli(folder_, "encrypt Data").status, 0);
    WriteAll(At("DATA"), "another file");
    r = Cli(folder_, "decrypt Data.tlk");
    EXPECT_EQ(r.status, oneName ? 3 : 0) << r.err;
    EXPECT_EQ(ReadAll(At("DATA")), "another file");
    EXPECT_EQ(Names(folder_),
              oneName ? (std::vector<std::string>{"DATA", "Data.tlk"}) : (std::vector<std::string>{"DATA", "Data"}));
}

// An editor saves the file (a new file renamed over its name) in the last
// moment before the decrypted contents take the name it keeps: here names
// cannot be swapped, and the times are too coarse to show the save, so the
// name is found to lead to another file by that file's identity. The
// editor's version is kept and the file refused.
TEST_P(ForeignFsTest, AnEditorSaveAtTheLastMomentIsKept) {
    if (!Have("strace")) GTEST_SKIP() << "strace is missing (Debian package strace)";
    WriteAll(At("x"), kThirteen);
    ASSERT_EQ(Cli(folder_, "encrypt x").status, 0);
    ASSERT_EQ(rename(At("x.tlk").c_str(), At("C.TLK").c_str()), 0);
    // Held as it flushes the new contents, right before the last checks.
    Result r;
    std::thread run([&] {
        r = Cli(folder_, "decrypt C.TLK",
                // (The leak check of a sanitizer build cannot run under ptrace.)
                "ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=fsync -e "
                "inject=fsync:delay_enter=700000:when=1");
    });
    for (int i = 0; i < 20000 && !std::filesystem::exists(At(".C.TLK.tarnlok-new")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WriteAll(At(".swp"), "the editor's new version");
    ASSERT_EQ(rename(At(".swp").c_str(), At("C.TLK").c_str()), 0);
    run.join();
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("because it changed while it was being decrypted"), std::string::npos) << r.err;
    EXPECT_EQ(ReadAll(At("C.TLK")), "the editor's new version");
    EXPECT_FALSE(std::filesystem::exists(At(".C.TLK.tarnlok-new")));
}

// Killed at one system call of its work, then the same command again: only
// finished files are left, and they hold what they must.
TEST_P(ForeignFsTest, AKillAndTheSameCommandAgainLeaveOnlyFinishedFiles) {
    if (!Have("strace")) GTEST_SKIP() << "strace is missing (Debian package strace)";
    const std::string big = test::RandomBytes(100 * 1000 + 5);
    struct Kill {
        const char* syscall;
        int when;
    };
    const Kill kills[] = {{"fsync", 1},  {"renameat2", 1}, {"renameat", 1}, {"renameat", 2},
                          {"linkat", 1}, {"unlinkat", 1},  {"unlinkat", 2}, {"openat", 8}};
    for (const bool encrypt : {true, false}) {
        for (const Kill& kill : kills) {
            SCOPED_TRACE(std::string(encrypt ? "encrypt, " : "decrypt, ") + kill.syscall + " " +
                         std::to_string(kill.when));
            std::filesystem::remove_all(folder_);
            std::filesystem::create_directory(folder_);
            WriteAll(At("a"), kThirteen);
            WriteAll(At("B"), big);
            if (!encrypt) {
                ASSERT_EQ(Cli(folder_, "encrypt a B").status, 0);
            }
            const std::string command = encrypt ? "encrypt a B" : "decrypt a.tlk B.tlk";
            const std::string strace = std::string("strace -f -o /dev/null -e trace=") + kill.syscall +
                                       " -e inject=" + kill.syscall + ":signal=KILL:when=" + std::to_string(kill.when);
            Cli(folder_, command, strace);
            const Result again = Cli(folder_, command);
            EXPECT_LE(again.status, 4) << again.err;  // files finished by the killed run are skipped
            const std::vector<std::string> finished =
                encrypt ? std::vector<std::string>{"B.tlk", "a.tlk"} : std::vector<std::string>{"B", "a"};
            EXPECT_EQ(Names(folder_), finished) << again.err;
            if (encrypt) {
                ASSERT_EQ(Cli(folder_, "decrypt a.tlk B.tlk").status, 0);
            }
            EXPECT_EQ(ReadAll(At("a")), kThirteen);
            EXPECT_EQ(ReadAll(At("B")), big);
        }
    }
}

// A file system that says 0 bytes for a file whose contents it serves: the
// file is refused, and its contents stay where they are.
TEST(UnderReportedSizeTest, AFileLongerThanItsSizeSaysIsRefused) {
    test::TempDir source;
    const std::string contents = test::RandomBytes(5000);
    WriteAll(source / "report.gdoc", contents);
    std::string why;
    const std::string point = Mounts::Get().ZeroSizeMount(source.path(), why);
    if (point.empty()) GTEST_SKIP() << "size-0 file system skipped: " << why;
    struct stat st {};
    ASSERT_EQ(stat((point + "/report.gdoc").c_str(), &st), 0);
    ASSERT_EQ(st.st_size, 0);
    const Result r = Cli(point, "encrypt report.gdoc");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err,
              "tarnlok-cli: File \"" + point +
                  "/report.gdoc\" was not encrypted, because its contents are not "
                  "as long as its file system says (0 bytes). It was left as it was; copy it to a local disk and "
                  "try again there.\n");
    EXPECT_EQ(source.Names(), std::vector<std::string>{"report.gdoc"});
    EXPECT_EQ(ReadAll(source / "report.gdoc"), contents);
}

}  // namespace
}  // namespace tarnlok
