// The engine's channels to whoever runs it: the message box, the progress
// display and the list of result lines. The window, the command line and
// the tests each supply their own.
#pragma once

#include <string>
#include <vector>

namespace tarnlok {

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

class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void ReportStatus(const std::string& text) = 0;
    virtual void ReportProgressMax(long long max) = 0;
    virtual void ReportProgress(long long position) = 0;
    virtual void PumpEvents() = 0;
    // Asked by the engine right after every PumpEvents: true stops the run.
    // The file being worked on is then left exactly as it was and its working
    // files are removed; the files already done stay done.
    virtual bool CancelRequested() { return false; }
};

// Ordered result lines, one per file handled.
class ResultLog {
public:
    virtual ~ResultLog() = default;
    virtual void Clear() = 0;
    virtual void Append(const std::string& line) = 0;
};

// A ResultLog that keeps its lines in memory.
class VectorResultLog : public ResultLog {
public:
    void Clear() override { lines.clear(); }
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

}  // namespace tarnlok
