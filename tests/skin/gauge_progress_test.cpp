// The gauge: the frame from its section, the bar from PROGRESSH or
// PROGRESSV over it, the percentage text, and the plain look without a skin.
#include "gauge_fixtures.h"
#include "skin/controls/sGauge.h"

#include <gtest/gtest.h>

using namespace tarnlok;
using namespace gauge_test;

namespace {

// The frame and bar colours differ, so CountColor can tell the pixels of the GAUGE section from
// those of the bar.
constexpr TsColor kFrame = 0x203040;
constexpr TsColor kBar = 0x40C0F0;

class GaugeTest : public SkinTest {};

// One row of the table below. expectedBar is the bar's length in pixels: along the width for
// gkHorizontalBar, along the height for gkVerticalBar, and 0 where the case expects no bar at all.
struct BarCase {
    const char* name;
    TsGaugeKind kind;
    int width, height;
    long long min, max, progress;
    bool withBarSection;
    int expectedBar;  // pixels along the bar's direction
};

}  // namespace

// Each expected length is the exact share truncated. For example, 209 * 50 / 100 = 104.5 gives
// 104, 100 * 1 / 3 = 33.3 gives 33, and 90 * 50 / 100 = 45 for the vertical bar. A progress below
// the minimum, a range with min equal to max, a missing PROGRESSH section and the text-only kind
// all expect 0.
TEST_F(GaugeTest, BarCoversTheTruncatedShareOfTheGauge) {
    const BarCase cases[] = {
        {"half of 209", gkHorizontalBar, 209, 25, 0, 100, 50, true, 104},
        {"below the minimum", gkHorizontalBar, 209, 25, 10, 100, 3, true, 0},
        {"empty range", gkHorizontalBar, 209, 25, 5, 5, 5, true, 0},
        {"done", gkHorizontalBar, 209, 25, 0, 7, 7, true, 209},
        {"a third", gkHorizontalBar, 100, 10, 0, 3, 1, true, 33},
        {"no PROGRESSH section", gkHorizontalBar, 209, 25, 0, 100, 50, false, 0},
        {"vertical, from the bottom", gkVerticalBar, 20, 90, 0, 100, 50, true, 45},
        {"text only", gkText, 209, 25, 0, 100, 50, true, 0},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has the GAUGE frame; the bar sections exist only when withBarSection is set.
        std::vector<TsSkinGeneral> sections = {Section("GAUGE", kFrame)};
        if (c.withBarSection) {
            sections.push_back(Section("PROGRESSH", kBar));
            sections.push_back(Section("PROGRESSV", kBar));
        }
        UseSkin(sections);
        TsGauge gauge;
        gauge.ensurePolished();
        ASSERT_TRUE(gauge.SkinData.Skinned());
        gauge.resize(c.width, c.height);
        // The text is hidden so the percentage cannot add pixels that break the exact colour
        // counts below.
        gauge.SetShowText(false);
        gauge.SetKind(c.kind);
        gauge.SetMinValue(c.min);
        gauge.SetMaxValue(c.max);
        gauge.SetProgress(c.progress);
        const QImage img = Picture(gauge);
        if (c.kind == gkVerticalBar) {
            // The vertical bar grows from the bottom. For example, height 90 with bar 45 gives top
            // 45: rows 45 to 89 are bar and rows 0 to 44 are frame.
            const int top = c.height - c.expectedBar;
            EXPECT_EQ(CountColor(img, QRect(0, top, c.width, c.expectedBar), kBar), c.width * c.expectedBar);
            EXPECT_EQ(CountColor(img, QRect(0, 0, c.width, top), kFrame), c.width * top);
        } else {
            // The horizontal bar starts at column 0. With a = 209 in the "done" case the frame
            // rectangle has width 0 and must count 0 pixels.
            const int a = c.expectedBar;
            EXPECT_EQ(CountColor(img, QRect(0, 0, a, c.height), kBar), a * c.height);
            EXPECT_EQ(CountColor(img, QRect(a, 0, c.width - a, c.height), kFrame), (c.width - a) * c.height);
        }
        // The gauge keeps no picture between paints.
        EXPECT_TRUE(gauge.SkinData.CacheBmp.isNull());
    }
}

TEST_F(GaugeTest, BarBlendsOverTheGaugesOwnPictureAndTheGaugeOverItsParent) {
    // GAUGE fully transparent over the window behind it; PROGRESSH at 20 %
    // over the gauge: white over black keeps round(255 * (1 - 153 / 768)) = 204.
    UseSkin({Section("BACK", 0), Section("GAUGE", 0x00FF00, 100), Section("PROGRESSH", 0xFFFFFF, 20)});
    Backdrop back(300, 60, "BACK");
    // The backdrop's cache is black, so the fully transparent GAUGE section shows black wherever
    // the bar does not cover it.
    back.link.CacheBmp.fill(Qt::black);
    TsGauge gauge;
    gauge.setParent(&back.widget);
    // At width 209 a progress of 50 makes the bar 104 pixels wide, covering columns 0 to 103. That
    // is why columns 103 and 104 are checked below.
    gauge.setGeometry(8, 24, 209, 25);
    gauge.show();
    gauge.ensurePolished();
    gauge.SetShowText(false);
    gauge.SetProgress(50);
    const QImage img = Picture(gauge);
    EXPECT_EQ(Pixel(img, 0, 0), 0xCCCCCCu);
    EXPECT_EQ(Pixel(img, 103, 24), 0xCCCCCCu);
    EXPECT_EQ(Pixel(img, 104, 0), 0x000000u);  // the window behind, not the section's green
}

TEST_F(GaugeTest, PercentageIsWrittenInTheSectionsFontColour) {
    TsSkinGeneral frame = Section("GAUGE", kFrame);
    frame.FontColor = "255 -1 -1 -1 -1";
    UseSkin({frame});
    TsGauge gauge;
    gauge.ensurePolished();
    gauge.resize(120, 30);
    gauge.SetProgress(47);
    // With the text shown, more than ten pixels in the whole gauge pass CountTinted. Turning the
    // text off leaves none, which ties those pixels to the percentage.
    EXPECT_GT(CountTinted(Picture(gauge), QRect(0, 0, 120, 30), 2), 10);
    gauge.SetShowText(false);
    EXPECT_EQ(CountTinted(Picture(gauge), QRect(0, 0, 120, 30), 2), 0);
}

TEST_F(GaugeTest, ProgressIsClampedAndOnlyAChangeIsReported) {
    UseSkin({Section("GAUGE", kFrame)});
    TsGauge gauge;
    gauge.ensurePolished();
    int changes = 0;
    gauge.SetOnChange([&](TComponent*) { ++changes; });
    // Cleared so that the true read after SetProgress(250) can only come from that call.
    gauge.SkinData.BGChanged = false;
    gauge.SetProgress(47);  // the initial value
    EXPECT_EQ(changes, 0);
    // 250 lies above the range and is clamped to 100, which shows in both Progress and Text.
    gauge.SetProgress(250);
    EXPECT_EQ(gauge.Progress(), 100);
    EXPECT_EQ(gauge.Text(), "100%");
    EXPECT_TRUE(gauge.SkinData.BGChanged);
    EXPECT_EQ(changes, 1);
    // Setting the value the gauge already holds must not fire OnChange again.
    gauge.SetProgress(100);
    EXPECT_EQ(changes, 1);
    // A negative value is clamped to 0 and counts as a change from 100.
    gauge.SetProgress(-4);
    EXPECT_EQ(gauge.Text(), "0%");
    EXPECT_EQ(changes, 2);
}

TEST_F(GaugeTest, WithoutASkinTheGaugeDrawsItsColoursAndBorder) {
    TsGauge gauge;
    gauge.ensurePolished();
    ASSERT_FALSE(gauge.SkinData.Skinned());
    // Width 102 leaves 100 inner pixels between the border columns 0 and 101. At 50 % the bar
    // fills columns 1 to 50 with ForeColor, and column 51 onward shows BackColor.
    gauge.resize(102, 20);
    gauge.SetShowText(false);
    gauge.SetProperty("ForeColor", Int(0x0000FF));
    gauge.SetProperty("BackColor", Int(0x00FF00));
    gauge.SetProgress(50);
    const QImage img = Picture(gauge);
    EXPECT_EQ(Pixel(img, 0, 0), 0x000000u);     // the single border
    EXPECT_EQ(Pixel(img, 50, 10), 0x0000FFu);   // the bar: half of the 100 inner pixels
    EXPECT_EQ(Pixel(img, 51, 10), 0x00FF00u);
    EXPECT_EQ(Pixel(img, 101, 19), 0x000000u);
}
