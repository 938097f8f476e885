// Pixel-exact checks of the bitmap primitives: gradients, blending, tinting,
// tiling, the disabled look, focus dots and the fade mix.
#include "paint_fixtures.h"
#include "skin/paint/sGraphUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace tarnlok;
using paint_test::At;
using paint_test::Channel;
using paint_test::Filled;
using paint_test::Grey;

namespace {

using Seg = TsGradientSegment;

TEST(PaintGradient, ButtonGradientRowsFollowTheSegments) {
    // BUTTON: 47 %, 4 %, 47 %, 0 % over 20 rows. Rows 0-9 belong to the
    // first segment (its last row overwritten by the third's first), the
    // 4 % segment has no rows, the third runs 9-18, the last 18-19.
    const std::vector<Seg> s = {{0xC4C4C4, 0xB1B1B1, 47, 0},
                                {0xB1B1B1, 0x8D8D8D, 4, 0},
                                {0x8D8D8D, 0xD4D4D4, 47, 0},
                                {0xD4D4D4, 0xD4D4D4, 0, 0}};
    QImage img = Filled(3, 20, 0x123456);
    PaintGradient(img, BitmapRect(3, 20), s);
    const int expected[20] = {196, 194, 192, 190, 188, 185, 183, 181, 179, 141,
                              149, 157, 165, 173, 180, 188, 196, 204, 212, 212};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At(img, x, y), Grey(expected[y])) << "row " << y << " col " << x;
}

TEST(PaintGradient, HorizontalRunsLeftToRightWithChannelsInPlace) {
    // Red 0 -> 5 over columns 0..2 (50 % of 4): 0, 2.5 rounds to 2, 5; the
    // last segment holds blue 255 to the end. B and G of the first segment
    // stay 0, so a swapped channel order shows.
    const std::vector<Seg> s = {{0x000000, 0x000005, 50, 1}, {0xFF0000, 0xFF0000, 0, 1}};
    QImage img = Filled(4, 2, 0x777777);
    PaintGradient(img, BitmapRect(4, 2), s);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(At(img, 0, y), 0x000000);
        EXPECT_EQ(At(img, 1, y), 0x000002);
        EXPECT_EQ(At(img, 2, y), 0xFF0000);  // the last segment starts here
        EXPECT_EQ(At(img, 3, y), 0xFF0000);
        EXPECT_EQ(Channel(img, 1, y, 2), 2);  // red is the third byte
    }
}

TEST(PaintGradient, StaysInsideItsRectangleAndBitmap) {
    // 110 % (as PAGECONTROL stores) in the upper half of a taller bitmap:
    // the rows below the rectangle keep their pixels.
    QImage img = Filled(4, 20, 0xFFFFFF);
    PaintGradient(img, MakeRect(0, 0, 4, 10), {{0x000000, 0x000000, 110, 0}, {0x000000, 0x000000, 0, 0}});
    EXPECT_EQ(At(img, 0, 9), 0x000000);
    for (int y = 10; y < 20; ++y) EXPECT_EQ(At(img, 2, y), 0xFFFFFF) << y;

    QImage h = Filled(10, 2, 0xFFFFFF);
    PaintGradient(h, MakeRect(0, 0, 5, 2), {{0x000000, 0x000000, 200, 1}, {0x000000, 0x000000, 0, 1}});
    EXPECT_EQ(At(h, 4, 1), 0x000000);
    EXPECT_EQ(At(h, 5, 1), 0xFFFFFF);

    // A rectangle hanging over every edge is clipped, not written outside.
    QImage small = Filled(3, 3, 0xFFFFFF);
    PaintGradient(small, MakeRect(-5, -5, 50, 50), {{0x000000, 0x000000, 100, 0}, {0, 0, 0, 0}});
    PaintGradient(small, MakeRect(-5, -5, 50, 50), {{0x000000, 0x000000, 100, 1}, {0, 0, 0, 1}});
    EXPECT_EQ(At(small, 2, 2), 0x000000);
}

TEST(PaintGradient, PaintsNothingWithoutSegmentsOrWithAnUnknownMode) {
    QImage img = Filled(4, 4, 0xABCDEF);
    PaintGradient(img, BitmapRect(4, 4), {});
    PaintGradient(img, BitmapRect(4, 4), {{0, 0, 100, 2}, {0, 0, 0, 0}});
    EXPECT_EQ(At(img, 1, 1), 0xABCDEF);
}

TEST(BlendBitmap, WeightsSourceAndDestinationWithHalvesToEven) {
    struct Case {
        int src, dst, t;  // grey levels, one transparency byte used three times
        int expected;
    };
    const Case cases[] = {
        {0, 255, 127, 127},    // Transparency 50 over white: round(255 * 0.49609375)
        {0, 1, 128, 0},        // 0.5 rounds to 0
        {0, 3, 128, 2},        // 1.5 rounds to 2
        {200, 100, 0, 200},    // t 0: the source alone
        {200, 100, 255, 100},  // t 255: round(200 - 100 * 765/768) = 100
    };
    for (const Case& c : cases) {
        QImage dst = Filled(2, 2, Grey(c.dst));
        const QImage src = Filled(2, 2, Grey(c.src));
        BlendBitmap(dst, src, c.t, c.t, c.t, QPoint(0, 0), BitmapRect(2, 2));
        EXPECT_EQ(At(dst, 1, 1), Grey(c.expected)) << c.src << " over " << c.dst << " t " << c.t;
    }
}

TEST(BlendBitmap, RowAndColumnBoundsAreInclusiveAndClipped) {
    // The last row and column of the source rectangle are included as far as
    // the source reaches.
    {
        QImage dst = Filled(4, 4, 0xFFFFFF);
        BlendBitmap(dst, Filled(3, 3, 0), 0, 0, 0, QPoint(0, 0), MakeRect(0, 0, 1, 1));
        EXPECT_EQ(At(dst, 1, 1), 0);
        EXPECT_EQ(At(dst, 2, 2), 0xFFFFFF);
        BlendBitmap(dst, Filled(3, 3, 0), 0, 0, 0, QPoint(0, 0), MakeRect(0, 0, 5, 5));
        EXPECT_EQ(At(dst, 2, 2), 0);
        EXPECT_EQ(At(dst, 3, 3), 0xFFFFFF);  // beyond the source
    }
    // Rows and columns outside either bitmap are skipped.
    {
        QImage src = Filled(4, 4, 0);
        FillRect24(src, MakeRect(0, 0, 1, 4), 0x0000FF);  // source column 0 red
        QImage dst = Filled(4, 4, 0xFFFFFF);
        BlendBitmap(dst, src, 0, 0, 0, QPoint(-1, 2), MakeRect(0, 0, 4, 4));
        EXPECT_EQ(At(dst, 0, 1), 0xFFFFFF);
        EXPECT_EQ(At(dst, 0, 2), 0);  // from source column 1, not the red one
        EXPECT_EQ(At(dst, 2, 3), 0);
        EXPECT_EQ(At(dst, 3, 3), 0xFFFFFF);  // would need source column 4
        EXPECT_EQ(At(dst, 2, 1), 0xFFFFFF);

        QImage d2 = Filled(4, 4, 0xFFFFFF);
        BlendBitmap(d2, src, 0, 0, 0, QPoint(0, 0), MakeRect(-2, -2, 2, 2));
        EXPECT_EQ(At(d2, 0, 0), 0xFFFFFF);  // source row and column -2
        EXPECT_EQ(At(d2, 2, 2), 0x0000FF);  // source pixel (0, 0)
        EXPECT_EQ(At(d2, 3, 3), 0);
        BlendBitmap(d2, src, 0, 0, 0, QPoint(10, 10), MakeRect(0, 0, 4, 4));  // wholly outside
    }
}

TEST(TintRect, BothEdgesAreInclusiveAndRoundedToEven) {
    QImage img = Filled(6, 6, 0x000000);
    TintRect(img, MakeRect(1, 1, 3, 3), 50, 0xFFFFFF);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(At(img, x, y), inside ? Grey(128) : 0) << x << "," << y;  // 127.5 -> 128
        }

    QImage whole = Filled(3, 3, Grey(100));
    TintRect(whole, MakeRect(-4, -4, 40, 40), 30, Grey(200));  // 30 + 140
    EXPECT_EQ(At(whole, 0, 0), Grey(170));
    EXPECT_EQ(At(whole, 2, 2), Grey(170));
}

QImage Numbered(int w, int h) {
    // Every pixel different: B = x, G = y, R = 7.
    QImage img = paint_test::Filled(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) FillRect24(img, MakeRect(x, y, x + 1, y + 1), (x << 16) | (y << 8) | 7);
    return img;
}

TEST(TileImage, BitmapPiecesAreCutAtTheRightAndBottomEdges) {
    const QImage pic = Numbered(3, 2);
    QImage canvas = Filled(9, 6, 0xFFFFFF);
    const TsRect r = MakeRect(1, 1, 8, 6);  // 7 x 5: columns 3 + 3 + 1, rows 2 + 2 + 1
    TileBitmap(canvas, r, pic, BitmapRect(3, 2));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            EXPECT_EQ(At(canvas, x, y), inside ? At(pic, (x - 1) % 3, (y - 1) % 2) : 0xFFFFFF) << x << "," << y;
        }

    // A block of a larger picture (as a mask's rectangle of the master).
    const QImage master = Numbered(10, 10);
    QImage c2 = Filled(5, 5, 0xFFFFFF);
    TileBitmap(c2, BitmapRect(5, 5), master, MakeRect(4, 6, 6, 8));
    EXPECT_EQ(At(c2, 0, 0), At(master, 4, 6));
    EXPECT_EQ(At(c2, 3, 4), At(master, 5, 6));
}

TEST(TileImage, BigPicturesAreDrawnWholeUpToTheCanvasEdges) {
    const QImage pic = Numbered(4, 4);
    QImage canvas = Filled(10, 10, 0xFFFFFF);
    // 5 x 5 needs tiles c, f = 0..1; each is drawn whole, past the rectangle.
    TileWholePicture(canvas, BitmapRect(5, 5), pic);
    EXPECT_EQ(At(canvas, 7, 7), At(pic, 3, 3));
    EXPECT_EQ(At(canvas, 4, 0), At(pic, 0, 0));
    EXPECT_EQ(At(canvas, 8, 8), 0xFFFFFF);
    EXPECT_EQ(At(canvas, 8, 0), 0xFFFFFF);

    QImage small = Filled(6, 6, 0xFFFFFF);
    TileWholePicture(small, MakeRect(2, 2, 6, 6), pic);  // cut by the canvas only
    EXPECT_EQ(At(small, 5, 5), At(pic, 3, 3));
    EXPECT_EQ(At(small, 1, 1), 0xFFFFFF);
}

TEST(ApplyDisabledLook, GreysAndBlendsWithWhatLiesBehind) {
    QImage grey = Filled(2, 2, (40 << 16) | (20 << 8) | 10);
    ApplyDisabledLook(grey, dkGrayed, 0, QPoint(0, 0), TsParentInfo{});
    EXPECT_EQ(At(grey, 1, 1), Grey(23));  // 70 div 3

    // Ready parent: half and half with the background at point + offsets.
    QImage back = Filled(10, 10, Grey(0));
    FillRect24(back, MakeRect(5, 6, 7, 8), Grey(100));
    QImage bmp = Filled(2, 2, Grey(51));
    ApplyDisabledLook(bmp, dkBlended, 0xFFFFFF, QPoint(3, 4), TsParentInfo{&back, 2, 2, true});
    EXPECT_EQ(At(bmp, 0, 0), Grey(76));  // round(151 / 2), halves to even
    EXPECT_EQ(At(bmp, 1, 1), Grey(76));

    // No readable parent: (128 * k + 127 * c) div 256 with the parent colour.
    QImage plain = Filled(2, 2, 0x000000);
    ApplyDisabledLook(plain, dkBlended | dkGrayed, 0x0000FF, QPoint(0, 0), TsParentInfo{&back, 0, 0, false});
    EXPECT_EQ(At(plain, 0, 0), 127);  // red 127, green and blue 0
}

TEST(PaintFocusDots, DotsEveryThirdPixelOnTheFrame) {
    QImage img = Filled(12, 12, Grey(128));
    PaintFocusDots(img, MakeRect(2, 2, 8, 8));
    const std::set<std::pair<int, int>> black = {{2, 2}, {5, 2}, {8, 2}, {2, 8}, {5, 8}, {8, 8}, {2, 5}, {8, 5}};
    const std::set<std::pair<int, int>> white = {{1, 1}, {4, 1}, {7, 1}, {1, 7}, {4, 7}, {7, 7}, {1, 4}, {7, 4}};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const TsColor want = black.count({x, y}) ? 0 : white.count({x, y}) ? 0xFFFFFF : Grey(128);
            EXPECT_EQ(At(img, x, y), want) << x << "," << y;
        }
    QImage edge = Filled(3, 3, Grey(128));
    PaintFocusDots(edge, MakeRect(0, 0, 3, 3));  // dots at -1 and 3 fall off the bitmap
    EXPECT_EQ(At(edge, 0, 0), 0);
}

TEST(Mix, WeighsTheFirstBitmapByVOver256) {
    struct Case {
        int a, b, v, expected;
    };
    const Case cases[] = {
        {255, 0, 255, 254},  // almost only A
        {255, 0, 0, 0},      // only B
        {1, 0, 128, 0},      // 0.5 -> 0
        {3, 0, 128, 2},      // 1.5 -> 2
        {0, 200, 64, 150},
    };
    for (const Case& c : cases) {
        const QImage m = Mix(Filled(2, 1, Grey(c.a)), Filled(2, 1, Grey(c.b)), c.v);
        EXPECT_EQ(At(m, 1, 0), Grey(c.expected)) << c.a << " " << c.b << " " << c.v;
    }
    const QImage b = Filled(2, 2, Grey(9));
    EXPECT_EQ(At(Mix(Filled(3, 3, 0), b, 255), 1, 1), Grey(9));  // sizes differ: B as it was
}

}  // namespace
