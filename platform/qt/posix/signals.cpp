/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the Qt event loop. The handler writes the signal
 * number as one byte into a non-blocking pipe, and a socket notifier on the read end runs Drain,
 * which empties the pipe and calls onSignal. The write end and the first signal received are
 * process-wide, so the constructor refuses a second watcher while one exists.
 */
#include "platform/qt/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace tarnlok {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_writeEnd = -1;
volatile sig_atomic_t g_received = 0;
struct sigaction g_previous[std::size(kSignals)];
bool g_caught[std::size(kSignals)];

extern "C" void NoteSignal(int signal) {
    // errno is saved and restored because write may change it under the interrupted code.
    const int saved = errno;
    // Only the first signal is kept, so Received reports the earliest one.
    if (g_received == 0) g_received = signal;
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a pending note; nothing is lost.
    [[maybe_unused]] ssize_t written = write(g_writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

// The session ends by signals here, and asks no one before: `busy` is not
// needed.
TerminationSignals::TerminationSignals(std::function<void()> onSignal, std::function<bool()> busy)
    : onSignal_(std::move(onSignal)), busy_(std::move(busy)) {
    if (g_writeEnd != -1) throw std::logic_error("Signals are already being watched");
    g_received = 0;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("Cannot watch for signals: ") + std::strerror(errno));
    readEnd_ = ends[0];
    g_writeEnd = ends[1];
    auto notifier = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
    watcher_ = std::move(notifier);
    struct sigaction action{};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        // A signal ignored on entry (nohup, a job that a shell without job
        // control started in the background) stays ignored.
        sigaction(kSignals[i], nullptr, &g_previous[i]);
        g_caught[i] = g_previous[i].sa_handler != SIG_IGN;
        if (g_caught[i]) sigaction(kSignals[i], &action, nullptr);
    }
}

// Previous handlers are restored before the pipe is closed, so no handler is left writing to a
// closed descriptor.
TerminationSignals::~TerminationSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_caught[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    watcher_.reset();
    close(g_writeEnd);
    close(readEnd_);
    g_writeEnd = -1;
}

int TerminationSignals::Received() const { return g_received; }

void EndBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // With the default action restored and the signal unblocked, raise ends the process by that
    // signal; _exit with 128 plus the number is used if raise returns.
    raise(signal);
    _exit(128 + signal);
}

void TerminationSignals::Drain() {
    char bytes[16];
    bool any = false;
    while (read(readEnd_, bytes, sizeof bytes) > 0) any = true;
    if (any) onSignal_();
}

}  // namespace tarnlok
