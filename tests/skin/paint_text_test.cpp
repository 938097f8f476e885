// Skinned text: where the text rectangle goes, the contour colours of the
// section (each side only when it has a colour), the disabled look and the
// painter's own colour without a skin.
#include "paint_fixtures.h"
#include "skin/paint/sGraphUtils.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace tarnlok;
using paint_test::At;
using paint_test::Filled;

namespace {

// Each test starts with empty skin tables and a bold 24-pixel font without antialiasing, so every
// drawn pixel is exactly one of the colours asked for and the tests can compare sets of colours.
class WriteTextExTest : public ::testing::Test {
protected:
    void SetUp() override {
        paint_test::EnsureApplication();
        ClearSkinTables();
        font.setFamily("DejaVu Sans");
        font.setPixelSize(24);
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);  // crisp pixels in the drawn colours only
    }
    void TearDown() override { ClearSkinTables(); }

    // Appends a FORMTITLE section with only its normal and hot font colours set and returns its
    // index, the last entry in the table, for WriteTextEx to look up.
    int AddSection(TsFontColors normal, TsFontColors hot) {
        TsSectionInfo s;
        s.ClassName = "FORMTITLE";
        s.FontColor = normal;
        s.HotFontColor = hot;
        SectionTable().push_back(s);
        return static_cast<int>(SectionTable().size()) - 1;
    }

    // Draws "HI" on black and returns the image.
    QImage Draw(bool enabled, bool hot, int skinIndex, QColor pen = Qt::black) {
        // The rectangle (20, 10)–(100, 50) with centred single-line flags; the pen only matters
        // when skinIndex is -1, as the last test shows.
        QImage img = Filled(120, 60, 0);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(pen);
        TsRect r = MakeRect(20, 10, 100, 50);
        WriteTextEx(p, "HI", enabled, hot, skinIndex, DT_CENTER | DT_VCENTER | DT_SINGLELINE, r);
        return img;
    }

    struct Ink {
        // Starts inverted so an image with no ink keeps right at -1, which the tests read as
        // "nothing drawn".
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    static Ink Bounds(const QImage& img) {
        // Any pixel that is not 0 counts as ink, since every image here is filled with black
        // first.
        Ink b;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (At(img, x, y) != 0) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    static std::set<TsColor> Column(const QImage& img, int x) {
        // The distinct ink colours of one column; at the outermost ink column only what is drawn
        // on that side should show.
        std::set<TsColor> s;
        for (int y = 0; y < img.height(); ++y)
            if (At(img, x, y) != 0) s.insert(At(img, x, y));
        return s;
    }
    static std::set<TsColor> RowColours(const QImage& img, int y) {
        std::set<TsColor> s;
        for (int x = 0; x < img.width(); ++x)
            if (At(img, x, y) != 0) s.insert(At(img, x, y));
        return s;
    }

    QFont font;
};

// Colours are 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000.
constexpr TsColor kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;

TEST_F(WriteTextExTest, FitsTheRectangleToTheSingleLineText) {
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance("HI"), cy = fm.height();
    const TsRect r0 = MakeRect(10, 10, 110, 50);  // 100 x 40
    // Integer division truncates toward zero. Example: cx = 30 gives dx = -35, so the centred
    // rectangle runs from 10 + 35 - 1 = 44 to 110 - 35 + 1 = 76: 32 wide, the text plus one pixel
    // on each side.
    const int dx = (cx - 100) / 2, dy = (cy - 40) / 2;
    struct Case {
        unsigned flags;
        TsRect expected;
    };
    const Case cases[] = {
        {DT_CENTER, MakeRect(10 - dx - 1, 10 - dy - 1, 110 + dx + 1, 50 + dy + 1)},
        {DT_RIGHT, MakeRect(110 - cx - 1, 10 - dy - 1, 111, 50 + dy + 1)},
        {DT_LEFT, MakeRect(9, 10 - dy - 1, 10 + cx + 1, 50 + dy + 1)},
        {DT_WORDBREAK | DT_CENTER, r0},  // word-broken text keeps the rectangle
    };
    // The painter's default pen is black, the same as the fill, so none of these calls leaves ink
    // and the check at the end only proves that the empty-text call draws nothing visible either.
    QImage img = Filled(200, 80, 0);
    QPainter p(&img);
    p.setFont(font);
    for (const Case& c : cases) {
        TsRect r = r0;
        WriteTextEx(p, "HI", true, false, -1, c.flags, r);
        EXPECT_EQ(r, c.expected) << "flags " << c.flags;
    }
    TsRect r = r0;
    WriteTextEx(p, QString(), true, false, -1, DT_CENTER, r);  // no text: only the rectangle
    p.end();
    EXPECT_EQ(Bounds(img).right, -1);
}

TEST_F(WriteTextExTest, ContoursOnlyOnSidesWithAColour) {
    // Normal: left red, top green, right blue, no bottom. Hot: bottom yellow only.
    const int i = AddSection(TsFontColors{kWhite, kRed, kGreen, kBlue, -1}, TsFontColors{kWhite, -1, -1, -1, kYellow});

    // The outermost left column must be only red, the top row only green and the right column only
    // blue; the bottom has no contour, so the text's white shows there and no yellow does.
    const QImage normal = Draw(true, false, i);
    const Ink b = Bounds(normal);
    ASSERT_GE(b.right, 0);
    EXPECT_EQ(Column(normal, b.left), std::set<TsColor>{kRed});
    EXPECT_EQ(RowColours(normal, b.top), std::set<TsColor>{kGreen});
    EXPECT_EQ(Column(normal, b.right), std::set<TsColor>{kBlue});
    EXPECT_TRUE(RowColours(normal, b.bottom).count(kWhite));
    EXPECT_FALSE(RowColours(normal, b.bottom).count(kYellow));

    const QImage hot = Draw(true, true, i);
    const Ink h = Bounds(hot);
    EXPECT_EQ(RowColours(hot, h.bottom), std::set<TsColor>{kYellow});
    EXPECT_TRUE(Column(hot, h.left).count(kWhite));  // the text itself is leftmost
    // The hot colours replace the normal contours entirely: none of the normal side colours may
    // appear in any inked column.
    for (TsColor c : {kRed, kGreen, kBlue}) {
        for (int x = h.left; x <= h.right; ++x) EXPECT_FALSE(Column(hot, x).count(c));
    }
}

TEST_F(WriteTextExTest, DisabledTextIsEmbossedInSystemColours) {
    const int i = AddSection(TsFontColors{kWhite, kRed, -1, -1, -1}, TsFontColors{kWhite, -1, -1, -1, -1});
    // The highlight and shadow are taken from PlainColor; the assertion makes sure the checks
    // below can tell the two apart.
    const TsColor highlight = PlainColor(static_cast<TsColor>(0xFF000014));
    const TsColor shadow = PlainColor(static_cast<TsColor>(0xFF000010));
    ASSERT_NE(highlight, shadow);
    const QImage img = Draw(false, false, i);
    const Ink b = Bounds(img);
    EXPECT_EQ(Column(img, b.right), std::set<TsColor>{highlight});  // the copy moved by (1, 1)
    EXPECT_EQ(RowColours(img, b.bottom), std::set<TsColor>{highlight});
    // The left edge is the unmoved copy in the shadow colour, and the section's red left contour
    // is not drawn while disabled.
    EXPECT_EQ(Column(img, b.left), std::set<TsColor>{shadow});
    EXPECT_FALSE(Column(img, b.left).count(kRed));
}

TEST_F(WriteTextExTest, WithoutASkinThePaintersColourIsUsed) {
    // With index -1 no section is read, so every inked pixel must carry the pen's colour and no
    // contour at all.
    const QImage img = Draw(true, false, -1, QColor(0, 255, 255));
    const Ink b = Bounds(img);
    ASSERT_GE(b.right, 0);
    for (int x = b.left; x <= b.right; ++x)
        for (TsColor c : Column(img, x)) EXPECT_EQ(c, 0xFFFF00);  // cyan as 0x00BBGGRR
}

}  // namespace
