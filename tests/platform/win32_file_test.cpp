// The Windows file layer keeps the promises of platform/file.h and
// folder.h: renames that never replace, sharing modes and locks between
// opens, names as UTF-16 in any case and at any length, the names Windows
// keeps for itself, other writers, links and free space.
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/win32/text.h"
#include "tests/support/files.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace tarnlok {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// Runs f and returns the FileFault of a FileError it throws, or nullopt when f returns normally;
// any other exception passes on to the test.
std::optional<FileFault> FaultOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e.Fault();
    }
    return std::nullopt;
}

// A handle of another program's kind, opened through Win32 directly.
struct ForeignOpen {
    // Opens an existing file with the given Win32 access and sharing flags and no security
    // attributes; a refused open leaves handle as INVALID_HANDLE_VALUE, which a test can check and
    // then read GetLastError for.
    ForeignOpen(const std::string& path, DWORD access, DWORD share)
        : handle(CreateFileW(win32::Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    // Only a handle that opened is closed, so a refused open needs no care from the caller.
    ~ForeignOpen() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    HANDLE handle;
};

TEST(Win32FolderTest, RenamesNeverReplaceAndReplaceSwapsInOneStep) {
    TempDir dir;
    WriteAll(dir / "a", "a");
    WriteAll(dir / "b", "b");
    Folder folder = Folder::Open(dir.path());
    // Move returns false rather than replace the existing "b", and both files keep their contents.
    EXPECT_FALSE(folder.Move("a", "b"));
    EXPECT_FALSE(folder.Move("a", "B"));  // the same name in another case
    EXPECT_EQ(ReadAll(dir / "a"), "a");
    EXPECT_EQ(ReadAll(dir / "b"), "b");
    // "c" is free, so this move succeeds and the folder holds "b" and "c".
    EXPECT_TRUE(folder.Move("a", "c"));
    EXPECT_FALSE(folder.Exchange("b", "c"));  // Windows has no such step
    // Replace puts the file named "c" under the name "b", so afterwards only "b" is left and it
    // holds "a".
    folder.Replace("c", "b");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"b"});
    EXPECT_EQ(ReadAll(dir / "b"), "a");
    EXPECT_FALSE(folder.CreateUnnamed().has_value());
}

TEST(Win32FolderTest, NamesDifferingInCaseAreOneNameAsStored) {
    TempDir dir;
    WriteAll(dir / "Report.TXT", "x");
    Folder folder = Folder::Open(dir.path());
    EXPECT_TRUE(folder.Exists("report.txt"));
    // For an existing entry NameAsStored gives the case as on disk; a name with no entry comes
    // back as asked.
    EXPECT_EQ(folder.NameAsStored("REPORT.txt"), "Report.TXT");
    EXPECT_EQ(folder.NameAsStored("other"), "other");
    // CreateNew refuses a name that differs from an existing one only in case, with
    // FileFault::Taken.
    EXPECT_EQ(FaultOf([&] { folder.CreateNew("report.txt", FileShare::None); }), FileFault::Taken);
}

// UTF-8 names, also with characters beyond 16 bits, in folders beyond the
// 260 characters of the old path limit; a lone surrogate, which Windows
// names may hold (and wine cannot store), survives the way to UTF-8 and
// back.
TEST(Win32FolderTest, AnyNameAtAnyDepthGoesBothWays) {
    TempDir dir;
    std::string deep = dir.path();
    // Each pass adds a 60-character folder of one letter ('a', then 'b', ...) until the path
    // reaches 400 bytes; the "\\?\" prefix lets CreateDirectoryW make folders past the old limit.
    for (int i = 0; deep.size() < 400; ++i) {
        deep = JoinPath(deep, std::string(60, static_cast<char>('a' + i)));
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + win32::Wide(deep)).c_str(), nullptr)) << deep;
    }
    // 0xD800 is a high surrogate with no low surrogate after it, so this string is not valid
    // UTF-16; Narrow then Wide must give it back unchanged.
    const std::wstring loneSurrogate = {L'x', static_cast<wchar_t>(0xD800), L'y'};
    EXPECT_EQ(win32::Wide(win32::Narrow(loneSurrogate)), loneSurrogate);
    {
        // The name mixes two-, three- and four-byte UTF-8; the four-byte character lies beyond 16
        // bits and takes a surrogate pair in UTF-16.
        const std::string name = "Grüße ñ € 日本 \xF0\x9F\x94\x91.txt";
        Folder folder = Folder::Open(deep);
        File file = folder.CreateNew(name, FileShare::None);
        file.Write("data", 4);
        file.Close();
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
        ASSERT_TRUE(folder.Status(name).has_value());
        EXPECT_EQ(folder.Status(name)->size, 4u);
        EXPECT_TRUE(folder.Move(name, "moved"));
        // Opening by the full deep path checks File::Open at this length, not only Folder.
        EXPECT_EQ(File::Open(JoinPath(deep, "moved"), File::Access::Read, FileShare::Read).Size(), 4u);
        folder.Remove("moved");
        EXPECT_TRUE(folder.Names().empty());
    }
}

// One row: the sharing mode of the open already held, the mode a second open asks for, and whether
// that second open must succeed.
struct ShareCase {
    FileShare held;
    FileShare wanted;
    bool opens;
};

class Win32ShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(Win32ShareTest, OpensFollowTheSharingMode) {
    TempDir dir;
    WriteAll(dir / "f", "data");
    File held = File::Open(dir / "f", File::Access::Read, GetParam().held);
    const auto fault = FaultOf([&] { File::Open(dir / "f", File::Access::Read, GetParam().wanted); });
    // A refused second open must fail with Busy, not with any other fault.
    EXPECT_EQ(fault, GetParam().opens ? std::nullopt : std::optional(FileFault::Busy));
}

// Holding None refuses every second open; holding Read lets another reader in, but refuses one
// that asks None while the first is open.
INSTANTIATE_TEST_SUITE_P(Modes, Win32ShareTest,
                         ::testing::Values(ShareCase{FileShare::None, FileShare::Read, false},
                                           ShareCase{FileShare::None, FileShare::ReadWrite, false},
                                           ShareCase{FileShare::Read, FileShare::Read, true},
                                           ShareCase{FileShare::Read, FileShare::None, false}));

TEST(Win32FileTest, LocksAreTakenBetweenOpensWithoutKeepingReadersOff) {
    TempDir dir;
    WriteAll(dir / "f", "data");
    File first = File::Open(dir / "f", File::Access::Read, FileShare::ReadWrite);
    File second = File::Open(dir / "f", File::Access::Read, FileShare::ReadWrite);
    // An exclusive lock on first makes second's shared lock fail while first holds it.
    ASSERT_TRUE(first.TryLock(FileShare::None));
    EXPECT_FALSE(second.TryLock(FileShare::Read));
    char buffer[4];
    EXPECT_EQ(second.Read(buffer, 4), 4u);  // the lock lies beyond the contents
    // Closing first lets its lock go, so second's shared lock then succeeds.
    first.Close();
    EXPECT_TRUE(second.TryLock(FileShare::Read));
}

TEST(Win32FileTest, OtherWritersAndHoldersAreToldAndNewOnesKeptOff) {
    TempDir dir;
    WriteAll(dir / "f", "data");
    {
        // A foreign writer that shares read, write and delete; the open still succeeds and
        // OtherWriters reports Present.
        ForeignOpen writer(dir / "f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        File file = File::Open(dir / "f", File::Access::Read, FileShare::ReadWrite);
        EXPECT_EQ(file.OtherWriters(), File::Writers::Present);
    }
    {
        // A foreign reader that shares read and write but not delete; OtherWriters reports it as
        // Holder.
        ForeignOpen holder(dir / "f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        File file = File::Open(dir / "f", File::Access::Read, FileShare::ReadWrite);
        EXPECT_EQ(file.OtherWriters(), File::Writers::Holder);
    }
    File file = File::Open(dir / "f", File::Access::Read, FileShare::ReadWrite);
    EXPECT_EQ(file.OtherWriters(), File::Writers::None);
    // With the file held by File::Open, a new writer is refused with a sharing violation although
    // it shares all three modes.
    ForeignOpen late(dir / "f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_EQ(late.handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(Win32FileTest, LinksFreeSpaceAndRandomness) {
    TempDir dir;
    WriteAll(dir / "f", "data");
    Folder folder = Folder::Open(dir.path());
    // links counts names of one file: 1, then 2 once the hard link "g" exists, and both names
    // report the same id.
    EXPECT_EQ(folder.Status("f")->links, 1u);
    ASSERT_TRUE(CreateHardLinkW(win32::Wide(dir / "g").c_str(), win32::Wide(dir / "f").c_str(), nullptr));
    EXPECT_EQ(folder.Status("f")->links, 2u);
    EXPECT_EQ(folder.Status("f")->id, folder.Status("g")->id);
    // value_or(0) makes an unknown free space fail the check.
    EXPECT_GT(folder.FreeSpace().value_or(0), 0u);

    uint8_t a[32] = {};
    uint8_t b[32] = {};
    ASSERT_TRUE(SystemRandomBytes(a, sizeof a));
    ASSERT_TRUE(SystemRandomBytes(b, sizeof b));
    // Two 32-byte draws from a working source are practically never equal.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST(Win32NameTest, NamesWindowsReadsAsSomethingElseAreRefused) {
    // Refused: device names alone or with extensions (also "PRN .txt" and "CONIN$"), names ending
    // in a dot or space, and characters such as ':', '?', '*', '|', '"', '<', '>' and tab.
    for (const char* name : {"CON", "con.txt", "Nul", "aux.tar.gz", "COM1", "lpt9.doc", "PRN .txt", "CONIN$", "notes.",
                             "notes ", "a:b", "a?b", "a*b", "a|b", "a\"b", "a<b>", "tab\tname"}) {
        EXPECT_NE(NameProblem(name), "") << name;
    }
    // Accepted: names that only begin like a device name, COM10, and dots inside a name or at its
    // start.
    for (const char* name : {"CONSOLE", "con_1.txt", "COM10", "notes.txt", ".hidden", "a.b.c", "Grüße", "x..y"}) {
        EXPECT_EQ(NameProblem(name), "") << name;
    }
    EXPECT_EQ(NameProblem("CON.txt"), "Windows keeps it for a device");
    EXPECT_EQ(NameProblem("x."), "it ends in a dot or a space, which Windows programs cannot open");
}

TEST(Win32NameTest, PathsKeepNamesTheSystemWouldReadOtherwise) {
    TempDir dir;
    // AbsolutePath folds "." and ".." itself and keeps "CON.txt" and a trailing dot exactly as
    // written.
    EXPECT_EQ(AbsolutePath(dir / "sub/../CON.txt"), JoinPath(dir.path(), "CON.txt"));
    EXPECT_EQ(AbsolutePath(dir / "notes."), JoinPath(dir.path(), "notes."));
    EXPECT_EQ(AbsolutePath(dir / "a/./b/.."), JoinPath(dir.path(), "a"));
    // The two characters from the 16-bit range count one each and the four-byte one counts two: 1
    // + 1 + 2 = 4.
    EXPECT_EQ(NameLength("日本\xF0\x9F\x94\x91"), 4u);  // units of UTF-16
}

}  // namespace
}  // namespace tarnlok
