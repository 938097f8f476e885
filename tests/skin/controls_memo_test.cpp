// The skinned memo and its scroll bar: when the bar shows, the range it
// takes from the memo, scrolling both ways, the bar's geometry and mouse,
// and a range that makes no sense.
#include "controls_fixtures.h"
#include "skin/controls/sMemo.h"
#include "skin/controls/sScrollBar.h"

#include <QScrollBar>

#include <cmath>

using namespace tarnlok;
using controls_test::BuiltInSkin;

namespace {

TsMemo* AddMemo(TForm& form, QRect place, int lines) {
    auto* m = new TsMemo(&form);
    m->SetParentComponent(&form);
    FormValue vertical;
    vertical.kind = FormValue::Kind::Identifier;
    vertical.text = "ssVertical";
    m->SetProperty("ScrollBars", vertical);
    m->setGeometry(place);
    for (int i = 0; i < lines; ++i) m->AppendLine("line " + std::to_string(i));
    m->ensurePolished();
    return m;
}

}  // namespace

using SkinnedMemo = BuiltInSkin;

TEST_F(SkinnedMemo, ScrollBarShowsTheMemosRange) {
    // A row: a label, the memo's height, its line count, and whether the skinned bar must be
    // visible and enabled.
    struct Case {
        const char* what;
        int height;
        int lines;
        bool shown;
        bool enabled;
    };
    // One line fits in 145 pixels, so the bar shows but disabled; 100 lines overflow, so it is
    // enabled; a memo 15 pixels high shows no bar.
    const Case cases[] = {
        {"text that fits", 145, 1, true, false},
        {"long text", 145, 100, true, true},
        {"memo of 15 pixels", 15, 100, false, false},
    };
    std::vector<TsMemo*> memos;
    int left = 0;
    for (const Case& c : cases) {
        memos.push_back(AddMemo(*form, {left, 0, 90, c.height}, c.lines));
        // The memos are 90 wide and placed 100 apart, so none covers another.
        left += 100;
    }
    ShowForm();
    QApplication::processEvents();
    for (size_t i = 0; i < memos.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        TsMemo* memo = memos[i];
        // The bar takes the memo's current range before it is checked.
        memo->SyncScrollBar();
        TsScrollBar* bar = memo->SkinnedScrollBar();
        if (!c.shown) {
            // A missing bar and a hidden one both pass.
            EXPECT_TRUE(bar == nullptr || !bar->isVisible());
            continue;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(memo->childAt(bar->geometry().center()), bar);  // over the native bar
        EXPECT_EQ(bar->Kind(), sbVertical);
        const int extent = ScrollBarExtent();
        // The bar sits inside the memo's 2-pixel border at its right: for height 145 it starts at
        // y 2 and is 141 high.
        EXPECT_EQ(bar->geometry(), QRect(90 - extent - 2, 2, extent, c.height - 4));
        EXPECT_EQ(bar->isEnabled(), c.enabled);
        const QScrollBar* native = memo->verticalScrollBar();
        // An enabled bar copies the native range; a disabled one shows Min 0, Max 1 and Position
        // -1.
        if (c.enabled) {
            EXPECT_EQ(bar->Min(), native->minimum());
            EXPECT_EQ(bar->Max(), native->maximum());
            EXPECT_EQ(bar->PageSize(), native->pageStep());
            EXPECT_EQ(bar->LargeChange(), native->pageStep());
            EXPECT_EQ(bar->Position(), native->value());
        } else {
            EXPECT_EQ(bar->Min(), 0);
            EXPECT_EQ(bar->Max(), 1);
            EXPECT_EQ(bar->Position(), -1);
        }
        EXPECT_FALSE(bar->SkinnedLook().isNull());
    }

    // Without a skin the memo keeps only its native bar.
    manager->SetActive(false);
    // memos[1] is the long memo: the skin off hides its bar, and back on it shows again after
    // events are processed.
    EXPECT_FALSE(memos[1]->SkinnedScrollBar()->isVisible());
    manager->SetActive(true);
    QApplication::processEvents();
    EXPECT_TRUE(memos[1]->SkinnedScrollBar()->isVisible());
}

TEST_F(SkinnedMemo, TheBarsScrollTogether) {
    TsMemo* memo = AddMemo(*form, {8, 16, 267, 145}, 100);
    ShowForm();
    TsScrollBar* bar = memo->SkinnedScrollBar();
    ASSERT_NE(bar, nullptr);
    QScrollBar* native = memo->verticalScrollBar();

    // The position flows both ways: native to bar, bar to native, and ScrollLines(5) from 3 gives
    // 8.
    native->setValue(10);
    EXPECT_EQ(bar->Position(), 10);
    bar->SetPosition(3);
    EXPECT_EQ(native->value(), 3);
    memo->ScrollLines(5);
    EXPECT_EQ(bar->Position(), 8);

    // Arrows move by SmallChange, the track by a page, the thumb follows the pointer.
    const QPoint bottomArrow(bar->width() / 2, bar->height() - 2);
    // A click on the bottom arrow moves down one step, from 8 to 9.
    controls_test::Mouse(bar, QEvent::MouseButtonPress, bottomArrow);
    controls_test::Mouse(bar, QEvent::MouseButtonRelease, bottomArrow, Qt::NoButton);
    EXPECT_EQ(native->value(), 9);
    const QRect thumb = bar->PartRect(TsScrollBar::spThumb);
    const QPoint below(bar->width() / 2, thumb.bottom() + 3);
    // A point 3 pixels below the thumb must lie on the track below it, where a click adds one page
    // step.
    ASSERT_EQ(bar->PartAt(below), TsScrollBar::spTrackHigh);
    controls_test::Mouse(bar, QEvent::MouseButtonPress, below);
    controls_test::Mouse(bar, QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_EQ(native->value(), 9 + native->pageStep());

    const int before = bar->Position();
    const QPoint grip = bar->PartRect(TsScrollBar::spThumb).center();
    controls_test::Mouse(bar, QEvent::MouseButtonPress, grip);
    // Dragging the thumb 20 pixels down raises the position, and the native bar follows it.
    controls_test::Mouse(bar, QEvent::MouseMove, grip + QPoint(0, 20));
    controls_test::Mouse(bar, QEvent::MouseButtonRelease, grip + QPoint(0, 20), Qt::NoButton);
    EXPECT_GT(bar->Position(), before);
    EXPECT_EQ(native->value(), bar->Position());
}

TEST(SkinnedScrollBarGeometry, ThumbRunsBetweenTheArrowsAndMapsBackToItsPosition) {
    // The bar is a widget, so an application must exist first.
    skin_test::EnsureApplication();
    TsScrollBar bar;
    bar.SetKind(sbVertical);
    bar.resize(ScrollBarExtent(), 141);
    // The arrows are as long as the bar is wide, leaving 141 - 2a pixels of track.
    const int a = bar.ArrowLength();
    EXPECT_EQ(a, ScrollBarExtent());

    // With no page size the thumb takes its smallest length, 14.
    EXPECT_EQ(bar.ThumbLength(), 14);  // PageSize 0
    bar.SetParams(0, 0, 40);
    bar.SetPageSize(9);
    const int t = bar.ThumbLength();
    // Range 0 to 40 with page 9 makes 49 units, and the thumb gets 9/49 of the track, rounded, at
    // least 14: were a 17, 107 * 9 / 49 = 19.7 gives 20.
    EXPECT_EQ(t, std::max(static_cast<int>(std::lround((141.0 - 2 * a) * 9 / 49)), 14));

    bar.SetPosition(0);
    // Position 0 puts the thumb just after the top arrow; 40 ends it at the bottom arrow, within a
    // pixel of rounding.
    EXPECT_EQ(bar.PartRect(TsScrollBar::spThumb).top(), a);
    bar.SetPosition(40);
    EXPECT_NEAR(bar.PartRect(TsScrollBar::spThumb).bottom() + 1, 141 - a, 1);
    for (int p = 0; p <= 40; ++p) {
        bar.SetPosition(p);
        // PositionAt must map the thumb's centre back to each position from 0 to 40.
        ASSERT_EQ(bar.PositionAt(bar.ThumbCentre()), p) << p;
    }
    // Positions stay inside the range.
    bar.SetPosition(99);
    // Positions outside the range are clamped to its ends, 40 and 0.
    EXPECT_EQ(bar.Position(), 40);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);

    // A disabled bar has its thumb's centre in the middle, and shows no thumb.
    bar.setEnabled(false);
    // 70 is 141 / 2 in integer division.
    EXPECT_EQ(bar.ThumbCentre(), 70);
    EXPECT_TRUE(bar.PartRect(TsScrollBar::spThumb).isEmpty());
    // With no thumb, the two parts of the track meet.
    EXPECT_EQ(bar.PartRect(TsScrollBar::spTrackLow).bottom() + 1, bar.PartRect(TsScrollBar::spTrackHigh).top());
}

TEST_F(SkinnedMemo, ABarWithNothingToScrollShowsNoThumbAndFadedArrows) {
    auto* bar = new TsScrollBar(form.get());
    bar->SetParentComponent(form.get());
    bar->SetKind(sbVertical);
    bar->setGeometry(10, 10, ScrollBarExtent(), 141);
    ShowForm();
    // What the memo sets when its text fits: the thumb's size would follow
    // the page size, one line or two.
    bar->SetRaw(0, 1, -1, 1);
    bar->setEnabled(false);
    const QImage oneLine = bar->SkinnedLook().copy();
    ASSERT_FALSE(oneLine.isNull());
    // Changing the last value from 1 to 2 leaves the disabled look unchanged.
    bar->SetRaw(0, 1, -1, 2);
    EXPECT_EQ(bar->SkinnedLook(), oneLine);

    // The look of a bar with its thumb in the middle, made to look
    // disabled as a whole, differs there (no thumb) and at the arrows
    // (their glyphs are faded).
    bar->setEnabled(true);
    bar->SetRaw(0, 10, 5, 1);
    QImage withThumb = bar->SkinnedLook().copy();
    // An enabled bar with its thumb in the middle, given the disabled treatment afterwards, is
    // compared part by part with the disabled bar.
    ApplyDisabledLook(withThumb, dkBlended, bar->parentWidget(), bar->pos(), bar->SkinData.ParentBackground());
    const QRect thumb = bar->PartRect(TsScrollBar::spThumb);
    // The thumb must start below 50 pixels, clear of the top arrow.
    ASSERT_GT(thumb.top(), 50);
    EXPECT_NE(oneLine.copy(thumb), withThumb.copy(thumb));
    for (TsScrollBar::Part arrow : {TsScrollBar::spArrowLow, TsScrollBar::spArrowHigh}) {
        const QRect r = bar->PartRect(arrow);
        EXPECT_NE(oneLine.copy(r), withThumb.copy(r));
    }
}

TEST(SkinnedScrollBarRange, MinNotBelowMaxIsReportedAndAppliedAllTheSame) {
    skin_test::EnsureApplication();
    std::vector<std::string> shown;
    auto previous = GlobalSkinData().ShowError;
    // Error texts are recorded instead of shown, and the earlier reporter is put back at the end.
    GlobalSkinData().ShowError = [&](const std::string& text) { shown.push_back(text); };
    TsScrollBar bar;
    bar.SetName("Bar1");
    // Min 5 below Max 10 passes without a report.
    bar.SetParams(5, 0, 10);
    EXPECT_TRUE(shown.empty());
    // Min equal to Max gives one report naming the value and the bar, and is applied all the same:
    // Min, Max and Position all become 10.
    bar.SetParams(5, 10, 10);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Scrollbar property out of range", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("10"), std::string::npos);
    EXPECT_NE(shown[0].find("Bar1"), std::string::npos);
    EXPECT_EQ(bar.Min(), 10);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.Position(), 10);
    GlobalSkinData().ShowError = previous;
}
