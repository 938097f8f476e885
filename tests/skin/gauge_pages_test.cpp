// The page control and its pages: the section blended over the window
// behind, the section chosen by the tab position, the pages and the
// controls on them standing on the page control's picture, and labels
// that let that picture show round their text.
#include "gauge_fixtures.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sPageControl.h"

#include <gtest/gtest.h>

using namespace tarnlok;
using namespace gauge_test;

namespace {

class PagesTest : public SkinTest {};

// Half of a black fill over the background: round(b * 381 / 768).
TsColor HalfOverBlack(TsColor background) {
    auto ch = [](int v) { return static_cast<TsColor>(RoundDivEven(v * 381LL, 768)); };
    return ch(background & 0xFF) | (ch((background >> 8) & 0xFF) << 8) | (ch((background >> 16) & 0xFF) << 16);
}

}  // namespace

TEST_F(PagesTest, PagesAndTheirControlsStandOnThePageControlsPicture) {
    UseSkin({Section("BACK", 0), Section("PAGECONTROL", 0x000000, 50), Section("TabSheet", 0x80FFFF, 100),
             Section("GAUGE", 0x00FF00, 100)});
    Backdrop back(60, 50, "BACK");
    TsPageControl pages;
    pages.setParent(&back.widget);
    pages.setGeometry(3, 5, 50, 40);
    pages.show();
    TsTabSheet first, second;
    first.SetPageControl(&pages);
    second.SetPageControl(&pages);
    TsGauge gauge;
    gauge.setParent(&first);
    gauge.setGeometry(8, 10, 30, 12);
    gauge.SetShowText(false);
    gauge.SetProgress(0);
    gauge.show();
    TsLabel label;
    label.setParent(&first);
    label.SetAutoSize(false);
    label.setGeometry(4, 28, 40, 10);
    label.SetCaption(" ");
    label.show();
    for (QWidget* w : std::initializer_list<QWidget*>{&pages, &first, &second, &gauge}) w->ensurePolished();
    ASSERT_TRUE(pages.SkinData.Skinned());
    ASSERT_EQ(pages.ActivePage(), &first);

    const QImage img = Picture(back.widget);
    // The page control: its black fill blended half and half over the
    // window's picture at its own position.
    for (QPoint p : {QPoint(0, 0), QPoint(20, 7), QPoint(49, 39)})
        EXPECT_EQ(Pixel(img, 3 + p.x(), 5 + p.y()), HalfOverBlack(back.At(3 + p.x(), 5 + p.y())));
    // The page (fully transparent), the gauge on it (fully transparent,
    // no bar) and the label show the page control's picture unchanged.
    for (QPoint p : {QPoint(9, 11), QPoint(37, 21), QPoint(5, 30), QPoint(43, 37)})
        EXPECT_EQ(Pixel(img, 3 + p.x(), 5 + p.y()), HalfOverBlack(back.At(3 + p.x(), 5 + p.y())));

    // Showing the other page repaints the page control's picture with it.
    pages.SetActivePage(&second);
    EXPECT_TRUE(pages.SkinData.BGChanged);
}

TEST_F(PagesTest, TabPositionChoosesTheSectionAndAMissingOneGivesThePlainLook) {
    UseSkin({Section("PAGECONTROL", 0x0000FF), Section("PAGECONTROLBOTTOM", 0x00FF00)});
    struct Case {
        TsTabPosition position;
        bool skinned;
        TsColor colour;
    } const cases[] = {{tpTop, true, 0x0000FF}, {tpBottom, true, 0x00FF00}, {tpLeft, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        TsPageControl pages;
        pages.resize(40, 30);
        pages.ensurePolished();
        pages.SetTabPosition(c.position);
        const QImage img = Picture(pages);
        EXPECT_EQ(pages.UpdateCache(), c.skinned);
        if (c.skinned) {
            EXPECT_EQ(CountColor(img, QRect(0, 0, 40, 30), c.colour), 40 * 30);
        } else {
            EXPECT_EQ(CountColor(img, QRect(0, 0, 40, 30), 0x0000FF), 0);
            EXPECT_EQ(CountColor(img, QRect(0, 0, 40, 30), 0x00FF00), 0);
        }
    }
}

TEST_F(PagesTest, ALabelIsTransparentAndWritesInItsOwnColour) {
    UseSkin({Section("BACK", 0), Section("PAGECONTROL", 0x000000)});
    Backdrop back(120, 40, "BACK");
    TsPageControl pages;
    pages.setParent(&back.widget);
    pages.setGeometry(0, 0, 120, 40);
    pages.show();
    pages.ensurePolished();
    TsLabel label;
    EXPECT_TRUE(label.Transparent());
    label.setParent(&pages);
    label.move(4, 4);
    label.SetCaption("About");
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label.setPalette(palette);
    label.show();
    const QImage img = Picture(back.widget);
    const QRect area = label.geometry();
    const int black = CountColor(img, area, 0x000000);
    const int blue = CountTinted(img, area, 0);
    EXPECT_GT(blue, 5);
    EXPECT_GT(black, area.width() * area.height() / 2);
}
