#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace tarnlok {
namespace {

// The tick count goes on in milliseconds, as the system's steady clock does
// over the same stretch (give or take the tick's coarseness on Windows).
TEST(TickCount, CountsMillisecondsAlongTheSteadyClock) {
    using std::chrono::steady_clock;
    const auto steadyStart = steady_clock::now();
    const uint32_t start = TickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t ticks = TickCountMs() - start;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - steadyStart).count();
    EXPECT_GE(ticks, 280u);
    EXPECT_NEAR(static_cast<double>(ticks), static_cast<double>(elapsed), 40.0);
}

}  // namespace
}  // namespace tarnlok
