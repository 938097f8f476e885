// Signals that stop tarnlok-cli: SIGINT, SIGTERM and SIGHUP only set a flag.
// The run then ends at its next step with the current file as it was, and
// the program ends as the signal would have ended it.
#pragma once

#include <signal.h>

#include <string>

namespace tarnlok::cli {

// Catches the stop signals. A signal that is ignored on entry (nohup) stays
// ignored.
void CatchStopSignals();

// 0, or the first stop signal that came.
int StopSignal();

// "SIGINT" and the like.
std::string SignalName(int signal);

// Ends the process as `signal` does by default, so that the shell sees 128 +
// the signal's number. SIGQUIT ends with that status but without its core
// file, which could hold the password.
[[noreturn]] void EndBySignal(int signal);

// While a password is read, SIGQUIT stops the program too (so that the
// terminal gets its echo back); the earlier action comes back afterwards.
class QuitStopsWhileAsking {
public:
    QuitStopsWhileAsking();
    ~QuitStopsWhileAsking();
    QuitStopsWhileAsking(const QuitStopsWhileAsking&) = delete;
    QuitStopsWhileAsking& operator=(const QuitStopsWhileAsking&) = delete;

private:
    struct sigaction previous_{};
    bool caught_ = false;
};

// Blocks the stop signals for its lifetime; Unblocked() is the mask to wait
// under (ppoll), so that a signal can only arrive while waiting.
class StopSignalsBlocked {
public:
    StopSignalsBlocked();
    ~StopSignalsBlocked();
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;
    const sigset_t* Unblocked() const { return &previous_; }

private:
    sigset_t previous_{};
};

}  // namespace tarnlok::cli
