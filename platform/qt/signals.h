// The system's requests to end the program as a call on the window thread,
// which comes between two events like any other (also while a run handles
// pending events). On POSIX systems these are SIGTERM, SIGHUP and SIGINT:
// the handler only writes to a pipe, whose reading end the event loop
// watches. On Windows they are the end of the session (WM_QUERYENDSESSION),
// a WM_CLOSE that does not come from the window's own menu (taskkill's
// request to end), and the console's events where the program has a
// console; each is given the number of the POSIX signal it stands for.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace tarnlok {

class TerminationSignals {
public:
    // One instance at a time. `onSignal` is called after one or more of
    // these signals have arrived while the instance lives. A signal that is
    // ignored when the instance is made stays ignored. Where the system asks
    // before it ends the session (Windows), `busy` tells whether the
    // program has to finish something first: the session then waits for
    // the program to end (without `busy`, it never waits).
    explicit TerminationSignals(std::function<void()> onSignal, std::function<bool()> busy = {});
    // Puts the previous handlers back.
    ~TerminationSignals();
    // The first of these signals that arrived while the instance lived; 0
    // for none.
    int Received() const;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Drain();

    std::function<void()> onSignal_;
    std::function<bool()> busy_;
    // What watches for the signals on the window thread.
    std::unique_ptr<QObject> watcher_;
    int readEnd_ = -1;
};

// Ends the process as `signal` does when it is not caught, so that the
// caller sees 128 + n from a shell (and the signal from wait, where there
// are signals). Used once the program has finished what a signal asked it
// to.
[[noreturn]] void EndBySignal(int signal);

}  // namespace tarnlok
