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
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void Drain();

    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int readEnd_ = -1;
};

}  // namespace tarnlok
