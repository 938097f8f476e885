// SIGTERM, SIGHUP and SIGINT as a call on the window thread. A signal that
// was ignored when the watch began (nohup, or a job started in the
// background by a shell without job control) stays ignored, and every
// signal gets its earlier action back when the watch ends.
#include "platform/qt/signals.h"

#include <signal.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

// Runs the event loop until `calls` reaches `wanted` or a while has passed.
void PumpUntil(const int& calls, int wanted) {
    for (int i = 0; i < 50 && calls < wanted; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(TerminationSignalsTest, AnIgnoredSignalStaysIgnoredAndTheOthersCall) {
    int argc = 1;
    char name[] = "platform_qt_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction hangUpBefore{};
    struct sigaction terminateBefore{};
    sigaction(SIGHUP, &ignore, &hangUpBefore);
    sigaction(SIGTERM, nullptr, &terminateBefore);

    int calls = 0;
    {
        TerminationSignals watch([&calls] { ++calls; });
        raise(SIGHUP);
        PumpUntil(calls, 1);
        EXPECT_EQ(calls, 0);
        raise(SIGTERM);
        PumpUntil(calls, 1);
        EXPECT_EQ(calls, 1);
    }
    struct sigaction now{};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, terminateBefore.sa_handler);
    sigaction(SIGHUP, &hangUpBefore, nullptr);
}

}  // namespace
}  // namespace tarnlok
