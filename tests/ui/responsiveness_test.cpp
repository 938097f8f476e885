// The window stays responsive while it works: during a long encryption it
// handles its events at least every tenth of a second, measured by a timer
// that notes when each of its ticks comes. Time that a loaded machine gives
// to other programs is not held against the window.
#include "skin/controls/sButton.h"
#include "tests/ui/program_windows.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long this thread has waited, runnable, for a processor: time that a
// loaded machine takes from it, not time it spent without handling events.
// 0 where the system does not tell.
Clock::duration TimeWaitingForAProcessor() {
    std::ifstream stats("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    if (!(stats >> running >> waiting)) return {};
    return std::chrono::nanoseconds(waiting);
}

using ResponsivenessTest = test::MainWindowTest;

TEST_F(ResponsivenessTest, ALongEncryptionHandlesEventsAtLeastEveryTenthOfASecond) {
    // A file of 1 GiB, whose progress steps are each about 10 MiB of work,
    // far apart at the cipher's speed; the file is a hole, so that reading
    // it costs nothing. The run is stopped after two seconds.
    const std::string big = dir / "big.bin";
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 1ull << 30);
    Go(std::vector<std::string>{big});

    struct Tick {
        Clock::time_point at;
        Clock::duration waited;
    };
    std::vector<Tick> ticks;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!form->Running()) return;
        ticks.push_back({Clock::now(), TimeWaitingForAProcessor()});
        if (ticks.back().at - ticks.front().at > std::chrono::seconds(2) && form->StopButton()->isEnabled())
            form->StopButton()->click();
    });
    timer.start();
    CloseResultWindowWhenShown();
    EncryptWith("pw");
    timer.stop();

    ASSERT_TRUE(resultShown);
    EXPECT_EQ(resultLines,
              std::vector<std::string>{
                  "big.bin was not encrypted: the run was cancelled while it was worked on; it is as it was."});
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.bin"});
    ASSERT_GE(ticks.size(), 20u);
    Clock::duration longest{}, longestOnTheClock{};
    for (size_t i = 1; i < ticks.size(); ++i) {
        const Clock::duration gap = ticks[i].at - ticks[i - 1].at;
        longestOnTheClock = std::max(longestOnTheClock, gap);
        longest = std::max(longest, gap - (ticks[i].waited - ticks[i - 1].waited));
    }
    const auto ms = [](Clock::duration d) {
        return static_cast<long long>(std::chrono::duration_cast<milliseconds>(d).count());
    };
    EXPECT_LT(longest, milliseconds(100)) << "longest gap " << ms(longest) << " ms (" << ms(longestOnTheClock)
                                          << " ms on the clock, " << ticks.size() << " ticks)";
    std::printf("longest gap between two ticks: %lld ms (%lld ms on the clock), %zu ticks\n", ms(longest),
                ms(longestOnTheClock), ticks.size());
}

}  // namespace
}  // namespace tarnlok
