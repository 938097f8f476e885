#include "engine/container.h"

#include "crypto/hex.h"
#include "crypto/md5.h"
#include "engine/transform.h"
#include "platform/file.h"
#include "recording.h"
#include "support/digest.h"
#include "support/files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

using test::Md5Text;
using test::ReadAll;
using test::RecordingObserver;
using test::TempDir;
using test::WriteAll;

// Sets or clears the immutable attribute; false where the file system or the
// user's rights do not allow it.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

class ContainerTest : public ::testing::Test {
protected:
    ProcessOutcome Process(bool encrypt, const std::string& password, const std::string& path,
                           const EngineSettings& settings = {}) {
        return ProcessFile(encrypt, password, path, path + ".tmp", observer, log, digester, settings);
    }
    // Encrypts `name` with `contents`; returns the encrypted file's path.
    std::string MakeEncrypted(const std::string& name, const std::string& contents,
                              const std::string& password = "secret") {
        WriteAll(dir / name, contents);
        EXPECT_EQ(Process(true, password, dir / name), pfDone);
        return dir / (name + ".tlk");
    }

    TempDir dir;
    RecordingObserver observer;
    VectorResultLog log;
    Md5FileDigester digester;
};

TEST_F(ContainerTest, EncryptedFilesHaveTheContainerLayout) {
    for (size_t n : {0, 7, 8, 9, 10, 1000}) {
        const std::string plain = test::RandomBytes(n, static_cast<uint32_t>(n));
        const std::string name = "f" + std::to_string(n);
        const std::string encrypted = ReadAll(MakeEncrypted(name, plain));
        ASSERT_EQ(encrypted.size(), n / 8 * 8 + 64) << n;
        EXPECT_EQ(encrypted.substr(encrypted.size() - 48, 16), kMarker);
        EXPECT_EQ(encrypted.substr(encrypted.size() - 32), Md5Text(plain));
        EXPECT_TRUE(HasSignature(dir / (name + ".tlk")));
    }
    EXPECT_EQ(ReadAll(dir / "f0.tlk").substr(32), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(ContainerTest, EncryptAndDecryptRenameAndLog) {
    const std::string plain = test::RandomBytes(5000);
    std::vector<std::string> namesWhileWorking;
    observer.onPump = [&] { namesWhileWorking = dir.Names(); };
    const std::string encrypted = MakeEncrypted("a.txt", plain);
    EXPECT_EQ(namesWhileWorking, (std::vector<std::string>{"a.txt", "a.txt.tmp"}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt.tlk"});
    EXPECT_EQ(Process(false, "secret", encrypted), pfDone);
    EXPECT_EQ(namesWhileWorking, (std::vector<std::string>{"a.txt.tlk", "a.txt.tlk.tmp", "a.txt.tlk.ttt"}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadAll(dir / "a.txt"), plain);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.txt encrypted.", "a.txt.tlk decrypted."}));
}

TEST_F(ContainerTest, AnUpperCaseExtensionKeepsItsName) {
    const std::string plain = "quarterly figures";
    const std::string encrypted = ReadAll(MakeEncrypted("report", plain));
    WriteAll(dir / "report.TLK", encrypted);
    std::filesystem::remove(dir / "report.tlk");
    EXPECT_EQ(Process(false, "secret", dir / "report.TLK"), pfDone);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.TLK"});
    EXPECT_EQ(ReadAll(dir / "report.TLK"), plain);
    EXPECT_EQ(log.lines.back(), "report.TLK decrypted.");
}

TEST_F(ContainerTest, WrongPasswordsAndAlteredDigestsLeaveTheFileAlone) {
    const std::string path = MakeEncrypted("a", test::RandomBytes(3000));
    const std::string before = ReadAll(path);
    EXPECT_EQ(Process(false, "Secret", path), pfWrongPassword);
    EXPECT_EQ(ReadAll(path), before);

    // One digest letter in lower case: the texts are compared with case.
    std::string altered = before;
    const size_t letter = altered.find_first_of("ABCDEF", altered.size() - 32);
    ASSERT_NE(letter, std::string::npos);
    altered[letter] = static_cast<char>(altered[letter] + ('a' - 'A'));
    WriteAll(path, altered);
    EXPECT_EQ(Process(false, "secret", path), pfWrongPassword);
    EXPECT_EQ(ReadAll(path), altered);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});
    EXPECT_EQ(log.lines.size(), 1u);  // only the encryption
}

TEST_F(ContainerTest, AnEmptyPasswordStandsForTheConfiguredPassPhrase) {
    const std::string plain = "abc";
    EXPECT_EQ(Process(false, "palmyre", MakeEncrypted("a", plain, "")), pfDone);
    EXPECT_EQ(Process(false, "", MakeEncrypted("b", plain, "palmyre")), pfDone);
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(ReadAll(dir / "b"), plain);

    EngineSettings other;
    other.emptyPasswordPassPhrase = "otherphrase";
    WriteAll(dir / "c", plain);
    EXPECT_EQ(Process(true, "", dir / "c", other), pfDone);
    EXPECT_EQ(Process(false, "", dir / "c.tlk"), pfWrongPassword);
    EXPECT_EQ(Process(false, "otherphrase", dir / "c.tlk"), pfDone);
}

TEST_F(ContainerTest, SignatureNeedsMoreThanTheTrailer) {
    const std::string trailer = std::string(kMarker) + std::string(32, 'A');
    struct Case {
        std::string contents;
        bool signed_;
    };
    const Case cases[] = {
        {"", false},
        {trailer, false},                        // 48 bytes: never signed
        {"x" + trailer, true},                   // 49 bytes
        {std::string(15, 'x') + trailer, true},  // 63 bytes
        {std::string(100, 'x'), false},
        {"x" + std::string("Tarnlok10$151274") + std::string(32, 'A'), false},  // case matters
    };
    for (const Case& c : cases) {
        WriteAll(dir / "f", c.contents);
        EXPECT_EQ(HasSignature(dir / "f"), c.signed_) << c.contents.size();
    }
    WriteAll(dir / "f", "x" + trailer);
    try {
        Process(false, "secret", dir / "f");
        FAIL() << "no error";
    } catch (const ECipherException& e) {
        EXPECT_STREQ(e.what(), "Invalid file format");
    }
    EXPECT_EQ(ReadAll(dir / "f"), "x" + trailer);
}

TEST_F(ContainerTest, AMissingFileIsDoneWithoutEffect) {
    EXPECT_EQ(Process(true, "secret", dir / "gone"), pfDone);
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ContainerTest, ATakenTargetNameKeepsTheContentsUnderTheOldName) {
    WriteAll(dir / "a.tlk", "someone else's");
    WriteAll(dir / "a", "plain");
    EXPECT_EQ(Process(true, "secret", dir / "a"), pfDone);
    EXPECT_EQ(ReadAll(dir / "a.tlk"), "someone else's");
    EXPECT_TRUE(HasSignature(dir / "a"));
    EXPECT_EQ(log.lines, std::vector<std::string>{"a encrypted."});
}

// Files that already bear a working name belong to the user.
TEST_F(ContainerTest, ExistingWorkingNamesAreNeverTouched) {
    const std::string plain = test::RandomBytes(2000);
    WriteAll(dir / "a.tmp", "mine 1");
    WriteAll(dir / "a.1.tmp", "mine 2");
    WriteAll(dir / "a.tlk.tmp", "mine 3");
    WriteAll(dir / "a.tlk.ttt", "mine 4");
    const std::string encrypted = MakeEncrypted("a", plain);
    EXPECT_EQ(Process(false, "secret", encrypted), pfDone);
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "a.1.tmp", "a.tlk.tmp", "a.tlk.ttt", "a.tmp"}));
    EXPECT_EQ(ReadAll(dir / "a.tmp"), "mine 1");
    EXPECT_EQ(ReadAll(dir / "a.1.tmp"), "mine 2");
    EXPECT_EQ(ReadAll(dir / "a.tlk.tmp"), "mine 3");
    EXPECT_EQ(ReadAll(dir / "a.tlk.ttt"), "mine 4");
    EXPECT_EQ(FreeWorkingName(dir / "a.tmp"), dir / "a.2.tmp");
    EXPECT_EQ(FreeWorkingName(dir / "b.tmp"), dir / "b.tmp");
}

TEST_F(ContainerTest, WrittenFilesKeepTheOriginalsPermissionsAndAreNeverWider) {
    const std::string plain = test::RandomBytes(4000);
    WriteAll(dir / "a", plain);
    ASSERT_EQ(chmod((dir / "a").c_str(), 0640), 0);
    std::vector<mode_t> whileWritten;
    observer.onPump = [&] {
        for (const auto& name : dir.Names()) {
            if (name.find(".tmp") != std::string::npos) whileWritten.push_back(test::ModeOf(dir / name));
        }
    };
    EXPECT_EQ(Process(true, "secret", dir / "a"), pfDone);
    EXPECT_EQ(test::ModeOf(dir / "a.tlk"), 0640u);
    ASSERT_EQ(chmod((dir / "a.tlk").c_str(), 0604), 0);
    EXPECT_EQ(Process(false, "secret", dir / "a.tlk"), pfDone);
    EXPECT_EQ(test::ModeOf(dir / "a"), 0604u);
    ASSERT_FALSE(whileWritten.empty());
    for (mode_t mode : whileWritten) EXPECT_EQ(mode & 077, 0u);
}

TEST_F(ContainerTest, AFileThatCannotBeReplacedKeepsItsWorkingFile) {
    const std::string plain = test::RandomBytes(100);
    WriteAll(dir / "a", plain);
    if (!SetImmutable(dir / "a", true)) GTEST_SKIP() << "no immutable attribute here";
    const ProcessOutcome outcome = Process(true, "secret", dir / "a");
    SetImmutable(dir / "a", false);
    EXPECT_EQ(outcome, pfError);
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "a.tmp"}));
    EXPECT_TRUE(HasSignature(dir / "a.tmp"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ContainerTest, ALinkIsRefusedAndItsTargetStaysAsItWas) {
    WriteAll(dir / "target", "plain");
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    EXPECT_EQ(Process(true, "secret", dir / "link"), pfError);
    EXPECT_EQ(ReadAll(dir / "target"), "plain");
    EXPECT_TRUE(IsSymbolicLink(dir / "link"));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link", "target"}));
}

// A full disk, played by a file size limit: an error, never a wrong password,
// and the file keeps its contents.
class FullDiskTest : public ContainerTest {
protected:
    void SetUp() override {
        previous_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    void LimitFileSize(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    std::string ErrorOf(bool encrypt, const std::string& path) {
        try {
            return "outcome " + std::to_string(Process(encrypt, "secret", path));
        } catch (const FileError& e) {
            return e.what();
        }
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

TEST_F(FullDiskTest, EncryptingReportsAWriteError) {
    const std::string plain = test::RandomBytes(64 * 1024);
    WriteAll(dir / "a", plain);
    LimitFileSize(32 * 1024);
    EXPECT_EQ(ErrorOf(true, dir / "a"), "Stream write error");
    EXPECT_EQ(ReadAll(dir / "a"), plain);
}

TEST_F(FullDiskTest, DecryptingReportsAWriteErrorAndNotAWrongPassword) {
    const std::string path = MakeEncrypted("a", test::RandomBytes(64 * 1024));
    const std::string before = ReadAll(path);
    LimitFileSize(60 * 1024);  // the working copy cannot be made in full
    EXPECT_EQ(ErrorOf(false, path), "Stream write error");
    EXPECT_EQ(ReadAll(path), before);
}

TEST(Md5FileDigesterTest, AFailedReadRaisesAndKeepsThePreviousDigest) {
    TempDir dir;
    WriteAll(dir / "f", "");
    Md5FileDigester digester;
    digester.DigestFile(dir / "f");
    uint8_t digest[16];
    digester.GetDigest(digest);
    EXPECT_EQ(BytesToHex(digest, 16), "D41D8CD98F00B204E9800998ECF8427E");
    try {
        digester.DigestFile(dir.path());  // a folder opens, but cannot be read
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    digester.GetDigest(digest);
    EXPECT_EQ(BytesToHex(digest, 16), "D41D8CD98F00B204E9800998ECF8427E");
}

}  // namespace
}  // namespace tarnlok
