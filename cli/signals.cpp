/*
 * Stop signals are caught by a handler that only records which came first. The run polls that
 * record through StopSignal and ends with EndBySignal. QuitStopsWhileAsking adds SIGQUIT for its
 * lifetime, and StopSignalsBlocked holds the signals back for its lifetime.
 */
#include "cli/signals.h"

#include <unistd.h>

namespace tarnlok::cli {

namespace {

volatile sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int signal) {
    // Later signals never overwrite the first, so the first one is both reported and re-raised.
    if (g_stopSignal == 0) g_stopSignal = signal;
}

// Installs the flag handler unless the signal is ignored; `previous` gets the
// action that was in place.
bool Catch(int signal, struct sigaction* previous) {
    struct sigaction current{};
    sigaction(signal, nullptr, &current);
    if (previous != nullptr) *previous = current;
    // Returns false so that the caller knows nothing was installed and nothing needs restoring.
    if (current.sa_handler == SIG_IGN) return false;
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file work goes on undisturbed until the next step
    sigaction(signal, &action, nullptr);
    return true;
}

}  // namespace

void CatchStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) Catch(signal, nullptr);
}

int StopSignal() { return g_stopSignal; }

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "signal " + std::to_string(signal);
    }
}

void EndBySignal(int signal) {
    if (signal != SIGQUIT) {
        struct sigaction action{};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        // The default action is restored first so that the raise ends the process instead of
        // setting the flag. The signal is unblocked because, while blocked, as inside
        // StopSignalsBlocked, it would stay pending.
        sigaction(signal, &action, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
    }
    // SIGQUIT skips the raise, whose default action writes a core file. Either way the exit status
    // is 128 + the signal's number.
    _exit(128 + signal);
}

QuitStopsWhileAsking::QuitStopsWhileAsking() { caught_ = Catch(SIGQUIT, &previous_); }

QuitStopsWhileAsking::~QuitStopsWhileAsking() {
    // Restores only what the constructor installed; an ignored SIGQUIT was left untouched.
    if (caught_) sigaction(SIGQUIT, &previous_, nullptr);
}

StopSignalsBlocked::StopSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
    // The earlier mask is saved so that the destructor puts back exactly that mask, even when the
    // signals were already blocked.
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tarnlok::cli
