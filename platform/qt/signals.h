// SIGTERM, SIGHUP and SIGINT as a call on the window thread: the handler
// only writes to a pipe, whose reading end the event loop watches, so the
// call comes between two events like any other (also while a run handles
// pending events).
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarnlok {

class TerminationSignals {
public:
    // One instance at a time. `onSignal` is called after one or more of
    // these signals have arrived while the instance lives. A signal that is
    // ignored when the instance is made stays ignored.
    explicit TerminationSignals(std::function<void()> onSignal);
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
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
};

// Ends the process as `signal` does when it is not caught, so that the
// caller sees 128 + n from a shell (and the signal from wait). Used once
// the program has finished what a signal asked it to.
[[noreturn]] void EndBySignal(int signal);

}  // namespace tarnlok
