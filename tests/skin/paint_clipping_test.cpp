// Every primitive clips to its bitmaps. The target here lives in the middle
// of a larger buffer whose guard bytes (before, after and at the end of each
// row) must survive rectangles and points that hang over every edge.
#include "paint_fixtures.h"
#include "skin/paint/sGraphUtils.h"

#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace tarnlok;
using paint_test::Filled;

namespace {

// Wraps a QImage around the middle of a byte vector. kMargin guard bytes lie before and after it,
// and kRowPad guard bytes end each row. A write outside the image's pixels therefore changes some
// byte equal to kGuard.
class Guarded {
public:
    static constexpr std::uint8_t kGuard = 0xA5;
    static constexpr int kMargin = 256;
    static constexpr int kRowPad = 7;

    // stride_ is 3 * w + 7, for example 37 bytes per row at width 10. stride_ is declared before
    // buf_, so it is initialised before the vector's size uses it. The QImage points into buf_ and
    // does not own those bytes.
    Guarded(int w, int h) : w_(w), h_(h), stride_(3 * w + kRowPad), buf_(2 * kMargin + stride_ * h, kGuard) {
        image = QImage(buf_.data() + kMargin, w, h, stride_, QImage::Format_BGR888);
        FillRect24(image, BitmapRect(w, h), 0x336699);
    }
    // Checks the leading and trailing margins, then the pad bytes that follow the 3 * w pixel
    // bytes of each row.
    bool Intact() const {
        for (int i = 0; i < kMargin; ++i)
            if (buf_[i] != kGuard || buf_[buf_.size() - 1 - i] != kGuard) return false;
        for (int y = 0; y < h_; ++y)
            for (int i = 3 * w_; i < stride_; ++i)
                if (buf_[kMargin + y * stride_ + i] != kGuard) return false;
        return true;
    }
    QImage image;

private:
    int w_, h_, stride_;
    std::vector<std::uint8_t> buf_;
};

// Rectangles for a 10 x 10 target. They hang over each edge, lie reversed (5, 5, 2, 2), are empty,
// span far beyond both sides, match the target exactly, or lie just outside it at (10, 10).
const TsRect kRects[] = {
    MakeRect(-5, -5, 3, 3),     MakeRect(2, 2, 100, 100),     MakeRect(-100, -100, 100, 100),
    MakeRect(5, 5, 2, 2),       MakeRect(0, 0, 0, 0),         MakeRect(7, -3, 9, 40),
    MakeRect(-9000, 3, 9000, 4), MakeRect(10, 10, 11, 11),    MakeRect(0, 0, 10, 10),
};
// Origins at the corner, to the upper left, near the far corner, far to the left and far below.
const QPoint kPoints[] = {QPoint(0, 0), QPoint(-3, -3), QPoint(8, 9), QPoint(-50, 4), QPoint(4, 1000)};

class ClippingTest : public ::testing::Test {
protected:
    // The master bitmap has a transparent 2 x 2 block at its top-left. master spans columns 0 to
    // 17 with MaskType 1, glyph spans columns 18 to 29, and own carries its own bitmap instead of
    // using the master. The PANEL section has transparency, a gradient and an image percent, plus
    // a PATTERN mask, so section painting passes through each of these steps.
    void SetUp() override {
        paint_test::EnsureApplication();
        ClearSkinTables();
        ActiveMasterBitmap() = Filled(30, 12, 0x808080);
        FillRect24(ActiveMasterBitmap(), MakeRect(0, 0, 2, 2), sTransparentColor);
        master.R = MakeRect(0, 0, 18, 12);
        master.ImageCount = 3;
        master.MaskType = 1;
        glyph.R = MakeRect(18, 0, 30, 6);
        glyph.ImageCount = 3;
        own.Bmp = Filled(9, 6, 0x404040);
        own.ImageCount = 3;

        TsSectionInfo s;
        s.ClassName = "PANEL";
        s.Transparency = 50;
        s.GradientPercent = 60;
        s.GradientData = "0;16777215;200;0;0;255;65280;255;1;0";
        // Parsed from the same string, so the text and the array agree.
        s.GradientArray = ParseGradientData(s.GradientData);
        s.ImagePercent = 40;
        SectionTable().push_back(s);
        TsMaskInfo pattern;
        pattern.Bmp = Filled(3, 3, 0x111111);
        pattern.SectionName = "PANEL";
        pattern.PropertyName = "PATTERN";
        MaskTable().push_back(pattern);
    }
    void TearDown() override { ClearSkinTables(); }

    void ExpectClipped(int scale);
    TsMaskInfo master, glyph, own;
};

// At scale 1 and at scale 2, where every rectangle stands for twice as many pixels.
TEST_F(ClippingTest, NothingIsWrittenOutsideTheTarget) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ExpectClipped(scale);
    }
}

void ClippingTest::ExpectClipped(int scale) {
    // The target, its parent and a source at the scale, as a control's cache.
    auto guarded = [scale](int w, int h) {
        // Held by pointer so the Guarded is never copied: a copy would duplicate buf_ while its
        // image still pointed at the first object's bytes. At scale 2 a 10 x 10 target has 20 x 20
        // pixels.
        auto g = std::make_unique<Guarded>(w * scale, h * scale);
        g->image.setDevicePixelRatio(scale);
        return g;
    };
    const QImage picture = Filled(6, 5, 0xFFFFFF);  // a skin picture, enlarged where it is drawn
    const QImage source = Enlarged(picture, scale);
    QImage parentBmp = Enlarged(Filled(12, 12, 0x00FF00), scale);

    const TsGradArray vertical = ParseGradientData("0;16777215;200;0;0;255;255;255;0;0");
    const TsGradArray horizontal = ParseGradientData("0;16777215;200;1;0;255;255;255;1;0");
    // Each rectangle gets a fresh target and runs every primitive, followed by a single guard
    // check.
    for (const TsRect& r : kRects) {
        auto g = guarded(10, 10);
        QImage& t = g->image;
        FillRect24(t, r, 0x010203);
        // The source corner is taken from r.Right and r.Bottom. For (2, 2, 100, 100) that reads
        // from (100, 100), far outside the 6 x 5 source.
        CopyRect24(t, r.Left, r.Top, source, r.Right, r.Bottom, r.Width(), r.Height());
        PaintGradient(t, r, vertical);
        PaintGradient(t, r, horizontal);
        TintRect(t, r, 40, 0xFFFFFF);
        TileBitmap(t, r, picture, MakeRect(1, 1, 4, 4));
        // The source rectangle here reaches past every edge of the 6 x 5 picture.
        TileBitmap(t, r, picture, MakeRect(-2, -2, 9, 9));
        TileWholePicture(t, r, picture);
        PaintFocusDots(t, r);
        BlendBitmap(t, source, 9, 9, 9, QPoint(r.Left, r.Top), r);
        PaintBorders(t, r, true, 1, master, TsParentInfo{&parentBmp, r.Left, r.Top, true});
        PaintBorders(t, r, true, 2, own, TsParentInfo{});
        // The parent offsets r.Right and -r.Bottom also give negative and large offsets into the
        // parent bitmap.
        PaintSection(0, "PANEL", TsParentInfo{&parentBmp, r.Right, -r.Bottom, true}, t, QPoint(r.Left, 3), r, 0);
        PaintItem(0, "PANEL", TsParentInfo{}, t, QPoint(0, 0), r, 1, true);
        {
            // The painter lives only inside this block, so it has ended before the guard bytes are
            // checked.
            QPainter p(&t);
            TsRect tr = r;
            WriteTextEx(p, "Clipped", true, true, 0, DT_CENTER, tr);
            // Reset so the second call starts from r whatever the first call did to tr.
            tr = r;
            WriteTextEx(p, "Clipped\tline", false, false, 0, DT_WORDBREAK | DT_EXPANDTABS, tr);
        }
        EXPECT_TRUE(g->Intact()) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
    for (const QPoint& pt : kPoints) {
        auto g = guarded(10, 10);
        QImage& t = g->image;
        // Every rectangle is blended at each point, so source and destination clipping are both
        // exercised from off-target origins.
        for (const TsRect& r : kRects) BlendBitmap(t, source, 100, 100, 100, pt, r);
        DrawSkinGlyph(t, pt, 2, glyph, 1);
        DrawSkinGlyph(t, pt, 0, glyph, 2);
        DrawSkinGlyph(t, pt, 1, master, 2);
        DrawSkinGlyph(t, pt, 1, own, 1);
        // The parent offsets are given as y then x, which adds negative and far offsets into
        // parentBmp.
        ApplyDisabledLook(t, dkGrayed | dkBlended, 0xFFFFFF, pt, TsParentInfo{&parentBmp, pt.y(), pt.x(), true});
        EXPECT_TRUE(g->Intact()) << pt.x() << "," << pt.y();
    }
    // Whole-target forms on odd sizes.
    for (int w : {1, 2, 3, 7}) {
        // Odd widths put each row's pad right after a row of 3, 6, 9 or 21 pixel bytes.
        auto g = guarded(w, 5);
        QRegion region(0, 0, w, 5);
        PaintBordersWithRegion(g->image, region, true, 0, master);
        PaintItem(0, "PANEL", TsParentInfo{&parentBmp, 11, 11, true}, g->image, QPoint(0, 0), 0, true);
        EXPECT_TRUE(g->Intact()) << w;
    }
}

}  // namespace
