#include "platform/threads.h"

#include <pthread.h>
#include <signal.h>

namespace tarnlok {

std::thread StartThreadWithoutSignals(std::function<void()> work) {
    // A new thread inherits the signal mask of the thread that starts it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread thread;
    try {
        thread = std::thread(std::move(work));
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace tarnlok
