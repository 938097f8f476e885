#include "cli/signals.h"

#include "cli/posix/jobcontrol.h"

#include <signal.h>
#include <unistd.h>

namespace tarnlok::cli {

namespace {

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_suspend = 0;
volatile sig_atomic_t g_continued = 0;

void OnStopSignal(int signal) {
    if (g_stopSignal == 0) g_stopSignal = signal;
}

void OnSuspend(int) { g_suspend = 1; }
void OnContinue(int) { g_continued = 1; }

void SetHandler(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, previous);
}

bool Take(volatile sig_atomic_t& flag) {
    const bool set = flag != 0;
    flag = 0;
    return set;
}

// Sends `signal` to `target` (kill's sense) with it, SIGCONT and the stop
// signals let through, so that a stop it causes and the continue that ends it
// happen here; true when the process was continued.
bool StopAndWait(pid_t target, int signal) {
    sigset_t let;
    sigemptyset(&let);
    // The stop signals too: a job that is killed while it waits ends.
    for (int s : {signal, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&let, s);
    sigset_t previous;
    sigprocmask(SIG_UNBLOCK, &let, &previous);
    g_continued = 0;
    // A stop takes effect before kill returns, and the continue's handler
    // runs before it returns too.
    kill(target, signal);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Take(g_continued);
}

// Installs `handler` unless the signal is ignored; `previous` gets the action
// that was in place. SA_RESTART: file work goes on undisturbed until the next
// step.
bool Catch(int signal, struct sigaction* previous, void (*handler)(int) = OnStopSignal) {
    struct sigaction current{};
    sigaction(signal, nullptr, &current);
    if (previous != nullptr) *previous = current;
    if (current.sa_handler == SIG_IGN) return false;
    SetHandler(signal, handler);
    return true;
}

}  // namespace

void PrepareProcess() {
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
}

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
        sigaction(signal, &action, nullptr);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
    }
    _exit(128 + signal);
}

QuitStopsWhileAsking::QuitStopsWhileAsking() { caught_ = Catch(SIGQUIT, &previous_); }

QuitStopsWhileAsking::~QuitStopsWhileAsking() {
    if (caught_) sigaction(SIGQUIT, &previous_, nullptr);
}

JobControlWhileAsking::JobControlWhileAsking() {
    g_suspend = 0;
    g_continued = 0;
    SetHandler(SIGCONT, OnContinue, &previousContinue_);
    stopCaught_ = Catch(SIGTSTP, &previousStop_, OnSuspend);
}

JobControlWhileAsking::~JobControlWhileAsking() {
    if (stopCaught_) sigaction(SIGTSTP, &previousStop_, nullptr);
    sigaction(SIGCONT, &previousContinue_, nullptr);
}

bool JobControlWhileAsking::TakeSuspend() { return Take(g_suspend); }

bool JobControlWhileAsking::TakeContinue() { return Take(g_continued); }

void JobControlWhileAsking::Suspend() {
    SetHandler(SIGTSTP, SIG_DFL);
    StopAndWait(getpid(), SIGTSTP);
    SetHandler(SIGTSTP, OnSuspend);
    g_suspend = 0;
}

bool JobControlWhileAsking::WaitForTerminal() {
    // The system does not stop a job for a read of the terminal when SIGTTIN
    // is ignored or blocked; it fails the read instead. The same holds here.
    struct sigaction current{};
    sigaction(SIGTTIN, nullptr, &current);
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    if (current.sa_handler == SIG_IGN || sigismember(&blocked, SIGTTIN)) return false;
    return StopAndWait(0, SIGTTIN);
}

StopSignalsBlocked::StopSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT}) sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tarnlok::cli
