/*
 * Gives the millisecond tick from the system's own count on Windows, and from the monotonic clock
 * elsewhere.
 */
#include "platform/clock.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <time.h>
#endif

namespace tarnlok {

#ifdef _WIN32

uint32_t TickCountMs() { return GetTickCount(); }

#else

uint32_t TickCountMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncating to 32 bits makes it wrap every 2^32 ms, as GetTickCount does.
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

#endif

}  // namespace tarnlok
