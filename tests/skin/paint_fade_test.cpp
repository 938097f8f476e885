// Fading between a control's normal and hot looks: the frames drawn in each
// direction, reversal mid-way, the end message, and the real window timer.
#include "paint_fixtures.h"
#include "skin/controls/sFade.h"
#include "skin/paint/sGraphUtils.h"
#include "skin_fixtures.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <vector>

using namespace tarnlok;
using paint_test::At;
using paint_test::Filled;
using paint_test::Grey;

namespace {

// A control whose normal look is grey 0 and hot look grey 200.
class FakeControl : public TsFadeOwner {
public:
    bool hot = false;
    bool gone = false;
    QImage cache = Filled(2, 2, Grey(0));
    std::vector<int> frames;  // grey level of each frame drawn
    int normalRepaints = 0;

    void Enter() {
        hot = true;
        StartFade(true, 5, iterations);
    }
    void Leave() {
        hot = false;
        StartFade(false, 5, iterations);
    }
    QImage& FadeCache() override { return cache; }
    void RepaintFadeCache() override { FillRect24(cache, BitmapRect(2, 2), Grey(hot ? 200 : 0)); }
    void DrawFadeFrame(const QImage& frame) override { frames.push_back(At(frame, 1, 1) & 0xFF); }
    void RepaintAfterFade() override { ++normalRepaints; }
    bool FadeOwnerGone() const override { return gone; }

    // Ticks until the timer is idle or gone; returns the number of ticks.
    int RunOut() {
        int ticks = 0;
        while (FadeTimer() && FadeTimer()->Direction != 0 && ticks < 100) {
            FadeTimer()->Tick();
            ++ticks;
        }
        return ticks;
    }
    int iterations = 5;  // BUTTON's FadingIterations in the built-in skin
};

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override { paint_test::EnsureApplication(); }
};

TEST_F(FadeTest, FiveFramesInAndSixOut) {
    FakeControl c;
    c.Enter();
    ASSERT_NE(c.FadeTimer(), nullptr);
    EXPECT_EQ(c.FadeTimer()->Interval(), 5);
    EXPECT_TRUE(c.FadeTimer()->Enabled());
    c.RunOut();
    // Levels 1 to 5: Mix(old, new, 255 - 51 * level).
    EXPECT_EQ(c.frames, (std::vector<int>{41, 80, 120, 160, 200}));
    EXPECT_EQ(c.FadeTimer()->FadeLevel, 5);
    EXPECT_FALSE(c.FadeTimer()->Enabled());

    c.frames.clear();
    c.Leave();
    c.RunOut();
    // Levels 5 down to 0, then the end message on the next tick.
    EXPECT_EQ(c.frames, (std::vector<int>{200, 160, 120, 80, 41, 1}));
    EXPECT_EQ(c.FadeTimer(), nullptr);  // discarded after the end message
    EXPECT_EQ(c.normalRepaints, 1);
}

TEST_F(FadeTest, BuiltInButtonFadesInFiveFramesAndOutInSix) {
    skin_test::ResetSkinState();
    auto manager = skin_test::BuiltInManager();
    const int i = GetSkinIndex("BUTTON");
    ASSERT_GE(i, 0);
    const TsSectionInfo button = SectionTable()[i];
    skin_test::ResetSkinState();
    ASSERT_TRUE(button.FadingEnabled);

    FakeControl c;
    c.hot = true;
    c.StartFade(true, button);
    EXPECT_EQ(c.FadeTimer()->Interval(), 5);
    c.RunOut();
    EXPECT_EQ(c.frames.size(), 5u);
    c.hot = false;
    c.StartFade(false, button);
    EXPECT_EQ(c.FadeTimer()->Interval(), 5);  // FadingIntervalIn both ways
    c.RunOut();
    EXPECT_EQ(c.frames.size(), 11u);
}

TEST_F(FadeTest, NoFramesWithoutIterations) {
    FakeControl c;
    c.iterations = 0;
    c.Enter();
    c.RunOut();
    c.Leave();
    c.RunOut();
    EXPECT_TRUE(c.frames.empty());
    EXPECT_EQ(c.FadeTimer(), nullptr);
}

TEST_F(FadeTest, ReversalContinuesFromTheCurrentLevel) {
    FakeControl c;
    c.Enter();
    c.FadeTimer()->Tick();  // level 1
    c.FadeTimer()->Tick();  // level 2, now at 3
    c.frames.clear();
    c.Leave();  // fading in at level 3: the way back takes levels 3 .. 0
    EXPECT_EQ(c.FadeTimer()->Iterations, 3);
    c.RunOut();
    EXPECT_EQ(c.frames, (std::vector<int>{200, 134, 67, 1}));

    // Leaving with no fade ever started: one frame at level 0.
    FakeControl d;
    d.hot = true;
    d.RepaintFadeCache();
    d.Leave();
    d.RunOut();
    EXPECT_EQ(d.frames, (std::vector<int>{1}));
}

TEST_F(FadeTest, StopsWhenTheControlIsGone) {
    FakeControl c;
    c.Enter();
    c.FadeTimer()->Tick();
    c.gone = true;
    c.FadeTimer()->Tick();
    EXPECT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.FadeTimer()->Direction, 0);
    EXPECT_FALSE(c.FadeTimer()->Enabled());
}

TEST_F(FadeTest, RunsOnTheWindowThreadsTimer) {
    FakeControl c;
    c.Enter();
    QElapsedTimer guard;
    guard.start();
    while (c.FadeTimer()->Direction != 0 && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(c.frames.size(), 5u);
    c.Leave();
    guard.restart();
    while (c.FadeTimer() && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(c.frames.size(), 11u);
    EXPECT_EQ(c.FadeTimer(), nullptr);
}

}  // namespace
