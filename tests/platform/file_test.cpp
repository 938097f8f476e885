/*
 * Tests for the platform file and folder wrappers. Each test builds its own TempDir and sets up
 * files with WriteAll, then checks them through ReadAll, Names and ModeOf. Failures are captured
 * as FileError texts through ErrorOf, so every expected string must match the wrappers' wording
 * exactly, including the full path and the system's message. Folder tests work on names relative
 * to an opened Folder, and file tests on one File's position, size, sharing and ownership.
 */
#include "platform/file.h"

#include "platform/folder.h"
#include "tests/support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Returns the FileError's text, or "(no error)" when f returns normally; any other exception
// passes through and fails the test.
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(FileTest, ErrorTextsNameTheFullPathAndTheSystemText) {
    TempDir dir;
    const std::string missing = dir / "missing";
    EXPECT_EQ(ErrorOf([&] { File::Open(missing, File::Access::Read, FileShare::Read); }),
              "Cannot open file \"" + missing + "\". No such file or directory");
    WriteAll(dir / "taken", "x");
    EXPECT_EQ(ErrorOf([&] { File::CreateNew(dir / "taken", FileShare::None); }),
              "Cannot create file \"" + (dir / "taken") + "\". File exists");
    EXPECT_EQ(ReadAll(dir / "taken"), "x");  // a failed create leaves the file alone
}

TEST(FileTest, ReadsWritesAndSeeks) {
    TempDir dir;
    File file = File::CreateNew(dir / "f", FileShare::None);
    // A file made by CreateNew gets mode 0600, whatever the umask allows beyond that.
    EXPECT_EQ(test::ModeOf(dir / "f"), 0600u);
    file.Write("hello world", 11);
    EXPECT_EQ(file.Size(), 11u);
    // SeekToEnd overrides the Seek(5), so the "!" lands at offset 11 and the file grows to 12
    // bytes.
    file.Seek(5);
    file.SeekToEnd();
    file.Write("!", 1);
    file.Seek(0);
    char buffer[16] = {};
    // The buffer holds 16 but only 12 bytes exist, so Read returns a short count instead of
    // throwing.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 12u);  // fewer only at the end
    EXPECT_EQ(std::string(buffer, 12), "hello world!");
    file.Seek(10);
    // From offset 10 only two bytes remain, so ReadExact of three throws the plain stream text,
    // which names no path.
    EXPECT_EQ(ErrorOf([&] { file.ReadExact(buffer, 3); }), "Stream read error");
    file.Sync();
}

TEST(FileTest, FailedWritesAndReadsThrow) {
    // Opening /dev/full succeeds but every write to it fails, so Write must throw rather than
    // report a short count.
    File full = File::Open("/dev/full", File::Access::ReadWrite, FileShare::ReadWrite);
    EXPECT_EQ(ErrorOf([&] { full.Write("x", 1); }), "Stream write error");
    TempDir dir;
    File folder = File::Open(dir.path(), File::Access::Read, FileShare::ReadWrite);
    char c;
    EXPECT_EQ(ErrorOf([&] { folder.Read(&c, 1); }), "Stream read error");
}

// held is the sharing mode of an open kept alive; wanted is the mode of a second open of the same
// file, and opens says whether that second open must succeed.
struct ShareCase {
    FileShare held;
    FileShare wanted;
    bool opens;
};

const char* ShareText(FileShare share) {
    switch (share) {
        case FileShare::None: return "None";
        case FileShare::Read: return "Read";
        case FileShare::ReadWrite: return "ReadWrite";
    }
    // Reached only for a value outside the three named modes, so every path returns a text.
    return "?";
}

std::string ShareName(const ShareCase& c) { return std::string(ShareText(c.held)) + "Then" + ShareText(c.wanted); }

// Lets gtest print a failing parameter by its case name instead of raw bytes.
void PrintTo(const ShareCase& c, std::ostream* out) { *out << ShareName(c); }

class FileShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(FileShareTest, LocksBetweenOpensFollowTheSharingMode) {
    TempDir dir;
    WriteAll(dir / "f", "data");
    File held = File::Open(dir / "f", File::Access::Read, GetParam().held);
    const std::string error = ErrorOf([&] { File::Open(dir / "f", File::Access::Read, GetParam().wanted); });
    if (GetParam().opens) {
        EXPECT_EQ(error, "(no error)");
    } else {
        // A refused open reports the path with the system text for EAGAIN.
        EXPECT_EQ(error, "Cannot open file \"" + (dir / "f") + "\". Resource temporarily unavailable");
    }
}

// The lambda names each instance from its modes, for example NoneThenRead, so a failure shows
// which pair broke.
INSTANTIATE_TEST_SUITE_P(Modes, FileShareTest,
                         ::testing::Values(ShareCase{FileShare::None, FileShare::Read, false},
                                           ShareCase{FileShare::None, FileShare::ReadWrite, true},
                                           ShareCase{FileShare::Read, FileShare::Read, true},
                                           ShareCase{FileShare::Read, FileShare::None, false},
                                           ShareCase{FileShare::ReadWrite, FileShare::None, true}),
                         [](const auto& info) { return ShareName(info.param); });

TEST(FolderTest, MovesNeverReplaceAndReplaceSwapsInOneStep) {
    TempDir dir;
    WriteAll(dir / "a", "a");
    WriteAll(dir / "b", "b");
    Folder folder = Folder::Open(dir.path());
    // Move refuses to replace an existing name, returning false and leaving both files untouched.
    EXPECT_FALSE(folder.Move("a", "b"));
    EXPECT_EQ(ReadAll(dir / "a"), "a");
    EXPECT_EQ(ReadAll(dir / "b"), "b");
    EXPECT_TRUE(folder.Move("a", "c"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b", "c"}));
    // Replace, unlike Move, overwrites b, so b now holds the content that began in a.
    folder.Replace("c", "b");
    EXPECT_EQ(ReadAll(dir / "b"), "a");
    WriteAll(dir / "d", "d");
    // Exchange returns false where swapping names is unsupported, and the swap is then not
    // checked.
    if (folder.Exchange("b", "d")) {
        EXPECT_EQ(ReadAll(dir / "b"), "d");
        EXPECT_EQ(ReadAll(dir / "d"), "a");
    }
    folder.Remove("b");
    // Removing a name that is gone throws with the full path.
    EXPECT_EQ(ErrorOf([&] { folder.Remove("b"); }),
              "Cannot remove file \"" + (dir / "b") + "\". No such file or directory");
    EXPECT_FALSE(folder.Exists("b"));
}

// Every name operation stays in the folder that was opened, whatever is put
// under its path meanwhile.
TEST(FolderTest, AFolderMovedAwayIsStillTheOneWorkedIn) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0700), 0);
    WriteAll(dir / "f/x", "mine");
    Folder folder = Folder::Open(dir / "f");
    EXPECT_TRUE(folder.StillAtItsPath());
    // After the rename and the new folder at the old path, Remove below still deletes moved/x and
    // leaves the new f/x alone.
    ASSERT_EQ(rename((dir / "f").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "f").c_str(), 0700), 0);
    WriteAll(dir / "f/x", "other");
    EXPECT_FALSE(folder.StillAtItsPath());
    folder.Remove("x");
    EXPECT_FALSE(FileExists(dir / "moved/x"));
    EXPECT_EQ(ReadAll(dir / "f/x"), "other");
}

TEST(FileTest, LinksAreSeenAsLinks) {
    TempDir dir;
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    // FileExists and StatusOf look at the link itself, so a dangling link still counts as
    // existing.
    EXPECT_TRUE(FileExists(dir / "dangling"));
    EXPECT_EQ(StatusOf(dir / "dangling")->kind, FileKind::Link);
    WriteAll(dir / "plain", "");
    EXPECT_EQ(StatusOf(dir / "plain")->kind, FileKind::Regular);
}

TEST(FolderTest, AnUnnamedFileIsSeenOnlyOnceLinkedAndNeverOverAnotherFile) {
    TempDir dir;
    WriteAll(dir / "taken", "mine");
    Folder folder = Folder::Open(dir.path());
    {
        // CreateUnnamed returns nullopt where the file system has no unnamed files; an unnamed
        // file dropped without Publish leaves no name behind.
        std::optional<File> dropped = folder.CreateUnnamed();
        if (!dropped) GTEST_SKIP() << "no unnamed files on this file system";
        dropped->Write("gone", 4);
    }
    std::optional<File> file = folder.CreateUnnamed();
    ASSERT_TRUE(file);
    file->Write("new", 3);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken"});
    // Publish never replaces an existing name; it returns false and the unnamed file can still be
    // published under another name.
    EXPECT_FALSE(folder.Publish(*file, "taken"));
    EXPECT_EQ(ReadAll(dir / "taken"), "mine");
    EXPECT_TRUE(folder.Publish(*file, "new"));
    EXPECT_EQ(ReadAll(dir / "new"), "new");
    EXPECT_EQ(test::ModeOf(dir / "new"), 0600u);
    EXPECT_EQ(ErrorOf([&] { Folder::Open(dir / "none"); }),
              "Cannot open folder \"" + (dir / "none") + "\". No such file or directory");
}

TEST(FileTest, ASectionReadsOnlyItsPartOfTheFile) {
    TempDir dir;
    WriteAll(dir / "f", "0123456789");
    File file = File::Open(dir / "f", File::Access::Read, FileShare::Read);
    // The section covers the file's first six bytes and keeps its own position, so reads stop at
    // byte 6 and Seek(3) leaves three bytes.
    FileSection section(file, 6);
    char buffer[16] = {};
    EXPECT_EQ(section.Size(), 6u);
    EXPECT_EQ(section.Read(buffer, 4), 4u);
    EXPECT_EQ(section.Read(buffer + 4, 8), 2u);
    EXPECT_EQ(std::string(buffer), "012345");
    section.Seek(3);
    EXPECT_EQ(section.Read(buffer, 8), 3u);
    EXPECT_EQ(file.Read(buffer, 2), 2u);  // the file's own position did not move
    EXPECT_EQ(std::string(buffer, 2), "01");
}

TEST(FileTest, OwnerAndModeAreCarriedOver) {
    TempDir dir;
    File file = File::CreateNew(dir / "f", FileShare::None);
    file.CopyOwnership(FileOwnership{getuid(), getgid(), 0640});
    EXPECT_EQ(test::ModeOf(dir / "f"), 0640u);

    // A group the user is not in (root's) can be given by root alone; an
    // ordinary user's file stays in its own group, whose members then get
    // no more than everybody else had.
    File other = File::CreateNew(dir / "g", FileShare::None);
    other.CopyOwnership(FileOwnership{getuid(), 0, 0664});
    const bool mayGive = geteuid() == 0 || group_member(0) != 0;
    // For an ordinary user the group write bit is dropped, so 0664 becomes 0644.
    EXPECT_EQ(StatusOf(dir / "g")->ownership.group, mayGive ? 0u : getegid());
    EXPECT_EQ(test::ModeOf(dir / "g"), mayGive ? 0664u : 0644u);
}

}  // namespace
}  // namespace tarnlok
