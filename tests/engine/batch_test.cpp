/*
 * Tests the batch runs over a list of files. FilterSelection drops files that do not suit the
 * action, and RunBatch, RunCheck and RunRekey work through the list in order. Each run reports to
 * recording doubles. The observer hears status, pos and pump calls and can cancel or throw from a
 * pump; the result log gets a line per finished file and a FileReport per file; the message sink
 * gets the warnings and errors shown. Files live in a temporary folder, where encrypting name
 * produces name.tlk, and each test checks counts, outcomes, messages and what is left on disk.
 */
#include "engine/batch.h"

#include "engine/container.h"
#include "platform/file.h"
#include "tests/support/engine_doubles.h"
#include "tests/support/files.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace tarnlok {
namespace {

using test::ReadAll;
using test::RecordingMessages;
using test::RecordingObserver;
using test::TempDir;
using test::WriteAll;

// One observer, log, message sink, digester and settings serve every run in a test. The tests
// expect the log to hold only the latest run, while shown messages pile up until they are cleared.
class BatchTest : public ::testing::Test {
protected:
    BatchCounts RunFiles(const std::vector<std::string>& files, bool encrypt, const std::string& password) {
        // encrypt false means decrypt; every fixture double is passed on unchanged.
        return RunBatch(files, encrypt, password, observer, log, messages, digester, settings);
    }
    // The outcome the log heard for each file, in order.
    std::vector<FileOutcome> Outcomes() const {
        std::vector<FileOutcome> outcomes;
        for (size_t i = 0; i < log.reports.size(); ++i) {
            // Each report's index must equal its place, so reports come one per file in list
            // order.
            EXPECT_EQ(log.reports[i].index, i);
            outcomes.push_back(log.reports[i].outcome);
        }
        return outcomes;
    }
    std::vector<std::string> Paths(std::initializer_list<std::string> names) {
        std::vector<std::string> paths;
        // dir / name yields the joined path as a string.
        for (const auto& name : names) paths.push_back(dir / name);
        return paths;
    }

    TempDir dir;
    RecordingObserver observer;
    VectorResultLog log;
    RecordingMessages messages;
    Md5FileDigester digester;
    EngineSettings settings;
};

TEST_F(BatchTest, FilterDropsFilesThatDoNotSuitTheAction) {
    WriteAll(dir / "plain", "plain");
    WriteAll(dir / "fake.tlk", std::string(100, 'x'));  // the name does not count
    // One byte, then the marker, then 32 bytes: content the filter takes as already encrypted.
    WriteAll(dir / "enc", "x" + std::string(kMarker) + std::string(32, 'A'));
    // A link to plain; the filter drops it with a warning rather than following it.
    ASSERT_EQ(symlink("plain", (dir / "link").c_str()), 0);

    auto files = Paths({"plain", "enc", "link", "fake.tlk"});
    FilterSelection(files, true, messages);
    EXPECT_EQ(files, Paths({"plain", "fake.tlk"}));
    EXPECT_EQ(messages.shown,
              (std::vector<std::string>{"File \"" + (dir / "enc") + "\" is already encrypted with Tarnlok.",
                                        "File \"" + (dir / "link") + "\" is a symbolic link. Pick the file it points to."}));
    EXPECT_EQ(messages.kinds, (std::vector<MessageKind>{MessageKind::Warning, MessageKind::Warning}));

    messages.shown.clear();
    files = Paths({"plain", "enc", "fake.tlk"});
    // For decrypting, only the file with the marker stays; a .tlk name alone does not make a
    // Tarnlok file.
    FilterSelection(files, false, messages);
    EXPECT_EQ(files, Paths({"enc"}));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"File \"" + (dir / "plain") + "\" is not a Tarnlok file.",
                                                        "File \"" + (dir / "fake.tlk") + "\" is not a Tarnlok file."}));
}

TEST_F(BatchTest, FilterStopsAtAFileThatCannotBeOpened) {
    WriteAll(dir / "enc", "x" + std::string(kMarker) + std::string(32, 'A'));
    WriteAll(dir / "plain", "plain");
    auto files = Paths({"enc", "missing", "plain"});
    // The filter goes through the list in order: enc is dropped first, then opening missing
    // throws.
    EXPECT_THROW(FilterSelection(files, true, messages), FileError);
    EXPECT_EQ(files, Paths({"missing", "plain"}));  // removals so far stay
}

TEST_F(BatchTest, ReportsStatusPerFileAndLogsEachResult) {
    for (const char* name : {"a", "b", "c"}) WriteAll(dir / name, std::string(20, *name));
    const BatchCounts counts = RunFiles(Paths({"a", "b", "c"}), true, "pw");
    EXPECT_EQ(counts.done, 3);
    EXPECT_EQ(counts.wrongPassword, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a encrypted.", "b encrypted.", "c encrypted."}));
    std::vector<std::string> statusAndPump;
    for (size_t i = 0; i < observer.calls.size(); ++i) {
        if (observer.calls[i].rfind("status ", 0) == 0) {
            statusAndPump.push_back(observer.calls[i]);
            ASSERT_LT(i + 1, observer.calls.size());
            EXPECT_EQ(observer.calls[i + 1], "pump");
        }
    }
    // File 1 of 3 appears twice and each later file once, and every status call is followed right
    // away by a pump.
    EXPECT_EQ(statusAndPump, (std::vector<std::string>{"status Progress.. File 1 of 3..", "status Progress.. File 1 of 3..",
                                                       "status Progress.. File 2 of 3..", "status Progress.. File 3 of 3.."}));
    // The very first observer call sets the position to 0.
    EXPECT_EQ(observer.calls.front(), "pos 0");
    EXPECT_TRUE(messages.shown.empty());
    // The same as data, for front ends that make their own words.
    EXPECT_EQ(observer.started, (std::vector<std::string>{"file 1 of 3 after status Progress.. File 1 of 3..",
                                                          "file 2 of 3 after status Progress.. File 2 of 3..",
                                                          "file 3 of 3 after status Progress.. File 3 of 3.."}));
}

// Beside each result line the log hears the file, the errand and the
// outcome, from which a front end can make its own line.
TEST_F(BatchTest, TheLogHearsTheErrandAndOutcomeOfEveryFile) {
    WriteAll(dir / "a", "a");
    // Encrypts a with old, so the cases below have a.tlk to work on.
    RunFiles({dir / "a"}, true, "old");
    ASSERT_EQ(log.reports, (std::vector<FileReport>{{0, dir / "a", FileOutcome::Done, "", Errand::Encrypt}}));
    const auto files = Paths({"a.tlk"});
    // Each case holds a run, the single line the log must hold after it, and the report it must
    // produce.
    struct Case {
        std::function<BatchCounts()> run;
        std::string line;
        FileReport report;
    };
    // The cases run in order on the same file, and each depends on the one before. They check with
    // old and rekey to new. A second rekey finds new already in place and still counts as done.
    // The last case decrypts with new.
    const Case cases[] = {
        {[&] { return RunCheck(files, "old", observer, log, messages, digester, settings); },
         "a.tlk is intact.",
         {0, files[0], FileOutcome::Done, "", Errand::Check}},
        {[&] { return RunRekey(files, "old", "new", observer, log, messages, digester, settings); },
         "a.tlk rekeyed.",
         {0, files[0], FileOutcome::Done, "", Errand::Rekey}},
        {[&] { return RunRekey(files, "old", "new", observer, log, messages, digester, settings); },
         "a.tlk already has the new password.",
         {0, files[0], FileOutcome::AlreadyDone, "", Errand::Rekey}},
        {[&] { return RunFiles(files, false, "new"); },
         "a.tlk decrypted.",
         {0, files[0], FileOutcome::Done, "", Errand::Decrypt}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run().done, 1) << c.line;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        EXPECT_EQ(log.reports, std::vector<FileReport>{c.report}) << c.line;
    }
}

TEST_F(BatchTest, AWrongPasswordOnTheThirdOfFiveEndsTheRun) {
    std::vector<std::string> plains;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i);
        plains.push_back(test::RandomBytes(300, static_cast<uint32_t>(i)));
        WriteAll(dir / name, plains.back());
        // Each file is encrypted in its own run, and only f2 gets a different password.
        RunFiles({dir / name}, true, i == 2 ? "other" : "pw");
    }
    const auto files = Paths({"f0.tlk", "f1.tlk", "f2.tlk", "f3.tlk", "f4.tlk"});
    std::vector<std::string> before;
    for (const auto& f : files) before.push_back(ReadAll(f));

    const BatchCounts counts = RunFiles(files, false, "pw");
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.wrongPassword, 1);
    // stoppedAt is the index of the file the run stopped on.
    EXPECT_EQ(counts.stoppedAt, 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"f0.tlk decrypted.", "f1.tlk decrypted."}));
    EXPECT_EQ(ReadAll(dir / "f0"), plains[0]);
    EXPECT_EQ(ReadAll(dir / "f1"), plains[1]);
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Done, FileOutcome::WrongPassword,
                                                    FileOutcome::NotTried, FileOutcome::NotTried}));
    // The file with the other password and the two after it keep their exact bytes.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(ReadAll(files[static_cast<size_t>(i)]), before[static_cast<size_t>(i)]);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f0", "f1", "f2.tlk", "f3.tlk", "f4.tlk"}));
    // A wrong password shows no message; it is told through the counts and the outcomes alone.
    EXPECT_TRUE(messages.shown.empty());
}

// A check changes nothing, so a file that the password does not open does
// not end it; a rekey stops there, as decrypting does.
TEST_F(BatchTest, ACheckGoesOnAfterAWrongPasswordAndARekeyStops) {
    for (const char* name : {"a", "b", "c"}) {
        WriteAll(dir / name, name);
        RunFiles({dir / name}, true, std::string(name) == "b" ? "other" : "pw");
    }
    const auto files = Paths({"a.tlk", "b.tlk", "c.tlk"});
    // b counts as a wrong password but c is still checked, and stoppedAt stays -1 for a run that
    // did not stop.
    BatchCounts counts = RunCheck(files, "pw", observer, log, messages, digester, settings);
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.wrongPassword, 1);
    EXPECT_EQ(counts.stoppedAt, -1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.tlk is intact.", "c.tlk is intact."}));
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::WrongPassword, FileOutcome::Done}));

    const std::string c = ReadAll(files[2]);
    // The rekey stops at b, so c is NotTried, and the bytes saved above show it unchanged.
    counts = RunRekey(files, "pw", "new", observer, log, messages, digester, settings);
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(counts.wrongPassword, 1);
    EXPECT_EQ(counts.stoppedAt, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"a.tlk rekeyed."});
    EXPECT_EQ(Outcomes(),
              (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::WrongPassword, FileOutcome::NotTried}));
    EXPECT_EQ(ReadAll(files[2]), c);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BatchTest, AFileDeletedBeforeTheRunCountsAsDoneAndIsToldAsGone) {
    WriteAll(dir / "b", "b");
    // The missing file comes first; it counts both as done and as gone, gets a Gone report, and
    // gets no log line.
    const BatchCounts counts = RunFiles(Paths({"gone", "b"}), true, "pw");
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.gone, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"b encrypted."});
    EXPECT_EQ(log.reports, (std::vector<FileReport>{{0, dir / "gone", FileOutcome::Gone, ""},
                                                    {1, dir / "b", FileOutcome::Done, ""}}));
}

TEST_F(BatchTest, AFileThatFailsShowsErrorAndTheRunGoesOn) {
    WriteAll(dir / "a", "a");
    WriteAll(dir / "c", "c");
    ASSERT_EQ(symlink("a", (dir / "b").c_str()), 0);  // ProcessFile refuses links with pfError
    // Called without FilterSelection, so the link reaches the run.
    const BatchCounts counts = RunFiles(Paths({"a", "b", "c"}), true, "pw");
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.errors, 1);
    // The failure shows a single Error message, and the two other files are still encrypted.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Error..."});
    EXPECT_EQ(messages.kinds, std::vector<MessageKind>{MessageKind::Error});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a encrypted.", "c encrypted."}));
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Failed, FileOutcome::Done}));
}

// An error that ends the run leaves with its own message, after the log has
// heard that the file it hit failed and the rest were not tried.
TEST_F(BatchTest, AnErrorThatEndsTheRunIsToldForEveryFileBeforeItLeaves) {
    for (const char* name : {"a", "b", "c"}) WriteAll(dir / name, std::string(4000, *name));
    // In the middle of the second file's transform.
    observer.onPump = [&] {
        const auto& calls = observer.calls;
        // The newest call is this pump, so calls[size - 2] is the call before it. A pos there
        // means a pump inside the transform, not the one after a status. One log line means the
        // first file is done.
        if (log.lines.size() == 1 && calls[calls.size() - 2].rfind("pos ", 0) == 0) {
            throw std::runtime_error("the disk went away");
        }
    };
    // The exception leaves RunFiles, yet the log already has a report for all three files, and the
    // failed one carries the exception text.
    EXPECT_THROW(RunFiles(Paths({"a", "b", "c"}), true, "pw"), std::runtime_error);
    EXPECT_EQ(log.reports, (std::vector<FileReport>{{0, dir / "a", FileOutcome::Done, ""},
                                                    {1, dir / "b", FileOutcome::Failed, "the disk went away"},
                                                    {2, dir / "c", FileOutcome::NotTried, ""}}));
    // b is left under its own name with no b.tlk beside it, and c is untouched.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "b", "c"}));
}

// A refused file gets its own message, counts as an error, and the run goes
// on with the next file.
TEST_F(BatchTest, ARefusedFileIsNamedAndTheRunGoesOn) {
    // b.tlk exists beforehand, so encrypting b would clash with it.
    for (const char* name : {"a", "b", "b.tlk", "c"}) WriteAll(dir / name, name);
    const BatchCounts counts = RunFiles(Paths({"a", "b", "c"}), true, "pw");
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.errors, 1);
    // The refused file counts both as an error and as refused.
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"File \"" + (dir / "b") + "\" was not encrypted, because \"" +
                                                       (dir / "b.tlk") + "\" already exists. Rename or move one of "
                                                       "the two and try again."});
    EXPECT_EQ(messages.kinds, std::vector<MessageKind>{MessageKind::Warning});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a encrypted.", "c encrypted."}));
    ASSERT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports[1].outcome, FileOutcome::Refused);
    EXPECT_EQ(log.reports[1].reason,
              "\"" + (dir / "b.tlk") + "\" already exists. Rename or move one of the two and try again.");
    // Neither b nor the existing b.tlk is changed.
    EXPECT_EQ(ReadAll(dir / "b"), "b");
    EXPECT_EQ(ReadAll(dir / "b.tlk"), "b.tlk");
}

// A file named twice, by the same name or by another name of it, is worked
// on once: never encrypted twice, and no message about its second naming.
TEST_F(BatchTest, AFileNamedTwiceIsHandledOnce) {
    WriteAll(dir / "a", "alpha");
    // The same name twice gives only one encryption and one log line.
    BatchCounts counts = RunFiles(Paths({"a", "a"}), true, "pw");
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"a encrypted."});
    const std::string encrypted = ReadAll(dir / "a.tlk");

    // A hard link makes b.tlk a second name of the same file as a.tlk.
    ASSERT_EQ(link((dir / "a.tlk").c_str(), (dir / "b.tlk").c_str()), 0);
    // The later namings are Repeated with no message and no error. b.tlk keeps the ciphertext
    // because the file is decrypted only once, under a.tlk.
    counts = RunFiles(Paths({"a.tlk", "b.tlk", "a.tlk"}), false, "pw");
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(counts.errors, 0);
    EXPECT_EQ(log.lines, std::vector<std::string>{"a.tlk decrypted."});
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Repeated, FileOutcome::Repeated}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b.tlk"}));
    EXPECT_EQ(ReadAll(dir / "a"), "alpha");
    EXPECT_EQ(ReadAll(dir / "b.tlk"), encrypted);
    EXPECT_TRUE(messages.shown.empty());
}

// A stop asked for in the middle of the second file, in either direction and
// with either kind of working file: the first file stays done, the second is
// exactly as it was, the third is untouched, and no working file is left.
TEST_F(BatchTest, ACancelledRunLeavesTheCurrentFileAsItWas) {
    for (const auto& [encrypt, unnamed] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(std::string(encrypt ? "encrypt, " : "decrypt, ") + (unnamed ? "unnamed" : "named"));
        // Chooses between the two kinds of working file the run can use.
        settings.unnamedWorkingFiles = unnamed;
        // A fresh folder for each combination, so files from one pass do not meet the next.
        TempDir here;
        const std::string ext = encrypt ? "" : ".tlk";
        std::vector<std::string> files, before;
        for (const char* name : {"a", "b", "c"}) {
            // 64 KiB of random bytes per file, seeded from the file's first letter, so that the
            // tenth pump falls inside the second file.
            WriteAll(here / name, test::RandomBytes(64 * 1024, static_cast<uint32_t>(*name)));
            // For decrypting, each file is encrypted first, while no pump hook is set.
            if (!encrypt) RunFiles({here / name}, true, "pw");
            files.push_back(here / (name + ext));
            before.push_back(ReadAll(files.back()));
        }
        int pumpsInSecondFile = 0;
        observer.onPump = [&] {
            // One log line means the first file is done; the tenth pump after that asks for a
            // stop.
            if (log.lines.size() == 1 && ++pumpsInSecondFile == 10) observer.cancel = true;
        };
        const BatchCounts counts = RunFiles(files, encrypt, "pw");
        // Reset because the observer is shared with the next pass, whose own encrypt runs must not
        // be cancelled.
        observer.onPump = nullptr;
        observer.cancel = false;
        EXPECT_TRUE(counts.cancelled);
        EXPECT_EQ(counts.done, 1);
        EXPECT_EQ(counts.stoppedAt, 1);
        EXPECT_EQ(ReadAll(files[1]), before[1]);
        EXPECT_EQ(ReadAll(files[2]), before[2]);
        // Only the first file changed its name, and no working file remains in the folder.
        EXPECT_EQ(here.Names(), (std::vector<std::string>{encrypt ? "a.tlk" : "a", "b" + ext, "c" + ext}));
        EXPECT_EQ(log.lines, std::vector<std::string>{"a" + ext + (encrypt ? " encrypted." : " decrypted.")});
        EXPECT_EQ(Outcomes(),
                  (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Cancelled, FileOutcome::NotTried}));
    }
}

TEST_F(BatchTest, ACancelBetweenFilesTouchesNoFurtherFile) {
    for (const char* name : {"a", "b"}) WriteAll(dir / name, name);
    // Assigns rather than only setting, so cancel is false until the first file is logged and true
    // from then on.
    observer.onPump = [&] { observer.cancel = log.lines.size() == 1; };
    const BatchCounts counts = RunFiles(Paths({"a", "b"}), true, "pw");
    EXPECT_TRUE(counts.cancelled);
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(counts.stoppedAt, 1);
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::NotTried}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.tlk", "b"}));
}

// A damaged container in the middle of a batch is refused by name and the
// run goes on with the next file.
TEST_F(BatchTest, ADamagedFileMidBatchIsNamedAndTheRunGoesOn) {
    for (const char* name : {"g1", "g2"}) {
        WriteAll(dir / name, name);
        RunFiles({dir / name}, true, "pw");
    }
    // Carries the marker after thirteen bytes, so it is treated as a Tarnlok file, but the run
    // refuses it as damaged.
    WriteAll(dir / "bad.tlk", std::string(13, 'b') + kMarker + std::string(32, 'A'));
    const BatchCounts counts = RunFiles(Paths({"g1.tlk", "bad.tlk", "g2.tlk"}), false, "pw");
    EXPECT_EQ(counts.done, 2);
    EXPECT_EQ(counts.refused, 1);
    const std::string reason = "it is damaged: Invalid file format.";
    EXPECT_EQ(messages.shown,
              std::vector<std::string>{"File \"" + (dir / "bad.tlk") + "\" was not decrypted, because " + reason});
    // The report carries the same reason as the message, along with the decrypt errand.
    EXPECT_EQ(log.reports[1], (FileReport{1, dir / "bad.tlk", FileOutcome::Refused, reason, Errand::Decrypt}));
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Done, FileOutcome::Refused, FileOutcome::Done}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.tlk", "g1", "g2"}));
}

// A digester that fails as the memory runs out.
class NoMemoryDigester : public Md5FileDigester {
public:
    // Throws as soon as a digest begins, before any file is changed.
    void BeginDigest() override { throw std::bad_alloc(); }
};

// A failure that is the file's own (here: its folder cannot be written to,
// a read-only file system for root, a read-only folder for anyone else)
// names the file, never a working file, and the cause, and the run goes on.
TEST_F(BatchTest, AFileOfItsOwnFailsAndTheRunGoesOn) {
    TempDir locked;
    WriteAll(locked / "a", "a");
    // Root passes permission checks, so it needs a read-only file system; for anyone else, a
    // folder without write permission is enough.
    const bool root = geteuid() == 0;
    std::string cause = "Permission denied.";
    if (root) {
        // Skips the test when no tmpfs can be mounted.
        if (mount("tarnlok-test", locked.path().c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs";
        // Written again because the new mount hides what was in the folder.
        WriteAll(locked / "a", "a");
        // Remounts the same tmpfs read-only, so neither a.tlk nor any working file can be created
        // there.
        ASSERT_EQ(mount("tarnlok-test", locked.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
        cause = "Read-only file system.";
    } else {
        // 0500 keeps read and search but takes away write, so nothing can be created in the
        // folder.
        ASSERT_EQ(chmod(locked.path().c_str(), 0500), 0);
    }
    WriteAll(dir / "b", "b");
    const BatchCounts counts = RunFiles({locked / "a", dir / "b"}, true, "pw");
    if (root) {
        // MNT_DETACH detaches the mount even while it is still busy.
        umount2(locked.path().c_str(), MNT_DETACH);
    } else {
        chmod(locked.path().c_str(), 0700);
    }
    EXPECT_EQ(counts.done, 1);
    EXPECT_EQ(counts.errors, 1);
    // The message names a and the system's cause, never a working file.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cannot encrypt file \"" + (locked / "a") + "\". " + cause});
    EXPECT_EQ(log.reports[0].reason, cause);
    EXPECT_EQ(Outcomes(), (std::vector<FileOutcome>{FileOutcome::Failed, FileOutcome::Done}));
    // b, in the other folder, is still encrypted.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"b.tlk"});
}

TEST_F(BatchTest, ALackOfMemoryEndsTheRunWithASentence) {
    for (const char* name : {"a", "b"}) WriteAll(dir / name, name);
    NoMemoryDigester failing;
    try {
        // Called directly so that the failing digester replaces the fixture's one.
        RunBatch(Paths({"a", "b"}), true, "pw", observer, log, messages, failing, settings);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The bad_alloc reaches the caller as a runtime_error that names the first file.
        EXPECT_EQ(std::string(e.what()),
                  "Cannot encrypt file \"" + (dir / "a") + "\". There was not enough memory; the run ended there.");
    }
    // Before leaving, the log hears that a failed for lack of memory and that b was not tried, and
    // no file has changed.
    EXPECT_EQ(log.reports, (std::vector<FileReport>{{0, dir / "a", FileOutcome::Failed, "There was not enough memory."},
                                                    {1, dir / "b", FileOutcome::NotTried, ""}}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tarnlok
