// The form frame skinner: frame sizes from the border style and the skin,
// caption buttons, hit-testing, the mouse on the caption, the painted frame,
// and the platform frame coming back without a skin.
#include "platform/qt/forms.h"
#include "skin/frame/sSkinProvider.h"
#include "skin_fixtures.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnlok;

namespace {

// Fixture that gives every test the built-in skin manager and a form made on demand; the form is
// released before the manager, and the shared skin state is cleared on both sides of the test, so
// one test's skin never carries into the next.
class FrameTest : public ::testing::Test {
protected:
    // The application is ensured before anything else, and the shared skin state is reset before
    // the built-in manager is made, so each test starts from the same active skin.
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        manager = skin_test::BuiltInManager();
    }
    void TearDown() override {
        // The form goes before the manager it was skinned with, the reverse of the order they were
        // made in.
        form.reset();
        manager.reset();
        skin_test::ResetSkinState();
    }

    // A form with a client area of 232 x 83 and a provider on it.
    TsSkinProvider* MakeForm(TFormBorderStyle style, TsBorderIcons icons, int borderWidth = 0) {
        // Each call replaces the previous form, so a test that loops over cases gets a fresh form
        // and provider per case.
        form = std::make_unique<TForm>();
        form->SetBorderStyle(style);
        form->SetBorderWidth(borderWidth);
        form->SetClientSize(232, 83);
        form->setWindowTitle("Tarnlok");
        // The provider is made on the form and only its raw pointer is handed back; the fixture
        // keeps no other handle to it.
        auto* provider = new TsSkinProvider(form.get());
        provider->BorderIcons = icons;
        // Loaded comes after BorderIcons is set, which is the order the button-count cases depend
        // on.
        provider->Loaded();
        return provider;
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        // Moves carry no button of their own, while press and release report the left button;
        // `buttons` is what is held after the event, so a release passes the default NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(form->mapToGlobal(at)), button, buttons, Qt::NoModifier, Mouse());
        QCoreApplication::sendEvent(form.get(), &e);
    }

    // A mouse of the tests' own, kept to the end of the process: the
    // application object goes first at exit, and a device made on demand
    // by the events would go down with it.
    static const QPointingDevice* Mouse() {
        // The device is made once and never deleted.
        static const auto* device = new QPointingDevice("frame test mouse", 1, QInputDevice::DeviceType::Mouse,
                                                        QPointingDevice::PointerType::Generic,
                                                        QInputDevice::Capability::Position, 1, 3);
        return device;
    }

    std::unique_ptr<TsSkinManager> manager;
    std::unique_ptr<TForm> form;
};

// The dialog frame of the built-in skin: 4-pixel borders, a 22-pixel
// caption and 18 x 18 caption buttons (BICONCLOSE is 54 x 18, three states).
constexpr int kBW = 4, kBH = 4, kCH = 22, kBtn = 18;

// Sizeable styles widen the border by one pixel (5 instead of 4), and tool windows get shorter
// captions (17 and 18 instead of 22); bsNone has no frame at all.
TEST(FrameMetrics, FollowTheBorderStyle) {
    struct Case {
        TFormBorderStyle style;
        TsFrameMetrics expected;
    };
    const Case cases[] = {
        {TFormBorderStyle::bsNone, {0, 0, 0}},          {TFormBorderStyle::bsSingle, {4, 4, 22}},
        {TFormBorderStyle::bsDialog, {4, 4, 22}},       {TFormBorderStyle::bsSizeable, {5, 5, 22}},
        {TFormBorderStyle::bsToolWindow, {4, 5, 17}},   {TFormBorderStyle::bsSizeToolWin, {5, 5, 18}},
    };
    for (const Case& c : cases) {
        const TsFrameMetrics m = FrameMetricsFor(c.style);
        // Streaming the style's number names the failing case in the message.
        EXPECT_EQ(m.BW, c.expected.BW) << static_cast<int>(c.style);
        EXPECT_EQ(m.BH, c.expected.BH) << static_cast<int>(c.style);
        EXPECT_EQ(m.CH, c.expected.CH) << static_cast<int>(c.style);
    }
}

TEST(FrameCaption, IsShortenedWithDotsToFit) {
    skin_test::EnsureApplication();
    const QFontMetrics fm(QFont("Sans", 9));
    const QString caption = "A rather long window caption";
    const int full = fm.horizontalAdvance(caption);
    // A limit exactly equal to the caption's own width still keeps it whole.
    EXPECT_EQ(ShortenCaption(caption, fm, full), caption);
    const QString cut = ShortenCaption(caption, fm, full / 2);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    EXPECT_LE(fm.horizontalAdvance(cut), full / 2);
    // With the three dots chopped off, what remains must be a prefix of the original, so the cut
    // only ever drops characters from the end.
    EXPECT_TRUE(caption.startsWith(cut.chopped(3)));
    // Not even the dots fit: nothing is shown.
    EXPECT_EQ(ShortenCaption(caption, fm, fm.horizontalAdvance("...") - 1), QString());
}

TEST_F(FrameTest, SkinnedFrameSurroundsTheUnchangedClientArea) {
    // Border width 3 adds a 3-pixel inner margin on every side, between the skinned frame and the
    // client area.
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu, 3);
    ASSERT_TRUE(p->Skinned());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->ClientArea()->size(), QSize(232, 83));
    // The client area starts at (4 + 3, 4 + 22 + 1 + 3) = (7, 30); the extra 1 is a line between
    // the caption and the client area.
    EXPECT_EQ(form->ClientArea()->pos(), QPoint(kBW + 3, kBH + kCH + 1 + 3));
    // The window grows to 232 + 6 + 8 = 246 by 83 + 6 + 4 + 22 + 1 + 4 = 120, while the client
    // area stays 232 x 83.
    EXPECT_EQ(form->size(), QSize(232 + 6 + 2 * kBW, 83 + 6 + kBH + kCH + 1 + kBH));
    EXPECT_EQ(p->ButtonWidth(), kBtn);
    EXPECT_EQ(p->ButtonHeight(), kBtn);

    // Controls on the form find the window's picture behind them, from
    // where their client area begins.
    TsParentInfo info;
    // The reply is written into `info`, whose address travels in the message's last argument.
    SendSkinMessage(form->ClientArea(), SM_GETCACHE, 0, reinterpret_cast<std::intptr_t>(&info));
    ASSERT_TRUE(info.Ready);
    EXPECT_EQ(info.Bmp->size(), form->size());
    EXPECT_EQ(info.X, kBW + 3);
    // The offset equals the client area's position, (7, 30), so a control's background lines up
    // with the frame picture.
    EXPECT_EQ(info.Y, kBW + kCH + 3 + 1);

    // The frame's rounded top corners are cut out of the window.
    EXPECT_FALSE(form->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(form->mask().contains(QPoint(form->width() - 1, 0)));
    EXPECT_TRUE(form->mask().contains(QPoint(form->width() / 2, 0)));
    // Only the top corners are rounded: the bottom-left corner still belongs to the window.
    EXPECT_TRUE(form->mask().contains(QPoint(0, form->height() - 1)));
}

// A dialog shows at most the close button whatever the icons, no button shows without
// biSystemMenu, and a single-border window shows close, maximize and minimize, plus help when
// asked.
TEST_F(FrameTest, CaptionButtonsFollowBorderIconsAndStyle) {
    struct Case {
        TFormBorderStyle style;
        TsBorderIcons icons;
        int visible;
    };
    const Case cases[] = {
        {TFormBorderStyle::bsDialog, biSystemMenu, 1},                            // the main window
        {TFormBorderStyle::bsDialog, 0, 0},                                       // the result window
        {TFormBorderStyle::bsDialog, biSystemMenu | biMinimize | biMaximize, 1},  // the message box
        {TFormBorderStyle::bsSingle, biSystemMenu | biMinimize | biMaximize, 3},
        {TFormBorderStyle::bsSingle, biSystemMenu | biMinimize | biMaximize | biHelp, 4},
        {TFormBorderStyle::bsSingle, biMinimize | biMaximize, 0},
    };
    for (const Case& c : cases) {
        TsSkinProvider* p = MakeForm(c.style, c.icons);
        EXPECT_EQ(p->VisibleButtonCount(), c.visible) << static_cast<int>(c.style) << " " << c.icons;
        // The close button's rectangle is empty exactly when no button is shown.
        EXPECT_EQ(p->ButtonRect(HTCLOSE).isEmpty(), c.visible == 0);
    }
}

// Here W = 240 and H = 114, so closeLeft = 240 - 4 - 18 - 1 = 217 and band = (4 + 22 - 18) / 2 =
// 4, centring the button in the top border plus caption.
TEST_F(FrameTest, HitTestingOfTheDialogFrame) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    const int W = form->width(), H = form->height();
    const int closeLeft = W - kBW - kBtn - 1;
    const int band = (kBH + kCH - kBtn) / 2;
    EXPECT_EQ(p->ButtonRect(HTCLOSE), QRect(closeLeft, band, kBtn, kBtn));
    struct Case {
        QPoint at;
        int code;
    };
    const Case cases[] = {
        {{closeLeft + 9, band + 9}, HTCLOSE},
        {{closeLeft, band}, HTCLOSE},
        {{W - kBW - 1, band + kBtn - 1}, HTCLOSE},
        {{closeLeft - 1, band + 9}, HTCAPTION},     // left of the close button
        {{closeLeft + 9, band + kBtn}, HTCAPTION},  // below it, still in the caption bar
        {{40, 12}, HTCAPTION},
        {{40, 0}, HTCAPTION},                       // the top edge moves the window too
        {{0, H / 2}, HTBORDER},                     // the left edge
        {{W - 1, H / 2}, HTBORDER},
        {{W / 2, H - 1}, HTBORDER},
        {{kBW + 10, kBH + kCH + 1 + 10}, HTCLIENT},
        {{W, 5}, HTNOWHERE},
    };
    for (const Case& c : cases) EXPECT_EQ(p->HitTest(c.at), c.code) << c.at.x() << "," << c.at.y();
}

TEST_F(FrameTest, HitTestingOfAllCaptionButtons) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsSingle, biSystemMenu | biMinimize | biMaximize | biHelp);
    const int W = form->width();
    const int y = (kBH + kCH - kBtn) / 2 + 5;
    // Buttons are laid from the right, 19 pixels apart (18 plus a 1-pixel gap), and each probe is
    // 5 pixels into its slot; slot(1) = 240 - 4 - 19 + 5 = 222, inside the close button at 217.
    auto slot = [&](int k) { return W - kBW - k * (kBtn + 1) + 5; };
    EXPECT_EQ(p->HitTest({slot(1), y}), HTCLOSE);
    EXPECT_EQ(p->HitTest({slot(2), y}), HTMAXBUTTON);
    EXPECT_EQ(p->HitTest({slot(3), y}), HTMINBUTTON);
    EXPECT_EQ(p->HitTest({slot(4), y}), HTHELP);
    EXPECT_EQ(p->HitTest({kBW + 3, y}), HTSYSMENU);  // the icon
    // The fifth slot lies left of the help button, on plain caption.
    EXPECT_EQ(p->HitTest({slot(5), y}), HTCAPTION);
}

TEST_F(FrameTest, CaptionButtonStatesFollowTheMouse) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    // The frame is painted once before any mouse event is sent.
    p->FramePicture();
    const QPoint onClose = p->ButtonRect(HTCLOSE).center();
    const QPoint onCaption(40, 12);
    Mouse(QEvent::MouseMove, onClose);
    // Button states: 0 normal, 1 hot, 2 pressed.
    EXPECT_EQ(p->ButtonState(HTCLOSE), 1);
    Mouse(QEvent::MouseButtonPress, onClose, Qt::LeftButton);
    EXPECT_EQ(p->ButtonState(HTCLOSE), 2);
    Mouse(QEvent::MouseMove, onCaption, Qt::LeftButton);
    // While the left button is held, leaving the close button drops it to normal, and coming back,
    // two lines on, restores the pressed state.
    EXPECT_EQ(p->ButtonState(HTCLOSE), 0);
    Mouse(QEvent::MouseMove, onClose, Qt::LeftButton);
    EXPECT_EQ(p->ButtonState(HTCLOSE), 2);
    // Released off the button: nothing happens.
    Mouse(QEvent::MouseButtonRelease, onCaption);
    EXPECT_EQ(p->ButtonState(HTCLOSE), 0);
    QEvent leave(QEvent::Leave);
    Mouse(QEvent::MouseMove, onClose);
    // The hover is set up again first, so that the Leave event has something to clear.
    QCoreApplication::sendEvent(form.get(), &leave);
    EXPECT_EQ(p->CurrentHitCode(), HTNOWHERE);
    EXPECT_EQ(p->ButtonState(HTCLOSE), 0);
}

TEST_F(FrameTest, CloseButtonEndsAModalWindowWithResultTwo) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    const QPoint onClose = p->ButtonRect(HTCLOSE).center();
    // ShowModal blocks in its own event loop, so the click is queued with a zero timer and runs
    // inside that loop.
    QTimer::singleShot(0, [&] {
        Mouse(QEvent::MouseMove, onClose);
        Mouse(QEvent::MouseButtonPress, onClose, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, onClose);
    });
    // A full move, press and release on the close button ends the modal loop with mrCancel, and
    // the button is left normal.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(p->ButtonState(HTCLOSE), 0);
}

// The pixels of state image `state` of a mask in the master bitmap that are
// not transparent, compared with the picture at `at`.
int MatchingGlyphPixels(const QImage& picture, QPoint at, const TsMaskInfo& mask, int state, int* opaque) {
    const QImage& master = ActiveMasterBitmap();
    // A mask's state images lie side by side, so one state is the mask width over ImageCount, e.g.
    // 54 / 3 = 18 for BICONCLOSE.
    const int w = mask.R.Width() / mask.ImageCount, h = mask.R.Height();
    int same = 0;
    *opaque = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb s = master.pixel(mask.R.Left + state * w + x, mask.R.Top + y);
            // Only the low 24 bits are compared, so alpha is ignored; magenta pixels are
            // transparent and count neither as opaque nor as matching.
            if ((s & 0xFFFFFF) == 0xFF00FF) continue;
            ++*opaque;
            if ((picture.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) == (s & 0xFFFFFF)) ++same;
        }
    }
    return same;
}

TEST_F(FrameTest, CloseButtonIsDrawnFromItsMaskInItsState) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    const int closeMask = GetMaskIndex(p->SkinData.SkinIndex, "FORM", "BICONCLOSE");
    ASSERT_GE(closeMask, 0);
    const TsMaskInfo& mask = MaskTable()[closeMask];
    // This is the close button's top-left corner, (217, 4), matching ButtonRect in the hit-test
    // cases.
    const QPoint at(form->width() - kBW - kBtn - 1, (kBH + kCH - kBtn) / 2);
    int opaque = 0;
    EXPECT_EQ(MatchingGlyphPixels(p->FramePicture(), at, mask, 0, &opaque), opaque);
    // Checked after the comparison, so a mask with few opaque pixels cannot make the match above
    // pass trivially.
    ASSERT_GT(opaque, 100);

    // (9, 9) lies inside the button, making it hot, so state image 1 must be drawn.
    Mouse(QEvent::MouseMove, at + QPoint(9, 9));
    EXPECT_EQ(MatchingGlyphPixels(p->FramePicture(), at, mask, 1, &opaque), opaque);

    // An inactive window draws the button faded.
    Mouse(QEvent::MouseMove, QPoint(40, 12));
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(form.get(), &activation);  // the form is not shown, so not active
    ASSERT_FALSE(p->FormActive());
    // Fewer than half of the normal image's opaque pixels still match once the button is drawn
    // faded.
    EXPECT_LT(MatchingGlyphPixels(p->FramePicture(), at, mask, 0, &opaque), opaque / 2);
}

TEST_F(FrameTest, InactiveCaptionUsesTheNormalLook) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    // copy() detaches each snapshot, so repainting after the activation change cannot alter the
    // first one.
    const QImage active = p->FramePicture().copy();
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(form.get(), &activation);
    const QImage inactive = p->FramePicture().copy();
    // The caption bar changes, the client area does not.
    const int captionRow = kBH + kCH / 2, clientRow = kBH + kCH + 20;
    int captionDiffers = 0, clientDiffers = 0;
    for (int x = kBW + 8; x < form->width() - 60; ++x) {
        captionDiffers += active.pixel(x, captionRow) != inactive.pixel(x, captionRow);
        clientDiffers += active.pixel(x, clientRow) != inactive.pixel(x, clientRow);
    }
    EXPECT_GT(captionDiffers, 100);
    EXPECT_EQ(clientDiffers, 0);
}

TEST_F(FrameTest, LongCaptionEndsInDots) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    // Ten repeats are far wider than the caption bar; FramePicture repaints, and ShownCaption
    // reports the text actually drawn.
    form->setWindowTitle(QString("Tarnlok ").repeated(10));
    p->FramePicture();
    EXPECT_TRUE(p->ShownCaption().endsWith("...")) << p->ShownCaption().toStdString();
    form->setWindowTitle("Tarnlok");
    p->FramePicture();
    EXPECT_EQ(p->ShownCaption(), "Tarnlok");
}

TEST_F(FrameTest, RemovingTheSkinBringsThePlatformFrameBack) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu, 3);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x9B, 0x98, 0x97));  // GLOBALINFO
    manager->SetActive(false);
    EXPECT_FALSE(p->Skinned());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Without a skin the form keeps no non-client margins and no shape mask, and its size falls
    // back to the client area plus the 3-pixel margins, 238 x 89.
    EXPECT_EQ(form->NonClientMargins(), QMargins());
    EXPECT_TRUE(form->mask().isEmpty());
    EXPECT_EQ(form->size(), QSize(232 + 6, 83 + 6));
    EXPECT_EQ(form->ClientArea()->size(), QSize(232, 83));
    EXPECT_EQ(p->HitTest({5, 5}), HTCLIENT);  // the desktop's frame lies outside the window
    TsParentInfo info;
    SendSkinMessage(form->ClientArea(), SM_GETCACHE, 0, reinterpret_cast<std::intptr_t>(&info));
    // No frame picture is offered to controls while the form is unskinned.
    EXPECT_FALSE(info.Ready);

    manager->SetActive(true);
    EXPECT_TRUE(p->Skinned());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Turning the skin back on restores the 246 x 120 skinned size.
    EXPECT_EQ(form->size(), QSize(232 + 6 + 2 * kBW, 83 + 6 + kBH + kCH + 1 + kBH));
}

TEST_F(FrameTest, SkinChangesKeepAModalWindowOpen) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    bool visibleUnskinned = false, visibleSkinned = false;
    // Both switches happen while the form is shown modally; each is followed by a visibility
    // check, since changing window flags hides a shown Qt widget, and mrOk then ends the loop.
    QTimer::singleShot(0, [&] {
        manager->SetActive(false);
        visibleUnskinned = form->isVisible() && !p->Skinned();
        manager->SetActive(true);
        visibleSkinned = form->isVisible() && p->Skinned();
        form->SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(visibleUnskinned);
    EXPECT_TRUE(visibleSkinned);
}

TEST_F(FrameTest, SkinWithoutTheSectionLeavesThePlatformFrame) {
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    // An unknown section leaves the form unskinned at its plain client size, 232 x 83, because the
    // border width is 0 here.
    p->SetSkinSection("NO SUCH SECTION");
    EXPECT_FALSE(p->Skinned());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->size(), QSize(232, 83));
    p->SetSkinSection("DIALOG");
    EXPECT_TRUE(p->Skinned());
    EXPECT_EQ(p->ButtonWidth(), kBtn);  // borrowed from FORM: DIALOG has no caption buttons
    // With DIALOG the frame comes back: 232 + 8 = 240 by 83 + 4 + 22 + 1 + 4 = 114.
    EXPECT_EQ(form->size(), QSize(232 + 2 * kBW, 83 + kBH + kCH + 1 + kBH));
}

TEST_F(FrameTest, ButtonsWithoutMasksTakeDefaultCells) {
    // The built-in manager is dropped and the skin state cleared before the small skin's manager
    // is made.
    manager.reset();
    skin_test::ResetSkinState();
    // The skin has the form's sections but no masks, so button sizes must come from defaults.
    TsStoredSkin bare = skin_test::SmallSkin("bare", {"FORM", "FORMTITLE"});
    auto small = std::make_unique<TsSkinManager>();
    small->BeginLoading();
    small->SetInternalSkins({bare});
    small->SetSkinName("bare");
    small->EndLoading();
    small->Loaded();
    TsSkinProvider* p = MakeForm(TFormBorderStyle::bsDialog, biSystemMenu);
    ASSERT_TRUE(p->Skinned());
    EXPECT_EQ(p->ButtonWidth(), 21);
    EXPECT_EQ(p->ButtonHeight(), 21);
    // Probe at (240 - 4 - 11, (26 - 21) / 2 + 5) = (225, 7), which lands inside a 21-pixel close
    // button.
    EXPECT_EQ(p->HitTest({form->width() - kBW - 11, (kBH + kCH - 21) / 2 + 5}), HTCLOSE);
    p->FramePicture();  // paints without button masks
    // `small` is local and dies at the end of the test body, before TearDown, so the form is
    // released here, while its manager still exists.
    form.reset();
}

}  // namespace
