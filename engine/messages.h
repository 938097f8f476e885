// The engine's channels to whoever runs it: the message box, the progress
// display and the list of result lines. The window, the command line and
// the tests each supply their own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarnlok {

// What a run does to each file. The window program offers the first two.
enum class Errand {
    Encrypt,
    Decrypt,
    // Proves that each Tarnlok file opens with the password and that its
    // contents match its stored digest; writes nothing.
    Check,
    // Gives each Tarnlok file a new password; its plain contents never
    // reach the disk.
    Rekey,
};

enum class MessageKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// Bit n of a button set stands for the button of value n.
enum MessageButton : unsigned {
    mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3, mbAbort = 4, mbRetry = 5,
    mbIgnore = 6, mbAll = 7, mbNoToAll = 8, mbYesToAll = 9, mbHelp = 10,
};
using MessageButtons = unsigned;
constexpr MessageButtons ButtonSet(MessageButton b) { return 1u << b; }

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally and returns its result (1 for OK, ...).
    virtual int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                               int helpContext) = 0;
};

// The status text is the one line that the window shows ("Progress.. File
// 2 of 5.."); the rest is data, from which other front ends make their own
// words.
class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void ReportStatus(const std::string& text) = 0;
    // Told as the run comes to each file of its list, right after the
    // status text that names it: `index` counts from 0, `count` is the
    // number of files in the list.
    virtual void FileStarted(size_t /*index*/, size_t /*count*/) {}
    virtual void ReportProgressMax(long long max) = 0;
    virtual void ReportProgress(long long position) = 0;
    virtual void PumpEvents() = 0;
    // Asked by the engine right after every PumpEvents and KeepAlive: true
    // stops the run. The file being worked on is then left exactly as it was
    // and its working files are removed; the files already done stay done.
    virtual bool CancelRequested() { return false; }
    // Called by the transform between two progress steps whenever about
    // 30 ms have passed since the last call or step, so that a window can
    // handle its pending events that often whatever the file's size and the
    // cipher's speed. Not part of the progress steps; does nothing unless
    // overridden.
    virtual void KeepAlive() {}
};

// What became of one file of a run's list.
enum class FileOutcome {
    Done,           // encrypted, decrypted, checked or rekeyed (its result line came before)
    AlreadyDone,    // a rekey found that the new password opens it already and left it as it was (its line came before)
    Gone,           // nothing was there any more when its turn came
    Repeated,       // named before in the list (by this or another of its names); worked on once
    Refused,        // left as it was, for the reason given
    Failed,         // left as it was: its new contents could not take its place, or an error ended the run there
    WrongPassword,  // the password does not open it; the run ended there
    Cancelled,      // the run was stopped while it was worked on; left as it was
    NotTried,       // the run ended before its turn
};

struct FileReport {
    size_t index = 0;  // in the run's list, from 0
    std::string path;
    FileOutcome outcome = FileOutcome::NotTried;
    // For Refused: why, as a clause without the file's name ("\"b.tlk\"
    // already exists. ..."), the end of the message that was shown. For
    // Failed: why, where known (for an error that ended the run, its
    // message). Else empty.
    std::string reason;
    // What the run did to its files.
    Errand errand = Errand::Encrypt;

    bool operator==(const FileReport&) const = default;
};

// Ordered result lines, one per file handled, and what became of each file
// of a run's list. The lines are the texts the window shows ("a.txt
// encrypted."); front ends that make their own words take them from the
// FileReport of each file (its path, the errand and the outcome), never
// from the lines.
class ResultLog {
public:
    virtual ~ResultLog() = default;
    virtual void Clear() = 0;
    virtual void Append(const std::string& line) = 0;
    // Told once for every entry of the run's list, in order: right after the
    // file's result line when it was done, and for the files after the one
    // where the run ended as NotTried. An error that ends the run is told as
    // the Failed outcome of its file (and the rest as NotTried) before it
    // leaves RunBatch.
    virtual void FileEnded(const FileReport&) {}
};

// A ResultLog that keeps its lines and reports in memory.
class VectorResultLog : public ResultLog {
public:
    void Clear() override {
        lines.clear();
        reports.clear();
    }
    void Append(const std::string& line) override { lines.push_back(line); }
    void FileEnded(const FileReport& report) override { reports.push_back(report); }
    std::vector<std::string> lines;
    std::vector<FileReport> reports;
};

}  // namespace tarnlok
