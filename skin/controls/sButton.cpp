/*
 * A skinned push button, and a bitmap variant of it, that draws its look into a cached image. It
 * sets its form's modal result when clicked, and registers with the form as its default or cancel
 * button. The form loader drives it through SetProperty and SetEvent. State changes call
 * Changed(); PaintCache rebuilds the cache from CurrentLook, and PaintControl shows the cache, or
 * a fade frame while a fade runs. highlight_, rebuildShape_, painted_ and fadeFrame_ carry state
 * between these steps. TsBitBtn only changes where the caption goes and how it is laid out.
 */
#include "skin/controls/sButton.h"

#include "platform/qt/forms.h"
#include "skin/controls/sCtrlPaint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tarnlok {

namespace {
int ModalResultByName(const std::string& name) {
    // A name's position in the list is its modal result number, so "mrCancel" gives 2. A name that
    // is not listed throws.
    static const char* const names[] = {"mrNone",  "mrOk", "mrCancel", "mrAbort", "mrRetry",   "mrIgnore",
                                        "mrYes",   "mrNo", "mrAll",    "mrNoToAll", "mrYesToAll"};
    for (int i = 0; i < 11; ++i)
        if (name == names[i]) return i;
    throw EFormError("unknown modal result " + name);
}

// The size of a caption broken into lines no wider than `width`.
QSize WrappedTextSize(const QFontMetrics& fm, const QString& text, int width) {
    // The height of 1 << 20 never limits the wrap, so only the width decides the line breaks; a
    // width below 1 is raised to 1.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                    Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextShowMnemonic, text);
    return r.size();
}

// Grows each side by `d`: with d = 2, {10,10,20,20} becomes {8,8,22,22}.
TsRect Inflated(TsRect r, int d) { return TsRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }
}  // namespace

TsButton::TsButton(TComponent* owner) : TsCachedControl<QPushButton, TsButtonLook>(owner) {
    // Enter and Escape are the form's business, not the focused button's.
    setAutoDefault(false);
    setDefault(false);
    props_.skinSection = "BUTTON";
    QObject::connect(this, &QPushButton::clicked, [this] { Clicked(); });
    // The Enter button's highlight follows the focus through the window.
    focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, [this](QWidget*, QWidget*) {
        const bool h = EnterHighlight();
        // The look is rebuilt only when the highlight actually flips, not on every focus move in
        // the application.
        if (h != highlight_) {
            highlight_ = h;
            Changed();
        }
    });
}

// Without this, a focus change after the button is gone would still run the lambda on a destroyed
// `this`.
TsButton::~TsButton() { QObject::disconnect(focusWatch_); }

void TsButton::SetCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

std::string TsButton::Caption() const { return text().toStdString(); }

void TsButton::Clicked() {
    // 0 is mrNone and leaves the form alone. Otherwise the form's result is set before the OnClick
    // handler runs.
    if (modalResult_ != 0)
        if (TForm* form = ParentForm(this)) form->SetModalResult(modalResult_);
    if (onClick_) CallHandler([this] { onClick_(this); });
}

void TsButton::SetDefault(bool value) {
    default_ = value;
    RegisterRoles();
}

void TsButton::SetCancel(bool value) {
    cancel_ = value;
    RegisterRoles();
}

void TsButton::RegisterRoles() {
    TForm* form = ParentForm(this);
    // Without a form nothing is registered; SetParentComponent calls this again once the button
    // has a parent.
    if (!form) return;
    if (default_) form->SetDefaultButton(this);
    else if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
    if (cancel_) form->SetCancelButton(this);
    else if (form->CancelButton() == this) form->SetCancelButton(nullptr);
    // Being made or unmade the default changes whether the Enter highlight applies.
    highlight_ = EnterHighlight();
    Changed();
}

void TsButton::SetParentComponent(TComponent* parent) {
    // The base class first sets the new parent, so that ParentForm can find the form being
    // registered with.
    TsCachedControl<QPushButton, TsButtonLook>::SetParentComponent(parent);
    RegisterRoles();
}

void TsButton::SetDown(bool value) {
    if (value == downProp_) return;
    downProp_ = value;
    // The pressed look can have a different border mask, so the shape is redone on the next paint.
    rebuildShape_ = true;
    Changed();
}

void TsButton::SetFocusMargin(int margin) {
    focusMargin_ = margin;
    Changed();
}

bool TsButton::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        SetCaption(v.AsString());
    } else if (name == "ModalResult") {
        // Either a number, or one of the names ModalResultByName knows.
        modalResult_ = v.kind == FormValue::Kind::Integer ? static_cast<int>(v.integer)
                                                          : ModalResultByName(v.AsIdentifier());
    } else if (name == "Default") {
        SetDefault(v.AsBoolean());
    } else if (name == "Cancel") {
        SetCancel(v.AsBoolean());
    } else if (name == "Down") {
        SetDown(v.AsBoolean());
    } else if (name == "FocusMargin") {
        SetFocusMargin(static_cast<int>(v.AsInteger()));
    } else {
        return TsCachedControl<QPushButton, TsButtonLook>::SetProperty(name, v);
    }
    return true;
}

bool TsButton::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnClick") onClick_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnMouseEnter") onMouseEnter_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnMouseLeave") onMouseLeave_ = HandlerAs<TNotifyEvent>(handler, event);
    else return TsCachedControl<QPushButton, TsButtonLook>::SetEvent(event, handler);
    return true;
}

// ---- the look ----

bool TsButton::EnterHighlight() const {
    TForm* form = ParentForm(const_cast<TsButton*>(this));
    // Only the form's default button can be highlighted.
    if (!form || form->DefaultButton() != this) return false;
    QWidget* focused = window()->focusWidget();
    if (focused == this) return true;
    // The button is highlighted while focus rests on it or on anything other than a push button,
    // such as an edit. A focused other button takes Enter, and no focus at all still counts.
    return !(focused && focused->inherits("QPushButton"));
}

int TsButton::ButtonState() const {
    // 2 is pressed, by the mouse or by the Down property, 1 is hot or highlighted, and 0 is
    // normal.
    if (isDown() || downProp_) return 2;
    if (SkinData.Hot() || EnterHighlight()) return 1;
    return 0;
}

TsButton::Look TsButton::CurrentLook() const {
    Look look;
    look.state = ButtonState();
    look.textHot = SkinData.Hot() || EnterHighlight() || downProp_ || isDown();
    look.focused = hasFocus();
    look.enabled = isEnabled();
    look.text = text();
    look.size = size();
    look.font = font();
    return look;
}

TsRect TsButton::CaptionRect(const QFontMetrics& fm) const {
    const QSize t = WrappedTextSize(fm, text(), width() - 2);
    // Centers the text: width 75 and text width 40 give left (75 - 40) / 2 = 17.
    const int left = (width() - t.width()) / 2, top = (height() - t.height()) / 2;
    return TsRect{left, top, left + t.width(), top + t.height()};
}

void TsButton::PaintCache() {
    TsCommonData& link = SkinData;
    link.PrepareCache();
    QImage& cache = link.CacheBmp;
    // Without a cache or a skin nothing is painted, and painted_ keeps the look drawn last.
    if (cache.isNull() || !link.Skinned()) return;
    const Look look = CurrentLook();
    // A new size needs a new mask, even when nothing else has changed.
    if (look.size != painted_.size) rebuildShape_ = true;
    const TsSectionInfo& section = SectionOf(link);
    const TsParentInfo parent = link.ParentBackground();
    PaintSection(link.SkinIndex, link.SkinSection(), parent, cache, pos(), BitmapRect(width(), height()),
                 look.state);
    if (IsValidMaskIndex(link.BorderIndex)) {
        QRegion region(0, 0, width(), height());
        PaintBordersWithRegion(cache, region, true, look.state, MaskTable()[link.BorderIndex]);
        if (rebuildShape_) {
            // setMask is called only when the region differs.
            if (mask() != region) setMask(region);
        }
    } else if (rebuildShape_ && !mask().isEmpty()) {
        clearMask();
    }
    rebuildShape_ = false;

    if (CaptionShown() && !look.text.isEmpty()) {
        QPainter p(&cache);
        p.setFont(font());
        TsRect r = CaptionRect(QFontMetrics(font()));
        // The caption moves one pixel right and down while pressed.
        if (look.state == 2) r = TsRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        // Kept, so the ink pass below draws in the same place as the caption.
        const TsRect textRect = r;
        WriteTextEx(p, look.text, CaptionEnabled(), look.textHot, link.SkinIndex, CaptionFlags(), r);
        p.end();
        if (look.enabled && look.focused && section.ShowFocus) {
            // The dots keep clear of what the caption drew: a glyph that
            // reaches beyond its advance, the access key's underline.
            QImage ink(cache.size(), QImage::Format_ARGB32_Premultiplied);
            ink.setDevicePixelRatio(cache.devicePixelRatio());
            ink.fill(Qt::transparent);
            QPainter inkPainter(&ink);
            inkPainter.setFont(font());
            TsRect inkRect = textRect;
            WriteTextEx(inkPainter, look.text, CaptionEnabled(), look.textHot, link.SkinIndex, CaptionFlags(), inkRect);
            inkPainter.end();
            PaintFocusDots(cache, FocusFrameClearOf(Inflated(textRect, focusMargin_), InkBounds(ink)));
        }
    }
    // The disabled look goes over everything drawn so far, including the caption.
    if (!look.enabled) ApplyDisabledLook(cache, disabledKind_, parentWidget(), pos(), parent);
    link.BGChanged = false;
    // Saved for the size comparison on the next rebuild.
    painted_ = look;
}

void TsButton::PaintControl(QPaintEvent* event) {
    if (!SkinData.Skinned()) {
        TsCachedControl<QPushButton, TsButtonLook>::PaintControl(event);
        return;
    }
    // Nothing is drawn while the skin data is being updated or the global skin is not ready.
    if (SkinData.Updating || !GlobalSkinData().Ready) return;
    QPainter painter(this);
    if (Fading()) {
        // The fade draws. Until its first frame the look it started from
        // stays: the cache holds the new look already.
        DrawBitmap(painter, QPoint(0, 0), fadeFrame_.isNull() ? FadeTimer()->BmpFrom : fadeFrame_);
        return;
    }
    SkinnedLook();
    SkinData.CopyToScreen(painter);
}

// ---- fading ----

void TsButton::Fade(bool towardsNewLook) {
    // A frame of an earlier, finished fade is no longer on screen.
    if (!Fading()) fadeFrame_ = QImage();
    StartFade(towardsNewLook, SectionOf(SkinData));
}

void TsButton::RepaintFadeCache() { PaintCache(); }

void TsButton::DrawFadeFrame(const QImage& frame) {
    // repaint() draws the frame at once instead of waiting for a queued update.
    fadeFrame_ = frame;
    repaint();
}

void TsButton::RepaintAfterFade() {
    // With the frame gone and the fade over, the next paint builds the final look.
    fadeFrame_ = QImage();
    Changed();
}

// ---- events ----

bool TsButton::event(QEvent* e) {
    // Skin messages end here and are never passed to the base class.
    if (e->type() == TsSkinMessageEvent::EventType()) {
        TMessage& m = static_cast<TsSkinMessageEvent*>(e)->Message;
        switch (m.Msg) {
        case SM_PARENTPAINTED:
            Changed();
            break;
        case SM_SETNEWSKIN:
        case SM_REFRESH:
            // The mask is rebuilt on the next paint of the cache.
            rebuildShape_ = true;
            break;
        case SM_REMOVESKIN:
            // A fade still running is ended before the mask is cleared.
            if (FadeTimer()) HandleFadeEnd();
            clearMask();
            rebuildShape_ = true;
            update();
            break;
        case SM_STOPFADING:
            FadeMessage(m.Msg);
            break;
        default:
            break;
        }
        return true;
    }
    if (e->type() == QEvent::Show) SkinData.BGChanged = true;  // what lies behind may have changed meanwhile
    return TsCachedControl<QPushButton, TsButtonLook>::event(e);
}

void TsButton::enterEvent(QEnterEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::enterEvent(event);
    // A disabled button neither calls the handler nor fades.
    if (!isEnabled()) return;
    if (onMouseEnter_) CallHandler([this] { onMouseEnter_(this); });
    if (SkinUsable(SkinData) && SectionOf(SkinData).FadingEnabled) Fade(true);
    else Changed();
}

void TsButton::leaveEvent(QEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::leaveEvent(event);
    // Unlike the enter event, the leave handler runs even when the button is disabled.
    if (onMouseLeave_) CallHandler([this] { onMouseLeave_(this); });
    if (isEnabled() && SkinUsable(SkinData) && SectionOf(SkinData).FadingEnabled) Fade(false);
    else Changed();
}

void TsButton::mousePressEvent(QMouseEvent* event) {
    // A left press ends a running fade, so the pressed look shows at once.
    if (event->button() == Qt::LeftButton && isEnabled() && SkinData.Skinned() && FadeTimer()) HandleFadeEnd();
    TsCachedControl<QPushButton, TsButtonLook>::mousePressEvent(event);
}

void TsButton::focusInEvent(QFocusEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::focusInEvent(event);
    highlight_ = EnterHighlight();
    Changed();
}

void TsButton::focusOutEvent(QFocusEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::focusOutEvent(event);
    // A press still held when focus leaves no longer shows the button down.
    setDown(false);
    highlight_ = EnterHighlight();
    Changed();
}

void TsButton::moveEvent(QMoveEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::moveEvent(event);
    if (!SkinUsable(SkinData)) return;
    const TsSectionInfo& s = SectionOf(SkinData);
    // A see-through look shows what lies behind, which changes with the position.
    if (s.Transparency > 0 || (s.HotTransparency > 0 && SkinData.Hot())) Changed();
}

void TsButton::changeEvent(QEvent* event) {
    TsCachedControl<QPushButton, TsButtonLook>::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) Changed();
}

// ---- the bitmap button ----

bool TsBitBtn::SetProperty(const std::string& name, const FormValue& v) {
    // Properties of the bitmap button; any other name goes to TsButton.
    if (name == "Margin") SetMargin(static_cast<int>(v.AsInteger()));
    else if (name == "TextOffset") SetTextOffset(static_cast<int>(v.AsInteger()));
    else if (name == "ShowCaption") SetShowCaption(v.AsBoolean());
    else return TsButton::SetProperty(name, v);
    return true;
}

void TsBitBtn::SetMargin(int margin) {
    margin_ = margin;
    // Each of these setters only records the value and invalidates the skin data.
    SkinData.Invalidate();
}

void TsBitBtn::SetTextOffset(int offset) {
    textOffset_ = offset;
    SkinData.Invalidate();
}

void TsBitBtn::SetShowCaption(bool show) {
    showCaption_ = show;
    SkinData.Invalidate();
}

TsRect TsBitBtn::CaptionRect(const QFontMetrics& fm) const {
    const int w = width(), h = height();
    // A margin of -1 centers the caption across w + 2; otherwise the margin is taken off both
    // sides.
    const QSize t = WrappedTextSize(fm, text(), margin_ == -1 ? w + 2 : w - 2 * margin_);
    // Example: w = 75, text width 40 and margin 4 give i = 17 - 7 = 10.
    const int i = (w - t.width()) / 2 - (margin_ == -1 ? 0 : margin_ + 3);
    const int top = (h - t.height()) / 2;
    // The rectangle runs from i to w - i, shifted by textOffset_, with a few extra pixels on the
    // right.
    return TsRect{i + textOffset_ - 1, top, w - i + textOffset_ + 2, h - top};
}

unsigned TsBitBtn::CaptionFlags() const {
    unsigned flags = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    // A right-to-left layout also draws the caption right to left.
    if (layoutDirection() == Qt::RightToLeft) flags |= DT_RTLREADING;
    return flags;
}

}  // namespace tarnlok
