// The skinned windows on a screen with a device pixel ratio of 2 (its own
// program: Qt takes the ratio when the application starts). The caches hold
// two pixels per window pixel: the skin's pictures are enlarged pixel by
// pixel, text is drawn at the full resolution, and shapes and hit-testing
// stay in window pixels.
#include "controls_fixtures.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/frame/sSkinProvider.h"

#include <QtGlobal>

using namespace tarnlok;
using controls_test::BuiltInSkin;

namespace {

// Before any test makes the application.
const bool ratio2 = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

bool IsMagenta(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFF00FF; }

// Whether the two pixels of each pair (2i, 2i + 1) of columns in the rows
// and columns given are alike: a picture enlarged pixel by pixel.
bool PairsAlike(const QImage& img, int fromX, int toX, int fromY, int toY) {
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; x += 2)
            if (img.pixel(x, y) != img.pixel(x + 1, y)) return false;
    return true;
}

}  // namespace

class AtRatio2 : public BuiltInSkin {
protected:
    void SetUp() override {
        BuiltInSkin::SetUp();
        ASSERT_TRUE(ratio2);
        ASSERT_EQ(form->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR was not taken";
    }
};

TEST_F(AtRatio2, AButtonsCacheHasTwoPixelsPerWindowPixelAndSharpText) {
    auto* b = new TsButton(form.get());
    b->SetParentComponent(form.get());
    b->SetCaption("Cancel");
    b->setGeometry(168, 48, 49, 22);
    ShowForm();
    form->FocusWindowItself();
    QApplication::processEvents();
    const QImage look = b->SkinnedLook().copy();
    EXPECT_EQ(look.size(), QSize(98, 44));
    EXPECT_EQ(look.devicePixelRatio(), 2.0);
    // The section's gradient runs down the button, so along a row only the
    // skin's pictures and the text make a difference. The frame's left
    // edge is its mask picture enlarged: pixels in pairs.
    EXPECT_TRUE(PairsAlike(look, 0, 12, 12, 32));
    // The caption is drawn at the full resolution: not in pairs.
    const TsRect caption{10, 4, 39, 18};
    EXPECT_FALSE(PairsAlike(look, 2 * caption.Left, 2 * caption.Right, 2 * caption.Top, 2 * caption.Bottom));
    // The window's shape is in window pixels, cut from the corners as on a
    // screen of ratio 1.
    QRegion shape(0, 0, 49, 22);
    QImage atRatio1 = MakeBitmap24(49, 22);
    PaintBordersWithRegion(atRatio1, shape, true, look.isNull() ? 0 : b->ButtonState(),
                           MaskTable()[static_cast<size_t>(b->SkinData.BorderIndex)]);
    EXPECT_NE(shape, QRegion(0, 0, 49, 22));
    EXPECT_EQ(b->mask(), shape);

    // A fade mixes pictures of that size, and what is shown before its
    // first frame is the look it starts from.
    const QImage before = controls_test::Shown(b);
    EXPECT_EQ(before.size(), QSize(98, 44));
    controls_test::Enter(b);
    TsFadeTimer* t = b->FadeTimer();
    ASSERT_NE(t, nullptr);
    t->Stop();
    EXPECT_EQ(t->BmpFrom, look);
    EXPECT_EQ(controls_test::Shown(b), before);
    t->Tick();
    EXPECT_EQ(b->LastFadeFrame().size(), QSize(98, 44));
    EXPECT_EQ(b->LastFadeFrame().devicePixelRatio(), 2.0);
    EXPECT_EQ(b->LastFadeFrame(), Mix(look, b->SkinData.CacheBmp, 255 - 51));
}

TEST_F(AtRatio2, TheFramesPictureIsEnlargedAndItsShapeLinesUpInWindowPixels) {
    auto* provider = new TsSkinProvider(form.get());
    provider->BorderIcons = biSystemMenu;
    provider->Loaded();
    ShowForm();
    const QImage& frame = provider->FramePicture();
    const QSize size = form->size();
    ASSERT_EQ(frame.size(), 2 * size);
    EXPECT_EQ(frame.devicePixelRatio(), 2.0);
    // Below the caption the frame is the pattern and the border mask, both
    // pictures: every 2 x 2 square of the bottom band is one colour.
    const int band = 8;
    for (int y = 2 * (size.height() - band); y < frame.height(); y += 2) {
        ASSERT_TRUE(PairsAlike(frame, 0, frame.width(), y, y + 2)) << y;
        for (int x = 0; x < frame.width(); ++x) ASSERT_EQ(frame.pixel(x, y), frame.pixel(x, y + 1)) << x << "," << y;
    }
    // The window's shape leaves out exactly the transparent pixels of the
    // border's bottom-left corner, in window pixels.
    const TsMaskInfo& m = MaskTable()[static_cast<size_t>(provider->SkinData.BorderIndex)];
    const QImage& master = ActiveMasterBitmap();
    const int cw = m.R.Width() / 3, ch = m.R.Height() / 6, imgH = m.R.Height() / 2;
    const QRegion shape = form->mask();
    EXPECT_EQ(shape.boundingRect(), QRect(QPoint(0, 0), size));
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const bool clear = IsMagenta(master, m.R.Left + x, m.R.Top + imgH - ch + y);
            ASSERT_EQ(shape.contains(QPoint(x, size.height() - ch + y)), !clear) << x << "," << y;
        }
    }
}

TEST_F(AtRatio2, PasswordCharactersKeepTheirSizeWhenTheFocusComes) {
    auto* edit = new TsEdit(form.get());
    edit->SetParentComponent(form.get());
    edit->setGeometry(8, 22, 209, 21);
    edit->SetPasswordChar(u'*');
    edit->SetText("secret");
    auto* button = new TsButton(form.get());
    button->SetParentComponent(form.get());
    button->setGeometry(8, 60, 60, 22);
    ShowForm();
    button->setFocus();
    QApplication::processEvents();
    // The ink of the first character, away from the caret at the end: the
    // columns from the first one with ink to the next one without.
    auto ink = [](const QImage& img) {
        auto inkIn = [&img](int x) {
            QRect r;
            for (int y = 4; y < img.height() - 4; ++y)
                if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
            return r;
        };
        QRect r;
        for (int x = 4; x < img.width() - 4; ++x) {
            const QRect column = inkIn(x);
            if (column.isEmpty() && !r.isEmpty()) break;
            r |= column;
        }
        return r;
    };
    const QRect unfocused = ink(controls_test::Shown(edit));
    ASSERT_FALSE(unfocused.isEmpty());
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->SkinData.Hot());
    const QRect focused = ink(controls_test::Shown(edit));
    EXPECT_NEAR(focused.height(), unfocused.height(), 1);
    EXPECT_NEAR(focused.width(), unfocused.width(), 1);
    EXPECT_NEAR(focused.top(), unfocused.top(), 2);
    EXPECT_NEAR(focused.left(), unfocused.left(), 2);
}
