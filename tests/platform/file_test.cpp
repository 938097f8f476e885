#include "platform/file.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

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

TEST(FileTest, ReadsWritesSeeksAndResizes) {
    TempDir dir;
    File file = File::CreateNew(dir / "f", FileShare::None, 0600);
    EXPECT_EQ(test::ModeOf(dir / "f"), 0600u);
    file.Write("hello world", 11);
    EXPECT_EQ(file.Size(), 11u);
    file.SetSize(5);
    file.SeekToEnd();
    file.Write("!", 1);
    file.Seek(0);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);  // fewer only at the end
    EXPECT_EQ(std::string(buffer, 6), "hello!");
    file.Seek(4);
    EXPECT_EQ(ErrorOf([&] { file.ReadExact(buffer, 3); }), "Stream read error");
    file.Sync();
}

TEST(FileTest, FailedWritesAndReadsThrow) {
    File full = File::Open("/dev/full", File::Access::ReadWrite, FileShare::ReadWrite);
    EXPECT_EQ(ErrorOf([&] { full.Write("x", 1); }), "Stream write error");
    TempDir dir;
    File folder = File::Open(dir.path(), File::Access::Read, FileShare::ReadWrite);
    char c;
    EXPECT_EQ(ErrorOf([&] { folder.Read(&c, 1); }), "Stream read error");
}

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
    return "?";
}

std::string ShareName(const ShareCase& c) { return std::string(ShareText(c.held)) + "Then" + ShareText(c.wanted); }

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
        EXPECT_EQ(error, "Cannot open file \"" + (dir / "f") + "\". Resource temporarily unavailable");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FileShareTest,
                         ::testing::Values(ShareCase{FileShare::None, FileShare::Read, false},
                                           ShareCase{FileShare::None, FileShare::ReadWrite, true},
                                           ShareCase{FileShare::Read, FileShare::Read, true},
                                           ShareCase{FileShare::Read, FileShare::None, false},
                                           ShareCase{FileShare::ReadWrite, FileShare::None, true}),
                         [](const auto& info) { return ShareName(info.param); });

TEST(FileTest, RenameNoReplaceNeverOverwrites) {
    TempDir dir;
    WriteAll(dir / "a", "a");
    WriteAll(dir / "b", "b");
    EXPECT_FALSE(RenameNoReplace(dir / "a", dir / "b"));
    EXPECT_EQ(ReadAll(dir / "a"), "a");
    EXPECT_EQ(ReadAll(dir / "b"), "b");
    EXPECT_TRUE(RenameNoReplace(dir / "a", dir / "c"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(RenameReplacing(dir / "c", dir / "b"));
    EXPECT_EQ(ReadAll(dir / "b"), "a");
    EXPECT_TRUE(DeleteFile(dir / "b"));
    EXPECT_FALSE(DeleteFile(dir / "b"));
    EXPECT_FALSE(FileExists(dir / "b"));
}

TEST(FileTest, LinksAreSeenAsLinks) {
    TempDir dir;
    ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
    EXPECT_TRUE(FileExists(dir / "dangling"));
    EXPECT_TRUE(IsSymbolicLink(dir / "dangling"));
    WriteAll(dir / "plain", "");
    EXPECT_FALSE(IsSymbolicLink(dir / "plain"));
}

TEST(FileTest, CopyMakesANewFileWithTheSameBytes) {
    TempDir dir;
    const std::string contents = test::RandomBytes(3 * 1024 * 1024 + 5);
    WriteAll(dir / "src", contents);
    CopyFileToNew(dir / "src", dir / "copy", 0600);
    EXPECT_EQ(ReadAll(dir / "copy"), contents);
    EXPECT_EQ(test::ModeOf(dir / "copy") & 0777, 0600u);

    WriteAll(dir / "taken", "mine");
    EXPECT_EQ(ErrorOf([&] { CopyFileToNew(dir / "src", dir / "taken"); }),
              "Cannot create file \"" + (dir / "taken") + "\". File exists");
    EXPECT_EQ(ReadAll(dir / "taken"), "mine");
    EXPECT_EQ(ErrorOf([&] { CopyFileToNew(dir / "none", dir / "new"); }),
              "Cannot open file \"" + (dir / "none") + "\". No such file or directory");
    EXPECT_FALSE(FileExists(dir / "new"));
}

TEST(FileTest, AnUnnamedFileIsSeenOnlyOnceLinkedAndNeverOverAnotherFile) {
    TempDir dir;
    WriteAll(dir / "taken", "mine");
    {
        std::optional<File> dropped = File::CreateUnnamed(dir.path(), dir / "x.tmp");
        if (!dropped) GTEST_SKIP() << "no unnamed files on this file system";
        dropped->Write("gone", 4);
    }
    std::optional<File> file = File::CreateUnnamed(dir.path(), dir / "x.tmp");
    ASSERT_TRUE(file);
    file->Write("new", 3);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken"});
    EXPECT_FALSE(file->LinkAs(dir / "taken"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadAll(dir / "taken"), "mine");
    EXPECT_TRUE(file->LinkAs(dir / "new"));
    EXPECT_EQ(ReadAll(dir / "new"), "new");
    EXPECT_EQ(test::ModeOf(dir / "new"), 0600u);
    EXPECT_EQ(ErrorOf([&] { File::CreateUnnamed(dir / "none", dir / "none/x.tmp"); }),
              "Cannot create file \"" + (dir / "none/x.tmp") + "\". No such file or directory");
}

TEST(FileTest, ASectionReadsOnlyItsPartOfTheFile) {
    TempDir dir;
    WriteAll(dir / "f", "0123456789");
    File file = File::Open(dir / "f", File::Access::Read, FileShare::Read);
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
    File file = File::CreateNew(dir / "f", FileShare::None, 0600);
    file.SetOwnerAndMode(getuid(), getgid(), 0100640);
    EXPECT_EQ(test::ModeOf(dir / "f"), 0640u);
}

}  // namespace
}  // namespace tarnlok
