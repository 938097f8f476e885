#include "engine/container.h"

#include "crypto/hex.h"
#include "crypto/keyderive.h"
#include "crypto/md5.h"
#include "crypto/tripledes.h"
#include "crypto/wipe.h"
#include "engine/batch.h"
#include "engine/transform.h"
#include "platform/file.h"
#include "tests/support/digest.h"
#include "tests/support/engine_doubles.h"
#include "tests/support/files.h"
#include "tests/support/memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

namespace tarnlok {
namespace {

using test::Md5Text;
using test::ReadAll;
using test::RecordingObserver;
using test::SetImmutable;
using test::TempDir;
using test::WriteAll;

// The message of the refusal that processing `path` ends in, or what
// happened instead.
template <typename F>
std::string RefusalOf(F&& process) {
    try {
        return "outcome " + std::to_string(process());
    } catch (const EFileRefused& e) {
        return e.what();
    }
}

class ContainerTest : public ::testing::Test {
protected:
    ProcessOutcome Process(bool encrypt, const std::string& password, const std::string& path) {
        return Process(encrypt, password, path, settings);
    }
    ProcessOutcome Process(bool encrypt, const std::string& password, const std::string& path,
                           const EngineSettings& with) {
        return ProcessFile(encrypt, password, path, observer, log, digester, with);
    }
    std::string Refusal(bool encrypt, const std::string& path) {
        return RefusalOf([&] { return Process(encrypt, "secret", path); });
    }
    ProcessOutcome Check(const std::string& password, const std::string& path) {
        return CheckFile(password, path, observer, log, digester, settings);
    }
    ProcessOutcome Rekey(const std::string& oldPassword, const std::string& newPassword, const std::string& path) {
        return RekeyFile(oldPassword, newPassword, path, observer, log, digester, settings);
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
    EngineSettings settings;
};

// Run once with working files that have no name until they are complete, and
// once with the named ones that file systems without those get.
class WorkingFileKindTest : public ContainerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { settings.unnamedWorkingFiles = GetParam(); }
    bool Unnamed() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Kinds, WorkingFileKindTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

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

TEST_P(WorkingFileKindTest, EncryptAndDecryptRenameAndLog) {
    const std::string plain = test::RandomBytes(5000);
    std::vector<std::string> namesWhileWorking;
    observer.onPump = [&] { namesWhileWorking = dir.Names(); };
    const std::string encrypted = MakeEncrypted("a.txt", plain);
    using Names = std::vector<std::string>;
    EXPECT_EQ(namesWhileWorking, (Unnamed() ? Names{"a.txt"} : Names{".a.txt.tlk.tarnlok-new", "a.txt"}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt.tlk"});
    EXPECT_EQ(Process(false, "secret", encrypted), pfDone);
    // Decrypting reads the container in place: no copy of it.
    EXPECT_EQ(namesWhileWorking, (Unnamed() ? Names{"a.txt.tlk"} : Names{".a.txt.tarnlok-new", "a.txt.tlk"}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadAll(dir / "a.txt"), plain);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.txt encrypted.", "a.txt.tlk decrypted."}));
}

TEST_P(WorkingFileKindTest, AnUpperCaseExtensionKeepsItsName) {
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

    // One digest letter in lower case (the texts are compared with case), or
    // the very last character another digit.
    std::string lowered = before;
    const size_t letter = lowered.find_first_of("ABCDEF", lowered.size() - 32);
    ASSERT_NE(letter, std::string::npos);
    lowered[letter] = static_cast<char>(lowered[letter] + ('a' - 'A'));
    std::string lastChanged = before;
    lastChanged.back() = lastChanged.back() == '0' ? '1' : '0';
    for (const std::string& altered : {lowered, lastChanged}) {
        WriteAll(path, altered);
        EXPECT_EQ(Process(false, "secret", path), pfWrongPassword);
        EXPECT_EQ(ReadAll(path), altered);
    }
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
        {"x" + std::string("tarnlok10$151275") + std::string(32, 'A'), false},  // to the last byte
    };
    for (const Case& c : cases) {
        WriteAll(dir / "f", c.contents);
        EXPECT_EQ(HasSignature(dir / "f"), c.signed_) << c.contents.size();
    }
    // Signed but too short for a cipher section: damaged, and named.
    WriteAll(dir / "f", "x" + trailer);
    EXPECT_EQ(Refusal(false, dir / "f"),
              "File \"" + (dir / "f") + "\" was not decrypted, because it is damaged: Invalid file format.");
    EXPECT_EQ(ReadAll(dir / "f"), "x" + trailer);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"f"});
}

TEST_F(ContainerTest, AMissingFileIsDoneWithoutEffect) {
    EXPECT_EQ(Process(true, "secret", dir / "gone"), pfGone);
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_TRUE(log.lines.empty());
}

// The name the new contents would get is taken: the file is refused before
// anything is written, and both files stay as they were.
TEST_P(WorkingFileKindTest, ATakenFinalNameRefusesTheFile) {
    const std::string plain = test::RandomBytes(3000);
    const std::string encrypted = ReadAll(MakeEncrypted("a", plain));
    struct Case {
        bool encrypt;
        std::string path, taken, verb;
    };
    for (const Case& c : {Case{true, dir / "b", dir / "b.tlk", "encrypted"},
                          Case{false, dir / "b.tlk", dir / "b", "decrypted"}}) {
        SCOPED_TRACE(c.verb);
        WriteAll(c.path, c.encrypt ? plain : encrypted);
        WriteAll(c.taken, "someone else's");
        std::vector<std::string> names;
        observer.onPump = [&] { names = dir.Names(); };
        EXPECT_EQ(Refusal(c.encrypt, c.path), "File \"" + c.path + "\" was not " + c.verb + ", because \"" + c.taken +
                                                  "\" already exists. Rename or move one of the two and try again.");
        EXPECT_TRUE(names.empty());  // refused before the transform started
        EXPECT_EQ(ReadAll(c.path), c.encrypt ? plain : encrypted);
        EXPECT_EQ(ReadAll(c.taken), "someone else's");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "b", "b.tlk"}));
        unlink(c.path.c_str());
        unlink(c.taken.c_str());
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"a encrypted."});
}

// A name that is taken only while the file is worked on: the new contents
// are not put under it, and nothing is left.
TEST_P(WorkingFileKindTest, ANameTakenMeanwhileRefusesTheFile) {
    const std::string plain = test::RandomBytes(3000);
    WriteAll(dir / "a", plain);
    observer.onPump = [&] {
        if (!FileExists(dir / "a.tlk")) WriteAll(dir / "a.tlk", "someone else's");
    };
    EXPECT_EQ(Refusal(true, dir / "a"), "File \"" + (dir / "a") + "\" was not encrypted, because \"" + (dir / "a.tlk") +
                                            "\" already exists. Rename or move one of the two and try again.");
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(ReadAll(dir / "a.tlk"), "someone else's");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "a.tlk"}));
}

// Files that already bear a working name belong to the user.
TEST_P(WorkingFileKindTest, ExistingWorkingNamesAreNeverTouched) {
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
}

// Seen on the named working file, the one that can be looked at.
TEST_F(ContainerTest, WrittenFilesKeepTheOriginalsPermissionsAndAreNeverWider) {
    settings.unnamedWorkingFiles = false;
    const std::string plain = test::RandomBytes(4000);
    WriteAll(dir / "a", plain);
    ASSERT_EQ(chmod((dir / "a").c_str(), 0640), 0);
    std::vector<mode_t> whileWritten;
    observer.onPump = [&] {
        for (const auto& name : dir.Names()) {
            if (name.find(".tarnlok-new") != std::string::npos) whileWritten.push_back(test::ModeOf(dir / name));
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

// A file whose name cannot be removed (immutable) in both directions, and
// one that cannot be replaced under its own name: an error, the file as it
// was, and nothing beside it.
TEST_P(WorkingFileKindTest, AFileThatCannotBeReplacedStaysAsItWas) {
    const std::string plain = test::RandomBytes(100);
    const std::string encrypted = ReadAll(MakeEncrypted("x", plain));
    unlink((dir / "x.tlk").c_str());
    for (const std::string name : {"a", "a.tlk", "a.TLK"}) {
        SCOPED_TRACE(name);
        const bool encrypt = name == "a";
        WriteAll(dir / name, encrypt ? plain : encrypted);
        if (!SetImmutable(dir / name, true)) GTEST_SKIP() << "no immutable attribute here";
        const ProcessOutcome outcome = Process(encrypt, "secret", dir / name);
        SetImmutable(dir / name, false);
        EXPECT_EQ(outcome, pfError);
        EXPECT_EQ(ReadAll(dir / name), encrypt ? plain : encrypted);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
        unlink((dir / name).c_str());
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"x encrypted."});
}

// The plain contents pass through the engine's buffers on their way; none
// of them keeps a copy once the file is done, whichever errand it was.
TEST_F(ContainerTest, NoPlainTextStaysInMemoryAfterAFile) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's shadow memory is too large to search";
#endif
    constexpr uint8_t kMask = 0x5A;
    std::string pattern = "plain text that must go 12345678";
    std::string masked = pattern;
    for (char& c : masked) c = static_cast<char>(c ^ kMask);
    // Written without a copy of its own: three chunks and a bit, so that
    // the digest runs beside the cipher in buffers that take turns.
    const std::string path = dir / "f";
    {
        uint8_t block[4096];
        for (size_t i = 0; i < sizeof block; ++i) block[i] = static_cast<uint8_t>(pattern[i % pattern.size()]);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 3 * 256 + 3; ++i) ASSERT_EQ(::write(fd, block, sizeof block), ssize_t{sizeof block});
        ::close(fd);
        WipeBytes(block, sizeof block);
    }
    Wipe(pattern);
    ASSERT_EQ(test::CountInProcessMemory({masked}, kMask), 0u);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Process(true, "secret", path), pfDone);
        ASSERT_EQ(Check("secret", path + ".tlk"), pfDone);
        ASSERT_EQ(Rekey("secret", "other", path + ".tlk"), pfDone);
        ASSERT_EQ(Rekey("other", "secret", path + ".tlk"), pfDone);
        ASSERT_EQ(Process(false, "secret", path + ".tlk"), pfDone);
    }
    EXPECT_EQ(test::CountInProcessMemory({masked}, kMask), 0u);
}

TEST_F(ContainerTest, ALinkIsRefusedAndItsTargetStaysAsItWas) {
    WriteAll(dir / "target", "plain");
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    EXPECT_EQ(Process(true, "secret", dir / "link"), pfError);
    EXPECT_EQ(ReadAll(dir / "target"), "plain");
    EXPECT_EQ(StatusOf(dir / "link")->kind, FileKind::Link);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link", "target"}));
}

// Encrypting a file that has other names would leave the plain contents
// under them; decrypting one is fine, the other names keep the container.
TEST_F(ContainerTest, AFileWithOtherNamesIsNotEncrypted) {
    const std::string plain = test::RandomBytes(2000);
    WriteAll(dir / "a", plain);
    ASSERT_EQ(link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    EXPECT_EQ(Refusal(true, dir / "a"), "File \"" + (dir / "a") +
                                            "\" was not encrypted, because it has other names (hard links), which "
                                            "would still show its plain contents.");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadAll(dir / "a"), plain);

    ASSERT_EQ(unlink((dir / "b").c_str()), 0);
    const std::string encrypted = ReadAll(MakeEncrypted("a", plain));
    ASSERT_EQ(link((dir / "a.tlk").c_str(), (dir / "copy.tlk").c_str()), 0);
    EXPECT_EQ(Process(false, "secret", dir / "a.tlk"), pfDone);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "copy.tlk"}));
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(ReadAll(dir / "copy.tlk"), encrypted);
}

// Names up to the file system's 255 bytes, ".tlk" included, go both ways;
// a name that would not fit with ".tlk" is refused before anything is done.
TEST_P(WorkingFileKindTest, LongNames) {
    const std::string plain = test::RandomBytes(1000);
    for (size_t length : {248, 251}) {
        const std::string name(length, 'n');
        EXPECT_EQ(Process(false, "secret", MakeEncrypted(name, plain)), pfDone) << length;
        EXPECT_EQ(ReadAll(dir / name), plain) << length;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{name});
        unlink((dir / name).c_str());
    }
    const std::string tooLong(252, 'n');
    WriteAll(dir / tooLong, plain);
    EXPECT_EQ(Refusal(true, dir / tooLong),
              "File \"" + (dir / tooLong) + "\" was not encrypted, because its name would be too long with \".tlk\" appended.");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{tooLong});
}

// Whatever changes the file while it is worked on (written to, cut short,
// replaced under its name), the new contents never take its place: it is
// refused and left as the other writer made it.
TEST_P(WorkingFileKindTest, AFileChangedMeanwhileIsRefused) {
    const std::string plain = test::RandomBytes(1088 * 1024);  // more than one read of the transform
    const std::string encrypted = ReadAll(MakeEncrypted("x", plain));
    unlink((dir / "x.tlk").c_str());
    struct Change {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Change changes[] = {
        {"appended", [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "more"; }},
        {"cut", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 1000), 0); }},
        {"replaced",
         [&](const std::string& p) {
             WriteAll(dir / "other", "other");
             ASSERT_EQ(rename((dir / "other").c_str(), p.c_str()), 0);
         }},
        // Bytes already read, overwritten: only the file's times tell.
        {"rewritten in place, same size",
         [](const std::string& p) { std::fstream(p, std::ios::in | std::ios::out | std::ios::binary) << "other"; }},
    };
    for (const bool encrypt : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(encrypt ? "encrypt, " : "decrypt, ") + change.what);
            const std::string path = dir / (encrypt ? "a" : "a.tlk");
            WriteAll(path, encrypt ? plain : encrypted);
            // Made an hour ago: a change moves its time on, even within one
            // tick of the system's clock.
            const timespec hourAgo{time(nullptr) - 3600, 0};
            const timespec times[2] = {hourAgo, hourAgo};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            int pumps = 0;
            std::string changed;
            observer.onPump = [&] {
                if (++pumps != 5) return;
                change.make(path);
                changed = ReadAll(path);
            };
            EXPECT_EQ(Refusal(encrypt, path),
                      "File \"" + path + "\" was not " + (encrypt ? "encrypted" : "decrypted") +
                          ", because it changed while it was being " + (encrypt ? "encrypted" : "decrypted") +
                          ". It was left as it was; try again once nothing writes to it.");
            EXPECT_EQ(ReadAll(path), changed);
            EXPECT_EQ(dir.Names(), std::vector<std::string>{BaseName(path)});
            unlink(path.c_str());
        }
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"x encrypted."});
}

// A second run on a file that a run is working on is refused at once and
// leaves nothing; the first run ends normally.
TEST_F(ContainerTest, TwoRunsNeverWorkOnOneFileAtOnce) {
    const std::string plain = test::RandomBytes(64 * 1024);
    WriteAll(dir / "a", plain);
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string path = dir / (encrypt ? "a" : "a.tlk");
        std::string second;
        observer.onPump = [&] {
            if (!second.empty()) return;
            RecordingObserver otherObserver;
            VectorResultLog otherLog;
            Md5FileDigester otherDigester;
            second =
                RefusalOf([&] { return ProcessFile(encrypt, "secret", path, otherObserver, otherLog, otherDigester); });
        };
        EXPECT_EQ(Process(encrypt, "secret", path), pfDone);
        EXPECT_EQ(second, "File \"" + path + "\" was not " + (encrypt ? "encrypted" : "decrypted") +
                              ", because another run of Tarnlok is working on it.");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{encrypt ? "a.tlk" : "a"});
    }
    EXPECT_EQ(ReadAll(dir / "a"), plain);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a encrypted.", "a.tlk decrypted."}));
}

// A full disk, played by a file size limit: an error that names the file and
// the cause, never a wrong password; the file keeps its contents and nothing
// is left beside it.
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
        } catch (const EFileRefused& e) {
            return e.what();
        }
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

TEST_F(FullDiskTest, WritesThatFailNameTheFileAndTheCause) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        settings.unnamedWorkingFiles = unnamed;
        const std::string plain = test::RandomBytes(64 * 1024);
        const std::string encrypted = ReadAll(MakeEncrypted("x", plain));
        unlink((dir / "x.tlk").c_str());
        WriteAll(dir / "a", plain);
        WriteAll(dir / "b.tlk", encrypted);
        LimitFileSize(60 * 1024);
        EXPECT_EQ(ErrorOf(true, dir / "a"), "Cannot encrypt file \"" + (dir / "a") + "\". File too large");
        EXPECT_EQ(ErrorOf(false, dir / "b.tlk"), "Cannot decrypt file \"" + (dir / "b.tlk") + "\". File too large");
        LimitFileSize(RLIM_INFINITY);
        EXPECT_EQ(ReadAll(dir / "a"), plain);
        EXPECT_EQ(ReadAll(dir / "b.tlk"), encrypted);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b.tlk"}));
        unlink((dir / "a").c_str());
        unlink((dir / "b.tlk").c_str());
    }
}

// A small file system of its own (tmpfs; needs root).
class SmallDiskTest : public ContainerTest {
protected:
    void SetUp() override {
        if (geteuid() != 0 || mount("tarnlok-test", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(dir.path().c_str(), MNT_DETACH);
    }
    std::string ErrorOf(bool encrypt, const std::string& path) {
        try {
            return "outcome " + std::to_string(Process(encrypt, "secret", path));
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    bool mounted_ = false;
};

TEST_F(SmallDiskTest, AFullDiskLeavesNothingBehindInEitherDirection) {
    const std::string plain = test::RandomBytes(160 * 1024);
    std::string encrypted;
    {
        TempDir elsewhere;
        WriteAll(elsewhere / "x", plain);
        ASSERT_EQ(ProcessFile(true, "secret", elsewhere / "x", observer, log, digester), pfDone);
        encrypted = ReadAll(elsewhere / "x.tlk");
    }
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        settings.unnamedWorkingFiles = unnamed;
        WriteAll(dir / "a", plain);
        EXPECT_EQ(ErrorOf(true, dir / "a"), "Cannot encrypt file \"" + (dir / "a") + "\". No space left on device");
        EXPECT_EQ(ReadAll(dir / "a"), plain);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
        unlink((dir / "a").c_str());

        // Too little room for the plain contents: refused before it starts.
        WriteAll(dir / "b.tlk", encrypted);
        EXPECT_EQ(ErrorOf(false, dir / "b.tlk"),
                  "File \"" + (dir / "b.tlk") + "\" was not decrypted, because there is not enough free space in its "
                  "folder: the decrypted contents need up to " + std::to_string(plain.size() / 8 * 8 + 8) + " bytes.");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"b.tlk"});

        // Room at the start, filled up by someone else meanwhile.
        ASSERT_EQ(truncate((dir / "b.tlk").c_str(), 0), 0);
        WriteAll(dir / "b.tlk", encrypted.substr(0, 80 * 1024 - 64) + encrypted.substr(encrypted.size() - 48));
        observer.onPump = [&] {
            if (!FileExists(dir / "filler")) WriteAll(dir / "filler", std::string(256 * 1024, 'f'));
        };
        EXPECT_EQ(ErrorOf(false, dir / "b.tlk"), "Cannot decrypt file \"" + (dir / "b.tlk") + "\". No space left on device");
        observer.onPump = nullptr;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b.tlk", "filler"}));
        unlink((dir / "b.tlk").c_str());
        unlink((dir / "filler").c_str());
    }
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

namespace tarnlok {
namespace {

// A container made by hand: `body` (whole blocks) and a final plain block
// as given, enciphered under the key of `password`, with the digest text
// `digest` in the trailer.
std::string HandMadeContainer(const std::string& password, const std::string& body, const std::string& finalBlock,
                              const std::string& digest) {
    uint8_t key[16];
    DeriveKey(key, 16, reinterpret_cast<const uint8_t*>(password.data()), password.size());
    TripleDesContext context;
    TripleDesInit(key, context, true);
    uint8_t chain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    TripleDesBlock(context, chain);
    std::string out(reinterpret_cast<const char*>(chain), 8);
    const std::string plain = body + finalBlock;
    for (size_t at = 0; at < plain.size(); at += 8) {
        uint8_t block[8];
        std::memcpy(block, plain.data() + at, 8);
        TripleDesCbcStep(context, chain, block);
        std::memcpy(chain, block, 8);
        out.append(reinterpret_cast<const char*>(block), 8);
    }
    return out + kMarker + digest;
}

// A count byte this format never writes (above 7) is never taken: behind
// contents whose digest matches, the password is right and the file is
// damaged; otherwise it is a wrong password, as for any other mismatch.
TEST_F(ContainerTest, ACountByteAbove7IsDamageOrAWrongPassword) {
    const std::string body = test::RandomBytes(24);
    struct Case {
        uint8_t count;
        std::string digest;
        bool damaged;
    };
    const Case cases[] = {
        {8, Md5Text(body), true},
        {9, Md5Text(body), true},
        {255, Md5Text(body), true},
        {9, Md5Text(body + "x"), false},  // the digest of other contents: as under a wrong password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        const std::string container =
            HandMadeContainer("secret", body, std::string("abcdefg") + static_cast<char>(c.count), c.digest);
        WriteAll(dir / "f.tlk", container);
        if (c.damaged) {
            EXPECT_EQ(
                Refusal(false, dir / "f.tlk"),
                "File \"" + (dir / "f.tlk") + "\" was not decrypted, because it is damaged: Invalid file format.");
            EXPECT_EQ(RefusalOf([&] { return Check("secret", dir / "f.tlk"); }),
                      "File \"" + (dir / "f.tlk") + "\" was not checked, because it is damaged: Invalid file format.");
            EXPECT_EQ(RefusalOf([&] { return Rekey("secret", "new", dir / "f.tlk"); }),
                      "File \"" + (dir / "f.tlk") + "\" was not rekeyed, because it is damaged: Invalid file format.");
        } else {
            EXPECT_EQ(Process(false, "secret", dir / "f.tlk"), pfWrongPassword);
            EXPECT_EQ(Check("secret", dir / "f.tlk"), pfWrongPassword);
            EXPECT_EQ(Rekey("secret", "new", dir / "f.tlk"), pfWrongPassword);
        }
        EXPECT_EQ(ReadAll(dir / "f.tlk"), container);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.tlk"});
    }
    // Without body blocks no plain byte is deciphered before the count, and
    // the digest of nothing is an empty file's under any key: a wrong
    // password there is no sign of damage. (A key whose count is 0 gives
    // the empty contents, which are right.)
    const std::string empty = HandMadeContainer("secret", "", std::string(8, '\0'), Md5Text(""));
    for (const char* wrong : {"Secret", "secreT", "geheim", "x", "yy"}) {
        SCOPED_TRACE(wrong);
        for (const bool decrypt : {true, false}) {
            WriteAll(dir / "e.tlk", empty);
            const std::string outcome =
                RefusalOf([&] { return decrypt ? Process(false, wrong, dir / "e.tlk") : Check(wrong, dir / "e.tlk"); });
            EXPECT_TRUE(outcome == "outcome 2" || outcome == "outcome 0") << outcome;
            unlink((dir / "e.tlk").c_str());
            unlink((dir / "e").c_str());
        }
    }

    // The same hand-made file with a count of 7 opens: the helper is right.
    WriteAll(dir / "f.tlk", HandMadeContainer("secret", body, "abcdefg\x07", Md5Text(body + "abcdefg")));
    EXPECT_EQ(Process(false, "secret", dir / "f.tlk"), pfDone);
    EXPECT_EQ(ReadAll(dir / "f"), body + "abcdefg");
}

// A run killed between the new name and the removal of the old one left the
// file under both: the next run finishes it when the other name holds exactly
// its other form under this password, and refuses it, naming both, otherwise.
TEST_P(WorkingFileKindTest, AFileUnderBothNamesIsFinishedOnlyWhenBothHoldTheSame) {
    const std::string plain = test::RandomBytes(3000);
    const std::string encrypted = ReadAll(MakeEncrypted("x", plain));
    struct Case {
        bool encrypt;
        std::string other;  // what the other name holds
        std::string password;
        bool finished;
    };
    const Case cases[] = {
        {true, encrypted, "secret", true},
        {false, plain, "secret", true},
        {true, encrypted, "Secret", false},                                  // another password
        {false, plain + "more", "secret", false},                            // other contents
        {true, encrypted.substr(0, encrypted.size() - 1), "secret", false},  // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encrypt ? "encrypt " : "decrypt ") + c.password);
        const std::string path = dir / (c.encrypt ? "a" : "a.tlk");
        const std::string other = dir / (c.encrypt ? "a.tlk" : "a");
        WriteAll(path, c.encrypt ? plain : encrypted);
        WriteAll(other, c.other);
        log.lines.clear();
        if (c.finished) {
            EXPECT_EQ(Process(c.encrypt, c.password, path), pfDone);
            EXPECT_EQ(dir.Names(), (std::vector<std::string>{BaseName(other), "x.tlk"}));
            EXPECT_EQ(log.lines,
                      std::vector<std::string>{BaseName(path) + (c.encrypt ? " encrypted." : " decrypted.")});
        } else {
            EXPECT_EQ(RefusalOf([&] { return Process(c.encrypt, c.password, path); }),
                      "File \"" + path + "\" was not " + (c.encrypt ? "encrypted" : "decrypted") + ", because \"" +
                          other + "\" already exists. Rename or move one of the two and try again.");
            EXPECT_EQ(ReadAll(path), c.encrypt ? plain : encrypted);
        }
        EXPECT_EQ(ReadAll(other), c.other);
        unlink(path.c_str());
        unlink(other.c_str());
    }
}

// What a killed run left is cleared by the next run in the folder, and said;
// what a live run holds, and the user's own files, stay.
TEST_F(ContainerTest, LeftoversOfDeadRunsAreClearedAndOnlyThose) {
    WriteAll(dir / "a", "plain a");
    WriteAll(dir / ".a.tlk.tarnlok-new", "half a container");  // a dead working file
    WriteAll(dir / "b", "");                                   // and the empty reservation of its name
    WriteAll(dir / ".b.tarnlok-new", "complete");
    WriteAll(dir / ".c.tarnlok-old", "plain c");  // moved aside, its name free
    WriteAll(dir / "d", "d again");
    WriteAll(dir / ".d.tarnlok-old", "plain d");  // moved aside, its name taken again
    WriteAll(dir / ".e.tarnlok-new", "live");     // a live run's
    WriteAll(dir / "a.tmp", "the user's");
    File live = File::Open(dir / ".e.tarnlok-new", File::Access::Read, FileShare::None);

    test::RecordingMessages messages;
    std::vector<std::string> files{dir / "a"};
    FilterSelection(files, true, messages);
    EXPECT_EQ(files, std::vector<std::string>{dir / "a"});
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{".d.tarnlok-old", ".e.tarnlok-new", "a", "a.tmp", "c", "d"}));
    EXPECT_EQ(ReadAll(dir / "c"), "plain c");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.kinds[0], MessageKind::Information);
    const std::string& text = messages.shown[0];
    for (const char* named : {"\".a.tlk.tarnlok-new\"", "\"b\"", "\".b.tarnlok-new\"", "\"c\"", "\".d.tarnlok-old\""}) {
        EXPECT_NE(text.find(named), std::string::npos) << named << " in " << text;
    }
    EXPECT_EQ(text.find("tarnlok-new\", \"a\""), std::string::npos) << text;

    // Nothing left: nothing said.
    messages.shown.clear();
    live.Close();
    unlink((dir / ".d.tarnlok-old").c_str());
    unlink((dir / ".e.tarnlok-new").c_str());
    FilterSelection(files, true, messages);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ContainerTest, AFileThatAnotherProgramHoldsOpenForWritingIsRefused) {
    const std::string plain = test::RandomBytes(3000);
    WriteAll(dir / "a", plain);
    File writer = File::Open(dir / "a", File::Access::ReadWrite, FileShare::ReadWrite);
    EXPECT_EQ(Refusal(true, dir / "a"), "File \"" + (dir / "a") +
                                            "\" was not encrypted, because another program has it open for writing. "
                                            "It was left as it was; try again once that program has closed it.");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
    // A writer that opens it meanwhile and keeps it open.
    writer.Close();
    std::optional<File> late;
    observer.onPump = [&] {
        if (!late) late.emplace(File::Open(dir / "a", File::Access::ReadWrite, FileShare::ReadWrite));
    };
    WriteAll(dir / "a", test::RandomBytes(64 * 1024));
    const std::string before = ReadAll(dir / "a");
    EXPECT_NE(Refusal(true, dir / "a").find("another program has it open for writing"), std::string::npos);
    EXPECT_EQ(ReadAll(dir / "a"), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
}

// The times a check must leave as they were: the file's, its access time
// included, and its folder's (whose access time the test's own listing
// moves on).
std::vector<int64_t> TimesOf(const std::string& path, bool access = true) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    std::vector<int64_t> times = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    if (access) times.insert(times.end(), {st.st_atim.tv_sec, st.st_atim.tv_nsec});
    return times;
}

// A check deciphers and digests the whole file (past the digest thread's
// first chunk here) and writes nothing: no working file appears, and
// neither the file nor its folder gets a new time.
TEST_F(ContainerTest, ACheckProvesTheFileAndWritesNothing) {
    const std::string plain = test::RandomBytes(3 * 1024 * 1024 + 3);
    const std::string path = MakeEncrypted("a", plain);
    const std::string container = ReadAll(path);
    const timespec old[2] = {{1577836800, 0}, {1577836800, 0}};  // atime = mtime: a read would move it on
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, dir.path().c_str(), old, 0), 0);
    const auto fileTimes = TimesOf(path);
    const auto folderTimes = TimesOf(dir.path(), false);
    std::set<std::vector<std::string>> namesWhileChecking;
    observer.onPump = [&] { namesWhileChecking.insert(dir.Names()); };

    log.lines.clear();
    EXPECT_EQ(Check("secret", path), pfDone);
    EXPECT_EQ(Check("Secret", path), pfWrongPassword);
    EXPECT_EQ(log.lines, std::vector<std::string>{"a.tlk is intact."});
    EXPECT_EQ(namesWhileChecking, std::set<std::vector<std::string>>{{"a.tlk"}});
    EXPECT_EQ(TimesOf(path), fileTimes);
    EXPECT_EQ(TimesOf(dir.path(), false), folderTimes);
    EXPECT_EQ(ReadAll(path), container);

    // Contents that do not match their digest read as a wrong password, as
    // when decrypting: the format cannot tell the two apart.
    std::string altered = container;
    altered[4096] = static_cast<char>(altered[4096] ^ 1);
    WriteAll(path, altered);
    EXPECT_EQ(Check("secret", path), pfWrongPassword);
}

// Checks share a file; a run that changes it does not.
TEST_F(ContainerTest, ACheckSharesTheFileWithChecksOnly) {
    const std::string path = MakeEncrypted("a", test::RandomBytes(3000));
    {
        File otherCheck = File::Open(path, File::Access::Read, FileShare::Read);
        EXPECT_EQ(Check("secret", path), pfDone);
    }
    File otherRun = File::Open(path, File::Access::Read, FileShare::None);
    EXPECT_EQ(RefusalOf([&] { return Check("secret", path); }),
              "File \"" + path + "\" was not checked, because another run of Tarnlok is working on it.");
}

// Rekeying makes a new container under the same name: a fresh
// initialisation block, the same stored digest and size, the original's
// permissions; it opens with the new password and no longer with the old.
// No plain byte is written on the way, not even to the working file.
TEST_P(WorkingFileKindTest, ARekeyedFileOpensWithTheNewPasswordAlone) {
    for (const size_t size : {size_t{0}, size_t{7}, size_t{5000}, size_t{3 * 1024 * 1024 + 3}}) {
        SCOPED_TRACE(size);
        const std::string plain = test::RandomBytes(size, static_cast<uint32_t>(size));
        const std::string path = MakeEncrypted("f", plain, "old");
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        const std::string before = ReadAll(path);
        std::set<std::vector<std::string>> namesWhileWorking;
        std::string plainSeen;
        // Plain bytes written as they are would stand where the container
        // has their cipher text, or where the plain file has them.
        observer.onPump = [&] {
            namesWhileWorking.insert(dir.Names());
            const std::string working = ReadAll(dir / ".f.tlk.tarnlok-new");
            for (size_t at = 0; at + 24 <= std::min(working.size(), plain.size()); at += 4096) {
                if (working.compare(at, 16, plain, at, 16) == 0 || working.compare(at + 8, 16, plain, at, 16) == 0) {
                    plainSeen = "plain bytes at " + std::to_string(at);
                }
            }
        };
        log.lines.clear();
        EXPECT_EQ(Rekey("old", "new", path), pfDone);
        observer.onPump = nullptr;
        EXPECT_EQ(log.lines, std::vector<std::string>{"f.tlk rekeyed."});
        EXPECT_EQ(plainSeen, "");
        if (size >= 5000) {
            using Names = std::vector<std::string>;
            EXPECT_EQ(namesWhileWorking,
                      (std::set<Names>{Unnamed() ? Names{"f.tlk"} : Names{".f.tlk.tarnlok-new", "f.tlk"}}));
        }
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.tlk"});
        const std::string after = ReadAll(path);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after.substr(0, 8), before.substr(0, 8));
        EXPECT_EQ(after.substr(after.size() - 48), before.substr(before.size() - 48));
        EXPECT_EQ(test::ModeOf(path), 0640u);
        // An empty file's container is its final block alone: a wrong key
        // reads a count byte of 0 to 7 from it in 8 of 256 fresh
        // initialisation blocks, and the digest of nothing then matches.
        if (size > 0) {
            EXPECT_EQ(Check("old", path), pfWrongPassword);
        }
        EXPECT_EQ(Process(false, "new", path), pfDone);
        EXPECT_EQ(ReadAll(dir / "f"), plain);
        unlink((dir / "f").c_str());
    }
}

// A file that the old password does not open stays as it was, unless the
// new one opens it already (a rekey that was stopped, run again); one that
// cannot be rekeyed safely is refused.
TEST_F(ContainerTest, RekeyLeavesWhatItCannotOpenOrMustNotTouchAsItWas) {
    const std::string plain = test::RandomBytes(5000);
    const std::string path = MakeEncrypted("a", plain, "old");
    const std::string before = ReadAll(path);
    log.lines.clear();
    EXPECT_EQ(Rekey("wrong", "new", path), pfWrongPassword);
    EXPECT_EQ(ReadAll(path), before);

    ASSERT_EQ(Rekey("old", "new", path), pfDone);
    const std::string rekeyed = ReadAll(path);
    EXPECT_EQ(Rekey("old", "new", path), pfDone);
    EXPECT_EQ(Rekey("old", "other", path), pfWrongPassword);
    EXPECT_EQ(ReadAll(path), rekeyed);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.tlk rekeyed.", "a.tlk already has the new password."}));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});

    // Its other names would keep the old password.
    ASSERT_EQ(link(path.c_str(), (dir / "b.tlk").c_str()), 0);
    EXPECT_EQ(RefusalOf([&] { return Rekey("new", "newer", path); }),
              "File \"" + path +
                  "\" was not rekeyed, because it has other names (hard links), which would still open with the old "
                  "password.");
    ASSERT_EQ(unlink((dir / "b.tlk").c_str()), 0);
    {
        File otherRun = File::Open(path, File::Access::Read, FileShare::Read);
        EXPECT_EQ(RefusalOf([&] { return Rekey("new", "newer", path); }),
                  "File \"" + path + "\" was not rekeyed, because another run of Tarnlok is working on it.");
    }
    EXPECT_EQ(ReadAll(path), rekeyed);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});
}

// The protocol of a kept name holds for rekeying: a file saved under the
// name at the last moment is kept, and the rekey refused.
TEST_P(WorkingFileKindTest, AFileChangedWhileItIsRekeyedIsKept) {
    const std::string path = MakeEncrypted("a", test::RandomBytes(1088 * 1024), "old");
    int pumps = 0;
    observer.onPump = [&] {
        if (++pumps == 5) WriteAll(path, "the editor's");
    };
    EXPECT_EQ(RefusalOf([&] { return Rekey("old", "new", path); }),
              "File \"" + path +
                  "\" was not rekeyed, because it changed while it was being rekeyed. It was left as it was; try "
                  "again once nothing writes to it.");
    EXPECT_EQ(ReadAll(path), "the editor's");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});
}

TEST_F(SmallDiskTest, ARekeyNeedsRoomForASecondContainer) {
    WriteAll(dir / "a.tlk", std::string(160 * 1024 - 48, 'c') + kMarker + std::string(32, 'D'));
    std::string message;
    try {
        RekeyFile("old", "new", dir / "a.tlk", observer, log, digester, settings);
    } catch (const EFileRefused& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "File \"" + (dir / "a.tlk") +
                           "\" was not rekeyed, because there is not enough free space in its folder: its new contents "
                           "need 163840 bytes.");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.tlk"});
}

}  // namespace
}  // namespace tarnlok
