// The form frame's metrics, the layout of its caption buttons and hit
// testing.
#include "skin/frame/sFrameDetail.h"
#include "skin/frame/sSkinProvider.h"

#include <algorithm>

namespace tarnlok {

using namespace frame_detail;

namespace {

// The desktop's frame metrics at 96 pixels per inch: the sizing frame, the
// caption and the small (tool window) caption.
constexpr int SM_CXFRAME = 5;
// Frame widths and heights below are derived from these, less one pixel for fixed borders.
constexpr int SM_CYFRAME = 5;
constexpr int SM_CYCAPTION = 22;
constexpr int SM_CYSMCAPTION = 18;

// The cell a caption button takes when the skin has no close button.
constexpr int sDefaultButtonSize = 21;

// Both tool window styles get the small caption.
bool IsToolWindow(TFormBorderStyle s) {
    return s == TFormBorderStyle::bsToolWindow || s == TFormBorderStyle::bsSizeToolWin;
}

// Only these two styles show the icon and the minimize and maximize buttons.
bool HasIconStyle(TFormBorderStyle s) { return s == TFormBorderStyle::bsSingle || s == TFormBorderStyle::bsSizeable; }

}  // namespace

// Worked values: bsSizeable 5, 5, 22; bsSingle and bsDialog 4, 4, 22; bsToolWindow 4, 5, 17;
// bsSizeToolWin 5, 5, 18; bsNone all zero, so no frame bands at all.
TsFrameMetrics FrameMetricsFor(TFormBorderStyle style) {
    using S = TFormBorderStyle;
    if (style == S::bsNone) return {};
    TsFrameMetrics m;
    m.BW = (style == S::bsSingle || style == S::bsDialog || style == S::bsToolWindow) ? SM_CXFRAME - 1 : SM_CXFRAME;
    m.BH = (style == S::bsSingle || style == S::bsDialog) ? SM_CYFRAME - 1 : SM_CYFRAME;
    if (IsToolWindow(style)) m.CH = SM_CYSMCAPTION - (style == S::bsToolWindow ? 1 : 0);
    else m.CH = SM_CYCAPTION;
    return m;
}

TsFrameMetrics TsSkinProvider::Metrics() const {
    // Without a form the metrics of bsDialog are used.
    return FrameMetricsFor(form_ ? form_->BorderStyle() : TFormBorderStyle::bsDialog);
}

// The close button's state image sets the cell for every caption button; for example a 63 by 42
// bitmap gives 21 wide (a third), and its height is 21 (a half).
int TsSkinProvider::ButtonWidth() const {
    if (!IsValidMaskIndex(close_.MaskIndex)) return sDefaultButtonSize;
    return GlyphSize(MaskTable()[close_.MaskIndex]).width();
}

int TsSkinProvider::ButtonHeight() const {
    if (!IsValidMaskIndex(close_.MaskIndex)) return sDefaultButtonSize;
    return GlyphSize(MaskTable()[close_.MaskIndex]).height();
}

bool TsSkinProvider::MinimizeAvailable() const {
    // Needs the system menu bit as well as its own bit, and a bsSingle or bsSizeable form;
    // HelpAvailable below does not look at the border style.
    return (BorderIcons & biSystemMenu) && (BorderIcons & biMinimize) && form_ && HasIconStyle(form_->BorderStyle());
}

bool TsSkinProvider::MaximizeAvailable() const {
    return (BorderIcons & biSystemMenu) && (BorderIcons & biMaximize) && form_ && HasIconStyle(form_->BorderStyle());
}

bool TsSkinProvider::HelpAvailable() const { return (BorderIcons & biSystemMenu) && (BorderIcons & biHelp); }

// Counts close whenever the system menu bit is set, plus each further available button; the
// caption height is not checked here.
int TsSkinProvider::VisibleButtonCount() const {
    if (!(BorderIcons & biSystemMenu)) return 0;
    return 1 + (MaximizeAvailable() ? 1 : 0) + (MinimizeAvailable() ? 1 : 0) + (HelpAvailable() ? 1 : 0);
}

bool TsSkinProvider::IconShown() const { return ShowAppIcon && form_ && HasIconStyle(form_->BorderStyle()); }

// k counts from the right: with a 400 wide form, BW 5 and 21 wide buttons, slot 1 starts at 373
// and slot 2 at 351, each cell one pixel wider than its button.
int TsSkinProvider::Slot(int k) const {
    const int w = form_ ? form_->width() : 0;
    return w - Metrics().BW - k * (ButtonWidth() + 1);
}

void TsSkinProvider::LayoutButtons() {
    const TsFrameMetrics m = Metrics();
    const int bw = ButtonWidth(), bh = ButtonHeight();
    // The button row is centred in the border and caption bands: BH 5, CH 22 and a 21 high button
    // give y 3; buttons under 16 pixels high move 2 further down.
    int y = (m.BH + m.CH - bh) / 2;
    if (bh < 16) y += 2;
    int k = 0;
    auto place = [&](CaptionButton& b, bool visible) {
        b.Visible = visible;
        // k grows only for visible buttons, so a hidden button leaves no gap in the row.
        b.Rect = visible ? QRect(Slot(++k), y, bw, bh) : QRect();
    };
    const bool any = (BorderIcons & biSystemMenu) && m.CH > 0;
    place(close_, any);
    place(max_, any && MaximizeAvailable());
    place(min_, any && MinimizeAvailable());
    place(help_, any && HelpAvailable());
    // Title buttons take the slots left of the last visible standard button, whether or not the
    // system menu bit is set, and get no place when there is no caption.
    for (TsTitleButton& b : TitleButtons) b.Rect = m.CH > 0 ? QRect(Slot(++k), y, bw, bh) : QRect();
}

TsSkinProvider::CaptionButton* TsSkinProvider::ButtonOf(int code) {
    switch (code) {
    case HTCLOSE: return &close_;
    case HTMAXBUTTON: return &max_;
    case HTMINBUTTON: return &min_;
    case HTHELP: return &help_;
    default: return nullptr;
    }
}

const TsSkinProvider::CaptionButton* TsSkinProvider::ButtonOf(int code) const {
    return const_cast<TsSkinProvider*>(this)->ButtonOf(code);
}

// Title buttons are found by their offset from HTTITLEBUTTON; any other code reads as normal (0).
int TsSkinProvider::ButtonState(int code) const {
    if (const CaptionButton* b = ButtonOf(code)) return b->State;
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) return TitleButtons[static_cast<size_t>(i)].State;
    return 0;
}

QRect TsSkinProvider::ButtonRect(int code) const {
    // Lays the buttons out first, so the rectangle follows the form's current size even before a
    // paint.
    const_cast<TsSkinProvider*>(this)->LayoutButtons();
    if (const CaptionButton* b = ButtonOf(code)) return b->Visible ? b->Rect : QRect();
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) return TitleButtons[static_cast<size_t>(i)].Rect;
    return QRect();
}

int TsSkinProvider::HitTest(QPoint p) const {
    if (!form_) return HTNOWHERE;
    const int W = form_->width(), H = form_->height();
    // Points outside the window hit nothing.
    if (p.x() < 0 || p.y() < 0 || p.x() >= W || p.y() >= H) return HTNOWHERE;
    const TsFrameMetrics m = Metrics();
    const QMargins nc = form_->NonClientMargins();
    // What the desktop answers for a frame of these margins.
    auto platform = [&] {
        // Inside the non-client margins is the client area; the caption band between the side
        // borders is caption; anything else is border.
        if (p.x() >= nc.left() && p.x() < W - nc.right() && p.y() >= nc.top() && p.y() < H - nc.bottom())
            return HTCLIENT;
        if (p.y() >= m.BH && p.y() < m.BH + m.CH && p.x() >= m.BW && p.x() < W - m.BW) return HTCAPTION;
        return HTBORDER;
    };
    // An unskinned or borderless form gets only the plain answer.
    if (!Skinned() || form_->BorderStyle() == TFormBorderStyle::bsNone) return platform();

    const int bw = ButtonWidth(), bh = ButtonHeight();
    // The row of buttons starts here; unlike LayoutButtons no 2 pixels are added for small
    // buttons.
    const int band = (m.BH + m.CH - bh) / 2;
    auto inSlot = [&](int k) { return p.x() >= Slot(k) && p.x() < Slot(k) + bw + 1; };
    // Everything above the bottom of the button row, including the top border, is caption unless a
    // button or the icon is hit; with band 3 and 21 high buttons that is y below 24.
    if (p.y() < band + bh) {
        if (p.y() >= band) {
            int k = 0;
            const bool any = (BorderIcons & biSystemMenu) != 0;
            if (any) {
                // Slots are counted in the same order LayoutButtons places them: close, maximize,
                // minimize, help, then the title buttons.
                if (inSlot(++k)) return HTCLOSE;
                if (MaximizeAvailable() && inSlot(++k)) return HTMAXBUTTON;
                if (MinimizeAvailable() && inSlot(++k)) return HTMINBUTTON;
            }
            if (IconShown() && p.x() >= m.BW && p.x() < m.BW + sSmallIconSize) return HTSYSMENU;
            if (any && HelpAvailable() && inSlot(++k)) return HTHELP;
            for (size_t i = 0; i < TitleButtons.size(); ++i) {
                // A disabled title button answers as caption, so pressing it drags the window.
                if (inSlot(++k)) return TitleButtons[i].Enabled ? HTTITLEBUTTON + static_cast<int>(i) : HTCAPTION;
            }
        }
        return HTCAPTION;
    }
    // The grip takes a corner the size of its glyph, and only outside the caption rows.
    if (GripMode == TsGripMode::RightBottom && IsValidMaskIndex(gripMask_)) {
        const QSize g = GlyphSize(MaskTable()[gripMask_]);
        if (p.x() >= W - g.width() && p.y() >= H - g.height()) return HTBOTTOMRIGHT;
    }
    return platform();
}

}  // namespace tarnlok
