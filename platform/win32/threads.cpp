/*
 * Starts `work` on a new std::thread with no setup beforehand.
 */
#include "platform/threads.h"

namespace tarnlok {

std::thread StartThreadWithoutSignals(std::function<void()> work) { return std::thread(std::move(work)); }

}  // namespace tarnlok
