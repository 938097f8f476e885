// Value rules of the controls: the gauge, the radio group, the memo as a
// result list, the file chooser's filters.
#include "platform/qt/desktop.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sMemo.h"
#include "skin/controls/sPageControl.h"
#include "tests/ui/ui_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnlok {
namespace {

// Each test first calls test::TestApp(), and the widgets are made after it.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { test::TestApp(); }
};

// Checks how the gauge clamps progress to its range, how it shows a percentage, and how it handles
// a custom suffix.
TEST_F(ControlsTest, GaugeClampsItsProgressAndShowsTheTruncatedPercentage) {
    TsGauge gauge;
    EXPECT_EQ(gauge.Text(), "47%");  // a new gauge
    gauge.SetMaxValue(200);
    gauge.SetProgress(50);
    EXPECT_EQ(gauge.Text(), "25%");
    gauge.SetProgress(199);
    // 199 of 200 is 99.5%, and the text shows 99.
    EXPECT_EQ(gauge.Text(), "99%");  // truncated, not rounded
    gauge.SetProgress(-5);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.SetProgress(500);
    EXPECT_EQ(gauge.Progress(), 200);
    gauge.SetMaxValue(120);  // below the progress: the progress follows
    EXPECT_EQ(gauge.Progress(), 120);
    EXPECT_EQ(gauge.Text(), "100%");
    gauge.SetMaxValue(0);  // an empty range shows 0
    EXPECT_EQ(gauge.Text(), "0%");
    // A negative maximum throws instead of being clamped.
    EXPECT_THROW(gauge.SetMaxValue(-1), std::out_of_range);
    // Sizes of large files do not overflow.
    gauge.SetMaxValue(8'000'000'000'000LL);
    gauge.SetProgress(4'000'000'000'000LL);
    EXPECT_EQ(gauge.PercentDone(), 50);
    // The suffix takes the place of the percent sign after the number.
    gauge.SetSuffix(" done");
    EXPECT_EQ(gauge.Text(), "50 done");
}

TEST_F(ControlsTest, RadioGroupPlacesItsItemsAndClampsItsIndex) {
    TsRadioGroup group;
    QFont font = DesignFont("MS Sans Serif", -11, false, false, false, false);
    group.setFont(font);
    group.resize(105, 54);
    group.SetItems({"Encrypt", "Decrypt"});
    int h = QFontMetrics(font).height();
    // The items share the height left after the font height and 5 pixels of frame. With a 13-pixel
    // font, (54 - 13 - 5) / 2 = 18 pixels per item.
    int itemHeight = (54 - h - 5) / 2;
    // Half of the pixel left over from that split moves the first item down from h + 3. With h =
    // 13 nothing is left over, so top is 16.
    int top = ((54 - h - 5) % 2) / 2 + h + 3;
    EXPECT_EQ(group.Button(0)->geometry(), QRect(8, top, 95, itemHeight));
    EXPECT_EQ(group.Button(1)->geometry(), QRect(8, top + itemHeight, 95, itemHeight));
    group.SetItemIndex(1);
    EXPECT_TRUE(group.Button(1)->isChecked());
    EXPECT_FALSE(group.Button(0)->isChecked());
    // An index past the last item is clamped to the last one. Any index below zero becomes -1,
    // which leaves no button checked.
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), 1);
    group.SetItemIndex(-3);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(group.Button(1)->isChecked());
    group.Button(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
}

TEST_F(ControlsTest, MemoKeepsLinesIncludingEmptyOnesAndCountsCrLf) {
    TsMemo memo;
    EXPECT_EQ(memo.LineCount(), 0);
    memo.AppendLine("");
    memo.AppendLine("b.txt encrypted.");
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"", "b.txt encrypted."}));
    // Each line counts its characters plus two for CR LF. The empty line gives 2, and "b.txt
    // encrypted." gives 16 + 2 = 18.
    EXPECT_EQ(memo.TextLength(), 2 + 18);
    // The position one before the end, counted with CR LF, must map to the document's last cursor
    // position, where each line break counts as one character.
    memo.SetSelStart(memo.TextLength() - 1);
    EXPECT_EQ(memo.textCursor().position(), memo.document()->characterCount() - 1);
    memo.ClearLines();
    EXPECT_EQ(memo.LineCount(), 0);
    EXPECT_TRUE(memo.Lines().empty());
}

// In the filter string, labels and patterns alternate, split by "|". The desktop form turns "*.*"
// into "*" and ";" into spaces. A pattern already given in parentheses in the label is replaced,
// not repeated.
TEST(FileChooserFilters, PairsAndTheirDesktopForm) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ParseFilterList("All files|*.*"), (Pairs{{"All files", "*.*"}}));
    EXPECT_EQ(ParseFilterList("Tarnlok files (*.tlk)|*.tlk|All files (*.*)|*.*"),
              (Pairs{{"Tarnlok files (*.tlk)", "*.tlk"}, {"All files (*.*)", "*.*"}}));
    EXPECT_TRUE(ParseFilterList("").empty());
    EXPECT_EQ(FileChooserFilter({"All files", "*.*"}), "All files (*)");
    EXPECT_EQ(FileChooserFilter({"All files (*.*)", "*.*"}), "All files (*)");
    EXPECT_EQ(FileChooserFilter({"Tarnlok files (*.tlk)", "*.tlk"}), "Tarnlok files (*.tlk)");
    EXPECT_EQ(FileChooserFilter({"Pictures", "*.bmp;*.jpg"}), "Pictures (*.bmp *.jpg)");
}

}  // namespace
}  // namespace tarnlok

namespace tarnlok {
namespace {

// Both sheets join one control, and the first becomes active. Switching hides it and shows the
// second, which fills the control. Deleting the active sheet leaves one page and no active page.
TEST_F(ControlsTest, PageControlShowsOnePageAndMayGoBeforeItsPages) {
    auto* pages = new TsPageControl;
    pages->resize(232, 83);
    auto* first = new TsTabSheet;
    auto* second = new TsTabSheet;
    first->SetPageControl(pages);
    second->SetPageControl(pages);
    pages->show();
    EXPECT_EQ(pages->ActivePage(), first);
    pages->SetActivePageIndex(1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(second->geometry(), QRect(0, 0, 232, 83));
    delete second;
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    delete pages;  // takes the first page with it as a child widget
}

}  // namespace
}  // namespace tarnlok
