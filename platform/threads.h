// Threads the program starts for work of its own.
#pragma once

#include <functional>
#include <thread>

namespace tarnlok {

// Starts a thread that takes no signals: they stay with the threads that
// were there before, as if there were no second one. POSIX starts it with
// every signal blocked; Windows sends no signals to a program's threads (a
// console's Ctrl-C comes on a thread of the system's own), so it is a plain
// thread there. Throws std::system_error when no thread can be started.
std::thread StartThreadWithoutSignals(std::function<void()> work);

}  // namespace tarnlok
