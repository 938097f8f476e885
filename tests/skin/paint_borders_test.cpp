// Nine-piece borders, the window region of transparent corners, and glyphs,
// cut from a small master bitmap whose pixels tell where they came from.
#include "paint_fixtures.h"
#include "skin/paint/sGraphUtils.h"

#include <QRegion>

#include <gtest/gtest.h>

using namespace tarnlok;
using paint_test::At;
using paint_test::Channel;
using paint_test::Filled;
using paint_test::Grey;

namespace {

// Each master pixel holds its own position: B = x, G = y, R = 1.
TsColor Coded(int x, int y) { return (x << 16) | (y << 8) | 1; }

QImage CodedMaster(int w, int h) {
    QImage img = Filled(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) FillRect24(img, MakeRect(x, y, x + 1, y + 1), Coded(x, y));
    return img;
}

TsMaskInfo MasterMask(TsRect r, int imageCount, int maskType, int borderWidth = 0) {
    TsMaskInfo m;
    m.R = r;
    m.ImageCount = static_cast<std::int16_t>(imageCount);
    m.MaskType = static_cast<std::int16_t>(maskType);
    m.BorderWidth = static_cast<std::int16_t>(borderWidth);
    return m;
}

class PaintBordersTest : public ::testing::Test {
protected:
    void SetUp() override { ClearSkinTables(); }
    void TearDown() override { ClearSkinTables(); }
};

TEST(BorderCornerSizes, HalveSmallElementsAndHonourBorderWidth) {
    struct Case {
        int extent, cell, borderWidth, first, second;
    };
    const Case cases[] = {
        {10, 24, 0, 5, 5},  // narrower than two cells: halves
        {9, 24, 0, 4, 5},   // odd: the right (bottom) corner gets the extra pixel
        {10, 8, 0, 5, 5},
        {15, 8, 0, 7, 8},
        {16, 8, 0, 8, 8},  // two whole cells fit: natural size
        {40, 8, 0, 8, 8},
        {40, 8, 3, 3, 3},  // BorderWidth bounds both
        {9, 8, 3, 3, 4},   // bounded before the odd-size correction
        {40, 8, 20, 8, 8},
    };
    for (const Case& c : cases) {
        const TsCornerSizes s = BorderCornerSizes(c.extent, c.cell, c.borderWidth);
        EXPECT_EQ(s.First, c.first) << c.extent << "/" << c.cell << "/" << c.borderWidth;
        EXPECT_EQ(s.Second, c.second) << c.extent << "/" << c.cell << "/" << c.borderWidth;
    }
}

TEST_F(PaintBordersTest, NinePiecesAtNaturalSizeInEachState) {
    // Three states of 3 x 3 cells of 2 x 2 pixels side by side: 18 x 6.
    ActiveMasterBitmap() = CodedMaster(24, 10);
    const TsMaskInfo m = MasterMask(MakeRect(3, 2, 21, 8), 3, 0);
    // Along each side: two corner pixels, then the middle cell repeated
    // (the last piece cut), then the far corner's two.
    auto srcX = [](int x) { return x < 2 ? x : x >= 8 ? x - 4 : 2 + x % 2; };
    auto srcY = [](int y) { return y < 2 ? y : y >= 6 ? y - 2 : 2 + y % 2; };
    for (int state : {0, 1, 2, 7}) {
        QImage target = Filled(10, 8, 0);
        PaintBorders(target, BitmapRect(10, 8), true, state, m, TsParentInfo{});
        const int q = 6 * std::min(state, 2);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(At(target, x, y), Coded(3 + q + srcX(x), 2 + srcY(y))) << "state " << state << " " << x << "," << y;
    }
    // Without fill-centre the inside keeps its pixels.
    QImage target = Filled(10, 8, 0x777777);
    PaintBorders(target, BitmapRect(10, 8), false, 0, m, TsParentInfo{});
    EXPECT_EQ(At(target, 4, 4), 0x777777);
    EXPECT_EQ(At(target, 4, 0), Coded(3 + 2, 2 + 0));
}

TEST_F(PaintBordersTest, SmallElementsSplitTheCornersAndOffsetTheRightOnes) {
    // One state of 2 x 2 cells (6 x 6), element 3 x 3: corners 1 and 2.
    ActiveMasterBitmap() = CodedMaster(6, 6);
    const TsMaskInfo m = MasterMask(MakeRect(0, 0, 6, 6), 1, 0);
    QImage target = Filled(3, 3, 0);
    PaintBorders(target, BitmapRect(3, 3), true, 0, m, TsParentInfo{});
    const int expected[3][3][2] = {// [y][x] -> source (x, y)
                                   {{0, 0}, {4, 0}, {5, 0}},
                                   {{0, 4}, {4, 4}, {5, 4}},
                                   {{0, 5}, {4, 5}, {5, 5}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(target, x, y), Coded(expected[y][x][0], expected[y][x][1])) << x << "," << y;

    // Elements of one pixel draw nothing; neither do masks without images.
    QImage thin = Filled(1, 5, 0x777777);
    PaintBorders(thin, BitmapRect(1, 5), true, 0, m, TsParentInfo{});
    EXPECT_EQ(At(thin, 0, 2), 0x777777);
    QImage none = Filled(4, 4, 0x777777);
    PaintBorders(none, BitmapRect(4, 4), true, 0, MasterMask(MakeRect(0, 0, 6, 6), 0, 0), TsParentInfo{});
    EXPECT_EQ(At(none, 0, 0), 0x777777);
}

TEST_F(PaintBordersTest, BorderWidthBoundsCornersAndSuppressesTheCentre) {
    // Cells of 3 x 3 (9 x 9 mask), BorderWidth 1: corners of one pixel.
    ActiveMasterBitmap() = CodedMaster(9, 9);
    const TsMaskInfo m = MasterMask(MakeRect(0, 0, 9, 9), 1, 0, 1);
    QImage target = Filled(12, 12, 0x777777);
    PaintBorders(target, BitmapRect(12, 12), true, 0, m, TsParentInfo{});
    EXPECT_EQ(At(target, 0, 0), Coded(0, 0));
    EXPECT_EQ(At(target, 11, 11), Coded(8, 8));  // source (3cw - RW, ImgH - BH)
    EXPECT_EQ(At(target, 11, 0), Coded(8, 0));
    EXPECT_EQ(At(target, 1, 1), 0x777777);   // not covered by a one-pixel corner
    EXPECT_EQ(At(target, 5, 5), 0x777777);   // no centre with a BorderWidth
    EXPECT_EQ(At(target, 0, 4), Coded(0, 4));  // left edge from source row ch
}

TEST_F(PaintBordersTest, TransparentPixelsAndBlendingMasks) {
    // MaskType 1: 6 x 6 of images above 6 x 6 of masks.
    QImage master = Filled(6, 12, Grey(200));
    FillRect24(master, MakeRect(0, 0, 1, 1), sTransparentColor);  // top-left corner pixel
    FillRect24(master, MakeRect(2, 0, 3, 1), sTransparentColor);  // a top-edge pixel
    FillRect24(master, MakeRect(0, 6, 6, 12), Grey(0));           // masks: show the image...
    FillRect24(master, MakeRect(5, 11, 6, 12), Grey(255));        // ...except bottom-right: keep the background
    FillRect24(master, MakeRect(5, 6, 6, 7), Grey(128));          // top-right: half
    ActiveMasterBitmap() = master;
    const TsMaskInfo m = MasterMask(MakeRect(0, 0, 6, 12), 1, 1);

    QImage parentBmp = Filled(20, 20, 0x0000FF);
    QImage target = Filled(6, 6, Grey(100));
    PaintBorders(target, BitmapRect(6, 6), true, 0, m, TsParentInfo{&parentBmp, 3, 3, true});
    EXPECT_EQ(At(target, 0, 0), 0x0000FF);    // transparent corner pixel shows the parent
    EXPECT_EQ(At(target, 2, 0), Grey(100));   // transparent edge pixel leaves the target
    EXPECT_EQ(At(target, 3, 3), Grey(200));   // mask 0: the image
    EXPECT_EQ(At(target, 5, 5), Grey(100));   // (200 * 256 - 100 * 255) div 256 = 100.39
    EXPECT_EQ(At(target, 5, 0), Grey(150));   // (200 * 256 - 100 * 128) div 256

    QImage plain = Filled(6, 6, Grey(100));
    PaintBorders(plain, BitmapRect(6, 6), true, 0, m, TsParentInfo{&parentBmp, 0, 0, false});
    EXPECT_EQ(At(plain, 0, 0), Grey(100));
}

TEST_F(PaintBordersTest, RegionLosesTheTransparentRunsOfTheCorners) {
    // One state of 2 x 2 cells; the top-left corner has a run of two
    // transparent pixels and one more below, the bottom-right one pixel,
    // and the top edge one (which must stay in the region).
    QImage master = Filled(6, 6, Grey(200));
    FillRect24(master, MakeRect(0, 0, 2, 1), sTransparentColor);
    FillRect24(master, MakeRect(0, 1, 1, 2), sTransparentColor);
    FillRect24(master, MakeRect(5, 5, 6, 6), sTransparentColor);
    FillRect24(master, MakeRect(2, 0, 3, 1), sTransparentColor);
    ActiveMasterBitmap() = master;
    const TsMaskInfo m = MasterMask(MakeRect(0, 0, 6, 6), 1, 0);

    QImage target = Filled(8, 6, Grey(50));
    QRegion region(0, 0, 8, 6);
    PaintBordersWithRegion(target, region, true, 0, m);
    const QRegion cut = QRegion(0, 0, 8, 6) - region;
    EXPECT_EQ(cut, QRegion(0, 0, 2, 1) + QRegion(0, 1, 1, 1) + QRegion(7, 5, 1, 1));
    EXPECT_EQ(At(target, 0, 0), Grey(50));
    EXPECT_EQ(At(target, 1, 1), Grey(200));
}

TEST_F(PaintBordersTest, GlyphsPickTheirStateAndFadeInOtherModes) {
    // Three 2 x 2 images: grey 10, 20, 30; image 1 has a transparent pixel.
    QImage master = Filled(6, 4, 0);
    FillRect24(master, MakeRect(0, 0, 2, 2), Grey(10));
    FillRect24(master, MakeRect(2, 0, 4, 2), Grey(20));
    FillRect24(master, MakeRect(4, 0, 6, 2), Grey(31));
    FillRect24(master, MakeRect(2, 0, 3, 1), sTransparentColor);
    FillRect24(master, MakeRect(0, 2, 6, 4), Grey(0));  // the masks, for MaskType 1
    FillRect24(master, MakeRect(4, 2, 6, 4), Grey(100));
    ActiveMasterBitmap() = master;
    const TsMaskInfo plain = MasterMask(MakeRect(0, 0, 6, 2), 3, 0);

    struct Case {
        int state, mode;
        TsColor atOrigin, inside;  // target pixels (1, 1) and (2, 2); the glyph goes to (1, 1)
    };
    const Case cases[] = {
        {0, 1, Grey(10), Grey(10)},
        {1, 1, Grey(100), Grey(20)},  // transparent pixel keeps the target
        {5, 1, Grey(31), Grey(31)},   // beyond the last image: the last
        {2, 2, Grey(66), Grey(66)},   // half and half: round(65.5) = 66
        {0, 2, Grey(55), Grey(55)},
    };
    for (const Case& c : cases) {
        QImage target = Filled(4, 4, Grey(100));
        DrawSkinGlyph(target, QPoint(1, 1), c.state, plain, c.mode);
        EXPECT_EQ(At(target, 1, 1), c.atOrigin) << c.state << "/" << c.mode;
        EXPECT_EQ(At(target, 2, 2), c.inside) << c.state << "/" << c.mode;
        EXPECT_EQ(At(target, 3, 3), Grey(100));
    }

    // MaskType 1: the mask (0 for image 0, 100 for image 2) raised by 100 in
    // the faded mode.
    const TsMaskInfo blended = MasterMask(MakeRect(0, 0, 6, 4), 3, 1);
    QImage target = Filled(3, 3, Grey(200));
    DrawSkinGlyph(target, QPoint(0, 0), 0, blended, 1);
    EXPECT_EQ(At(target, 0, 0), Grey(10));
    DrawSkinGlyph(target, QPoint(1, 1), 2, blended, 2);  // m = 200: (31 * 256 + (10 - 31) * 200) div 256
    EXPECT_EQ(Channel(target, 1, 1, 0), 14);

    // A glyph hanging over the top-left edge loses that part only.
    QImage edge = Filled(2, 2, Grey(100));
    DrawSkinGlyph(edge, QPoint(-1, -1), 0, plain, 1);
    EXPECT_EQ(At(edge, 0, 0), Grey(10));
    EXPECT_EQ(At(edge, 1, 1), Grey(100));
}

}  // namespace
