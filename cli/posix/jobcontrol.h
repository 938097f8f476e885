// Job control while tarnlok-cli asks for the password on a terminal: the
// terminal given back at Ctrl-Z and SIGQUIT, and signals held back between
// reads. POSIX only.
#pragma once

#include <signal.h>

namespace tarnlok::cli {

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

// While a password is asked on a terminal, Ctrl-Z (SIGTSTP) and a continue
// (SIGCONT) only set flags, which the prompt takes up between reads: it puts
// the terminal back before it stops, and turns echo off again and asks anew
// once it is continued. A SIGTSTP that is ignored on entry stays ignored.
// The earlier actions come back afterwards.
class JobControlWhileAsking {
public:
    JobControlWhileAsking();
    ~JobControlWhileAsking();
    JobControlWhileAsking(const JobControlWhileAsking&) = delete;
    JobControlWhileAsking& operator=(const JobControlWhileAsking&) = delete;

    // True once for each Ctrl-Z and each continue that came since the last call.
    bool TakeSuspend();
    bool TakeContinue();

    // Stops the process as SIGTSTP does by default; returns once it is
    // continued.
    void Suspend();

    // Stops the job (the process group) as a read of the terminal from the
    // background does, so that the shell tells the user that it waits; returns
    // true once continued, false when the job cannot be stopped (its process
    // group is orphaned, or SIGTTIN is ignored or blocked), as the system then
    // lets it go on.
    bool WaitForTerminal();

private:
    struct sigaction previousStop_{};
    struct sigaction previousContinue_{};
    bool stopCaught_ = false;
};

// Blocks the stop signals for its lifetime; Unblocked() is the mask to wait
// under (ppoll), so that a signal can only arrive while waiting. SIGTSTP and
// SIGCONT are held back with them, for JobControlWhileAsking.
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
