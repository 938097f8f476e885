// Skinned push buttons: the look each state gets, the fade between the
// normal and hot looks, clicks, the disabled look and the window shape.
#include "controls_fixtures.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"

using namespace tarnlok;
using controls_test::BuiltInSkin;

namespace {

// Counts the frames a fade shows.
class CountingButton : public TsButton {
public:
    using TsButton::TsButton;
    // Counts each frame a fade hands over, then draws it as the base class does.
    void DrawFadeFrame(const QImage& frame) override {
        ++frames;
        TsButton::DrawFadeFrame(frame);
    }
    int frames = 0;
};

// Creates a button owned by and placed on form, and polishes it so its state can be read before
// the window shows.
TsButton* AddButton(TForm& form, const char* caption, QRect place, bool isDefault = false) {
    auto* b = new TsButton(&form);
    b->SetParentComponent(&form);
    b->SetCaption(caption);
    b->setGeometry(place);
    b->SetDefault(isDefault);
    b->ensurePolished();
    return b;
}

}  // namespace

using SkinnedButton = BuiltInSkin;

// ButtonState reads 0 for normal, 1 for hot and 2 for pressed in these checks.
TEST_F(SkinnedButton, StateFollowsMouseDownAndTheEnterButtonHighlight) {
    TsButton* enterButton = AddButton(*form, "OK", {10, 10, 60, 24}, true);
    TsButton* other = AddButton(*form, "Cancel", {80, 10, 60, 24});
    auto* edit = new TsEdit(form.get());
    edit->SetParentComponent(form.get());
    edit->setGeometry(10, 50, 200, 21);
    ShowForm();
    ASSERT_TRUE(other->SkinData.Skinned());

    // With the focus on the edit, other is neither focused nor under the mouse, so the test starts
    // from state 0.
    other->clearFocus();
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(other->ButtonState(), 0);
    controls_test::Enter(other);
    EXPECT_EQ(other->ButtonState(), 1);
    controls_test::Leave(other);
    EXPECT_EQ(other->ButtonState(), 0);
    // SetDown gives the pressed state 2 without any mouse event; it is undone so later checks
    // start unpressed.
    other->SetDown(true);
    EXPECT_EQ(other->ButtonState(), 2);
    other->SetDown(false);

    // The Enter button lights up while the focus is on an edit, not while
    // another push button has it.
    EXPECT_TRUE(enterButton->EnterHighlight());
    // The Enter highlight shows as the hot state 1.
    EXPECT_EQ(enterButton->ButtonState(), 1);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(enterButton->EnterHighlight());
    EXPECT_EQ(enterButton->ButtonState(), 0);
    enterButton->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(enterButton->ButtonState(), 1);

    // Each look is a different picture.
    other->setFocus();
    QApplication::processEvents();
    // Each look is copied at once, so later state changes cannot alter the pictures compared
    // below.
    const QImage normal = enterButton->SkinnedLook().copy();
    controls_test::Enter(enterButton);
    // Stopping any fade keeps the look at the hot picture instead of a frame between.
    if (enterButton->FadeTimer()) enterButton->FadeTimer()->Stop();
    const QImage hot = enterButton->SkinnedLook().copy();
    enterButton->SetDown(true);
    const QImage pressed = enterButton->SkinnedLook().copy();
    EXPECT_NE(normal, hot);
    EXPECT_NE(hot, pressed);
    EXPECT_NE(normal, pressed);
}

TEST_F(SkinnedButton, PressReleasedOutsideDoesNotClick) {
    // A press inside at (20, 20), then a move and release outside at (-30, -30).
    TsButton* b = AddButton(*form, "Go", {10, 10, 97, 47});
    int clicks = 0;
    b->SetOnClick([&](TComponent*) { ++clicks; });
    ShowForm();
    controls_test::Mouse(b, QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(b->ButtonState(), 2);
    controls_test::Mouse(b, QEvent::MouseMove, {-30, -30});
    // The release carries no held buttons, as after the left button has gone up.
    controls_test::Mouse(b, QEvent::MouseButtonRelease, {-30, -30}, Qt::NoButton);
    EXPECT_EQ(clicks, 0);
    // Leaving while pressed ends state 2 without a click; a press and release both inside then
    // click exactly once.
    EXPECT_NE(b->ButtonState(), 2);
    controls_test::Mouse(b, QEvent::MouseButtonPress, {20, 20});
    controls_test::Mouse(b, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedButton, FadesInFiveFramesAndBackInSix) {
    auto* b = new CountingButton(form.get());
    b->SetParentComponent(form.get());
    b->SetCaption("Go");
    b->setGeometry(10, 10, 97, 47);
    ShowForm();
    form->FocusWindowItself();  // a focused button is hot already
    QApplication::processEvents();
    const QImage normal = b->SkinnedLook().copy();
    ASSERT_FALSE(normal.isNull());

    controls_test::Enter(b);
    // Entering starts a fade with Direction 1, from the normal picture toward the hot one.
    TsFadeTimer* t = b->FadeTimer();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Direction, 1);
    EXPECT_EQ(t->BmpFrom, normal);
    // CacheBmp already holds the hot look, the fade's target, while the fade runs.
    const QImage hot = b->SkinData.CacheBmp.copy();
    EXPECT_NE(hot, normal);
    // With the timer stopped, Tick is called by hand so each frame is counted; 8 is only an upper
    // bound, as the loop ends when Direction falls to 0.
    t->Stop();
    for (int i = 0; i < 8 && t->Direction != 0; ++i) t->Tick();
    EXPECT_EQ(b->frames, 5);
    EXPECT_EQ(b->LastFadeFrame(), hot);  // the last frame is the new look itself

    b->frames = 0;
    controls_test::Leave(b);
    // Leaving reuses the same timer with Direction 2; the loop ends once the button drops its
    // timer.
    ASSERT_EQ(b->FadeTimer(), t);
    EXPECT_EQ(t->Direction, 2);
    t->Stop();
    for (int i = 0; i < 10 && b->FadeTimer(); ++i) t->Tick();
    EXPECT_EQ(b->frames, 6);
    EXPECT_EQ(b->FadeTimer(), nullptr);  // a fade back ends with its timer
    // After the fade back the cache holds the normal look again.
    EXPECT_EQ(b->SkinData.CacheBmp, normal);
}

TEST_F(SkinnedButton, UntilTheFirstFadeStepTheScreenKeepsTheLookTheFadeStartsFrom) {
    TsButton* b = AddButton(*form, "Go", {10, 10, 97, 47});
    ShowForm();
    form->FocusWindowItself();
    QApplication::processEvents();
    const QImage normalShown = controls_test::Shown(b);
    const QImage normal = b->SkinnedLook().copy();

    controls_test::Enter(b);
    TsFadeTimer* t = b->FadeTimer();
    ASSERT_NE(t, nullptr);
    t->Stop();
    const QImage hot = b->SkinData.CacheBmp.copy();
    ASSERT_NE(hot, normal);
    EXPECT_EQ(controls_test::Shown(b), normalShown);  // no hot frame yet
    t->Tick();
    // The first step is Mix(normal, hot, 204), that is 255 minus one step of 51; five such steps
    // make 255.
    EXPECT_EQ(b->LastFadeFrame(), Mix(normal, hot, 255 - 51));
    const QImage firstStep = controls_test::Shown(b);
    EXPECT_NE(firstStep, normalShown);
    while (t->Direction != 0) t->Tick();
    const QImage hotShown = controls_test::Shown(b);
    EXPECT_NE(firstStep, hotShown);

    // Back: the hot look stays until the first step, which is the hot look itself.
    controls_test::Leave(b);
    ASSERT_EQ(b->FadeTimer(), t);
    t->Stop();
    // Back again, the screen keeps the hot look before any tick and after the first; the second
    // tick shows the mix at weight 255 - 204 = 51.
    EXPECT_EQ(controls_test::Shown(b), hotShown);
    t->Tick();
    EXPECT_EQ(controls_test::Shown(b), hotShown);
    t->Tick();
    EXPECT_EQ(b->LastFadeFrame(), Mix(b->SkinData.CacheBmp, hot, 255 - 204));
}

TEST_F(SkinnedButton, PressStopsARunningFade) {
    TsButton* b = AddButton(*form, "Go", {10, 10, 97, 47});
    ShowForm();
    b->SkinnedLook();
    controls_test::Enter(b);
    ASSERT_NE(b->FadeTimer(), nullptr);
    controls_test::Mouse(b, QEvent::MouseButtonPress, {20, 20});
    // A press drops the fade timer at once and shows state 2.
    EXPECT_EQ(b->FadeTimer(), nullptr);
    EXPECT_EQ(b->ButtonState(), 2);
    controls_test::Mouse(b, QEvent::MouseButtonRelease, {20, 20}, Qt::NoButton);
}

TEST_F(SkinnedButton, DisabledLookIsHalfTheParentsColour) {
    QWidget parent;
    parent.resize(200, 100);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
    parent.setPalette(p);
    TsButton b;
    b.setParent(&parent);
    b.setGeometry(10, 10, 97, 47);
    b.SetCaption("Go");
    b.ensurePolished();
    const QImage enabled = b.SkinnedLook().copy();
    ASSERT_FALSE(enabled.isNull());
    b.setEnabled(false);
    const QImage disabled = b.SkinnedLook().copy();
    // The looks are 24-bit with bytes in B, G, R order, so the parent's colour 0x20, 0x40, 0x60 is
    // listed reversed.
    const int parentChannels[3] = {0x60, 0x40, 0x20};  // B, G, R
    // Rows clear of the caption: (128 k + 127 c) div 256.
    for (int y : {2, 5, 40}) {
        // For a parent channel 0x60 = 96 and an enabled byte 200: (128 * 96 + 127 * 200) / 256 =
        // 37688 / 256 = 147.
        for (int x = 10; x < 87; x += 7) {
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE(testing::Message() << x << "," << y << " channel " << c);
                // 3 * x + c picks byte c of pixel x in a 24-bit row.
                const int before = enabled.constScanLine(y)[3 * x + c];
                EXPECT_EQ(disabled.constScanLine(y)[3 * x + c], (128 * parentChannels[c] + 127 * before) / 256);
            }
        }
    }
}

TEST_F(SkinnedButton, CornersOfTheMaskShapeTheWindowAndSkinRemovalRestoresIt) {
    TsButton* b = AddButton(*form, "OK", {10, 10, 49, 22});
    ShowForm();
    b->SkinnedLook();
    // The mask entry chosen by the button's BorderIndex: a rect 54 pixels wide holding 3 images.
    const TsMaskInfo& m = MaskTable()[static_cast<size_t>(b->SkinData.BorderIndex)];
    EXPECT_EQ(m.R.Width(), 54);
    EXPECT_EQ(m.ImageCount, 3);
    const QImage& master = ActiveMasterBitmap();
    const std::uint8_t* corner = master.constScanLine(m.R.Top) + 3 * m.R.Left;
    // cornerTransparent is true when the entry's first pixel is FF00FF; the button's corners (0,
    // 0) and (48, 21) are in the mask exactly when it is not.
    const bool cornerTransparent = corner[0] == 0xFF && corner[1] == 0x00 && corner[2] == 0xFF;
    EXPECT_TRUE(b->mask().contains(QPoint(24, 11)));
    EXPECT_EQ(b->mask().contains(QPoint(0, 0)), !cornerTransparent);
    EXPECT_EQ(b->mask().contains(QPoint(48, 21)), !cornerTransparent);
    // Only the 6 x 6 corners are cut.
    for (int x = 0; x < 49; ++x) {
        for (int y = 0; y < 22; ++y) {
            const bool inCorner = (x < 6 || x >= 49 - 6) && (y < 6 || y >= 22 - 6);
            if (!inCorner) {
                ASSERT_TRUE(b->mask().contains(QPoint(x, y))) << x << "," << y;
            }
        }
    }

    // Turning the skin off unskins the button, empties its mask and leaves no skinned look.
    manager->SetActive(false);
    EXPECT_FALSE(b->SkinData.Skinned());
    EXPECT_TRUE(b->mask().isEmpty());
    EXPECT_TRUE(b->SkinnedLook().isNull());
}
