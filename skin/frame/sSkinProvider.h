// The frame skinner of a form (TsSkinProvider): placed on a form, it draws
// the whole window from the skin - the FORM section over the window, the
// FORMTITLE section over the caption bar, the caption text, the icon and the
// caption buttons - and the client background, and it answers the mouse on
// the caption itself.
//
// On this platform the skinned form is a frameless window: the form's
// non-client margins make room for the frame around the unchanged client
// area, the frame and the client background come from one cache bitmap the
// size of the window, and hit-testing is done here. Without a usable skin the
// margins go back to zero and the desktop draws the frame again.
#pragma once

#include "platform/qt/component.h"
#include "platform/qt/forms.h"
#include "skin/link/sCommonData.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QFontMetrics;
class QMouseEvent;
class QPaintEvent;

namespace tarnlok {

// Caption buttons the skin draws (a set of these bits).
enum TsBorderIcon : unsigned { biSystemMenu = 1u << 0, biMinimize = 1u << 1, biMaximize = 1u << 2, biHelp = 1u << 3 };
using TsBorderIcons = unsigned;

enum class TsCaptionAlignment { Left, Right, Center };
enum class TsGripMode { None, RightBottom };
enum class TsResizeMode { Standard, Border };

// Hit codes: where a point of the window lies.
enum : int {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTBOTTOMRIGHT = 17,
    HTBORDER = 18,
    HTCLOSE = 20,
    HTHELP = 21,
    HTTITLEBUTTON = 1000,  // + the title button's index
};

// An extra caption button, left of the standard ones.
struct TsTitleButton {
    std::string Name;
    bool Enabled = true;
    QImage Glyph;
    bool UseSkinData = true;
    TNotifyEvent OnMouseDown;
    TNotifyEvent OnMouseUp;
    int State = 0;
    QRect Rect;  // where it was last drawn
};

// A replacement for the form's icon in the caption.
struct TsTitleIcon {
    QImage Glyph;
    int Width = 0;
    int Height = 0;
};

// The frame bands of a border style: border width and height and the
// caption's height.
struct TsFrameMetrics {
    int BW = 0;
    int BH = 0;
    int CH = 0;
};
TsFrameMetrics FrameMetricsFor(TFormBorderStyle style);

// The size of a small (caption) icon.
constexpr int sSmallIconSize = 16;

// Shortens a caption that is wider than `width`: characters are taken from
// its end until it fits with "..." after it; empty when not even "..." fits.
QString ShortenCaption(const QString& caption, const QFontMetrics& metrics, int width);

class TsSkinProvider : public QObject, public TComponent, public TsSkinMessageHandler {
    Q_OBJECT
public:
    explicit TsSkinProvider(TComponent* owner);
    ~TsSkinProvider() override;

    std::string ClassName() const override { return "TsSkinProvider"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;
    void Loaded() override;
    void HandleSkinMessage(TMessage& message) override;

    // Published properties
    TsBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TsCaptionAlignment CaptionAlignment = TsCaptionAlignment::Left;
    TsCommonData SkinData;
    TsGripMode GripMode = TsGripMode::None;
    bool MakeSkinMenu = true;
    TsResizeMode ResizeMode = TsResizeMode::Standard;
    bool ScreenSnap = false;
    int SnapBuffer = 10;
    bool ShowAppIcon = true;
    std::vector<TsTitleButton> TitleButtons;
    TsTitleIcon TitleIcon;
    bool UseGlobalColor = true;

    // Whether the provider draws the frame (a skin with the section is loaded).
    bool Skinned() const;
    // Sets the section and redraws the frame with it.
    void SetSkinSection(const std::string& section);

    TsFrameMetrics Metrics() const;
    int ButtonWidth() const;
    int ButtonHeight() const;
    // The number of standard caption buttons shown.
    int VisibleButtonCount() const;
    bool MinimizeAvailable() const;
    bool MaximizeAvailable() const;
    bool HelpAvailable() const;
    // Whether the caption shows an icon.
    bool IconShown() const;

    // The hit code of a point in window coordinates.
    int HitTest(QPoint windowPoint) const;
    // The current hit code (the one under the mouse) and the state of the
    // caption button with the given hit code (0 normal, 1 hot, 2 pressed).
    int CurrentHitCode() const { return hitCode_; }
    int ButtonState(int hitCode) const;
    // Where the button with the given hit code was drawn; empty when it is not shown.
    QRect ButtonRect(int hitCode) const;

    bool FormActive() const { return formActive_; }
    // The caption text as it was last drawn (shortened to fit).
    const QString& ShownCaption() const { return shownCaption_; }
    // Rebuilds the cache when it is out of date; returns the window's picture.
    const QImage& FramePicture();

private:
    struct CaptionButton {
        int HitCode = 0;
        int State = 0;
        int MaskIndex = -1;
        QRect Rect;
        bool Visible = false;
    };

    bool eventFilter(QObject* watched, QEvent* event) override;
    // One handler per event of the form; true when the event is used up.
    void FrameChanged();
    bool OnPaint(QPaintEvent* event);
    bool OnMouseMove(QMouseEvent* event);
    bool OnMousePress(QMouseEvent* event);
    bool OnMouseRelease(QMouseEvent* event);
    bool OnDoubleClick(QMouseEvent* event);
    void Attach();
    void Detach();
    void ResolveSkin();
    void ApplyFrame();
    void ApplyGlobalColor();
    // Whether the frame's picture has the form's size and its screen's scale.
    bool FrameFits() const;
    // The frame's picture, phase by phase.
    void PaintFrame();
    void PaintFrameBackground(int state);
    void ShapeWindow(int state);
    void PaintCaptionBar(int state);
    int PaintCaptionIcon();  // returns the icon's width, 0 without one
    void TellControlsOfNewBackground();
    void PaintButton(CaptionButton& button, bool toScreen);
    void PaintTitleButton(int index, bool toScreen);
    void LayoutButtons();
    void SetHitCode(int code);
    void PressAt(int code);
    void ReleaseAt(int code);
    void Publish(TMessage& message, bool forClientArea) const;
    CaptionButton* ButtonOf(int hitCode);
    const CaptionButton* ButtonOf(int hitCode) const;
    int Slot(int k) const;  // left edge of caption button slot k (1 = the right-most)
    void ShowSystemMenu();
    void SetFormActive(bool active);

    QPointer<TForm> form_;
    QPointer<QWidget> clientArea_;
    bool frameApplied_ = false;
    bool formTracking_ = false;
    Qt::WindowFlags formFlags_;
    bool formActive_ = true;
    int hitCode_ = HTNOWHERE;
    int pressedCode_ = HTNOWHERE;
    bool dragging_ = false;
    QPoint dragOffset_;
    int titleIndex_ = -1;
    int normMask_ = -1;
    int gripMask_ = -1;
    int titleButtonMask_ = -1;
    CaptionButton close_, max_, min_, help_;
    QImage captionEnd_;  // the caption bar's right end, behind the buttons
    int captionEndX_ = 0;
    QImage savedBackground_;
    int savedBackgroundState_ = -1;
    QString shownCaption_;
};

}  // namespace tarnlok
