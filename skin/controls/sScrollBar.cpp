/*
 * Draws and drives a skinned scroll bar. The geometry methods turn Min, Max, Position and PageSize
 * into rectangles for the arrows, the two track halves and the thumb along the bar. SkinnedLook
 * paints each part from its skin section over a cached copy of what lies behind the bar, and
 * reuses that image until a snapshot of the values, hover, press, enabled state and size changes.
 * Mouse, keyboard and accessibility input move the bar only through SetPosition, which clamps the
 * value and calls OnChange, while a timer repeats held arrow and track presses. When the skin
 * cannot paint the bar, the platform style draws it instead.
 */
#include "skin/controls/sScrollBar.h"

#include "skin/controls/sAccessible.h"
#include "skin/controls/sCtrlPaint.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace tarnlok {

namespace {
// Rounds to the nearest integer. Under the default rounding mode, halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The cached indexes of one part, by the bar's kind.
struct PartSkin {
    // Points into the global cached indexes and supplies the part's skin index and glyph mask.
    const TsScrollPartIndexes* ix;
    // The section name that PaintItem paints for this part.
    const char* section;
};

// May return null. SkinnedNow checks for that, and SkinOf dereferences the result without
// checking, so SkinOf is reached only after SkinnedNow has succeeded.
const TsCachedIndexes* Cached() { return GlobalSkinData().CachedIndexes; }

// The default branch serves spThumb, and spNone as well.
PartSkin SkinOf(TScrollBarKind kind, TsScrollBar::Part part) {
    const TsCachedIndexes& x = *Cached();
    const bool v = kind == sbVertical;
    switch (part) {
    case TsScrollBar::spArrowLow: return v ? PartSkin{&x.ScrollBtnTop, "SCROLLBTNTOP"} : PartSkin{&x.ScrollBtnLeft, "SCROLLBTNLEFT"};
    case TsScrollBar::spArrowHigh:
        return v ? PartSkin{&x.ScrollBtnBottom, "SCROLLBTNBOTTOM"} : PartSkin{&x.ScrollBtnRight, "SCROLLBTNRIGHT"};
    case TsScrollBar::spTrackLow: return v ? PartSkin{&x.ScrollBar1V, "SCROLLBAR1V"} : PartSkin{&x.ScrollBar1H, "SCROLLBAR1H"};
    case TsScrollBar::spTrackHigh: return v ? PartSkin{&x.ScrollBar2V, "SCROLLBAR2V"} : PartSkin{&x.ScrollBar2H, "SCROLLBAR2H"};
    default: return v ? PartSkin{&x.ScrollSliderV, "SCROLLSLIDERV"} : PartSkin{&x.ScrollSliderH, "SCROLLSLIDERH"};
    }
}

// The size of one state image of a glyph mask.
QSize GlyphSize(const TsMaskInfo& m) {
    // A loaded bitmap holds its states three across and two down. For example, a 60x40 bitmap
    // gives 20x20.
    if (!m.Bmp.isNull()) return QSize(m.Bmp.width() / 3, m.Bmp.height() / 2);
    if (m.ImageCount <= 0) return QSize();
    // Without a bitmap, the mask rectangle is split into ImageCount columns and MaskType+1 rows. A
    // count of zero or less yields an empty size, which stops the glyph from being drawn.
    return QSize(m.R.Width() / m.ImageCount, m.R.Height() / (m.MaskType + 1));
}

// One part: its section's background and BORDERSMASK over what lies
// behind it in `background`, then its glyph centred.
void PaintPart(QImage& target, const QImage& background, const PartSkin& skin, QRect r, int state,
               bool withGlyph, bool enabled) {
    // Skips a part that is not shown (an empty rectangle) or that has no section in the skin.
    if (r.isEmpty() || !IsValidSkinIndex(skin.ix->SkinIndex)) return;
    QImage part = MakeBitmap24(r.width(), r.height(), ScaleOf(target));
    // Hands `background` to PaintItem as the parent image at offset 0,0, so that the part at
    // r.topLeft() blends over the matching piece of the cached background. It does not blend over
    // parts painted earlier.
    TsParentInfo behind{const_cast<QImage*>(&background), 0, 0, true};
    PaintItem(skin.ix->SkinIndex, skin.section, behind, part, r.topLeft(), state, true);
    // Tracks pass withGlyph false, so only the arrows and the thumb get a glyph.
    if (withGlyph && IsValidMaskIndex(skin.ix->GlyphMask)) {
        const TsMaskInfo& m = MaskTable()[static_cast<size_t>(skin.ix->GlyphMask)];
        const QSize g = GlyphSize(m);
        // Centres the glyph. For example, a 17-wide part and a 9-wide glyph put the glyph at x 4.
        if (!g.isEmpty())
            DrawSkinGlyph(part, QPoint((r.width() - g.width()) / 2, (r.height() - g.height()) / 2), state, m,
                          enabled ? 1 : 2);
    }
    // The part is built in its own bitmap and then copied into the target at its place on the bar.
    CopyRect24(target, r.x(), r.y(), part, 0, 0, r.width(), r.height());
}
// Exposes the bar to assistive tools as a scroll bar whose value, range and step come from the
// TsScrollBar it wraps.
class AccessibleScrollBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleScrollBar(TsScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Answers a value interface query with this object itself, so the value methods below are
        // found.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(Bar()->Position());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Bar()->Position(); }
    // Goes through SetPosition, so a value set by an assistive tool is clamped and calls OnChange
    // like any other move.
    void setCurrentValue(const QVariant& value) override { Bar()->SetPosition(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant minimumStepSize() const override { return Bar()->SmallChange(); }

private:
    TsScrollBar* Bar() const { return static_cast<TsScrollBar*>(widget()); }
};

}  // namespace

// Taken from the application style's pixel metric, so it follows the platform's scroll bar width.
int ScrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// Mouse tracking lets hover states change with no button held, and StrongFocus lets the keyboard
// handler get arrow and page keys. The timer repeats until it is stopped, and each tick calls
// Repeat.
TsScrollBar::TsScrollBar(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    SkinData.ControlKind = ckScrollBar;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    repeat_.setSingleShot(false);
    QObject::connect(&repeat_, &QTimer::timeout, [this] { Repeat(); });
    UseAccessibleInterface<TsScrollBar, AccessibleScrollBar>();
}

// Kind accepts only sbVertical or sbHorizontal and throws EFormError for anything else. Names not
// listed here are passed to the base class, and its answer is returned.
bool TsScrollBar::SetProperty(const std::string& name, const FormValue& v) {
    auto integer = [&] { return static_cast<int>(v.AsInteger()); };
    if (name == "Kind") {
        const std::string& k = v.AsIdentifier();
        if (k != "sbVertical" && k != "sbHorizontal") throw EFormError("unknown scroll bar kind " + k);
        SetKind(k == "sbVertical" ? sbVertical : sbHorizontal);
    } else if (name == "Min") {
        SetMin(integer());
    } else if (name == "Max") {
        SetMax(integer());
    } else if (name == "Position") {
        SetPosition(integer());
    } else if (name == "PageSize") {
        SetPageSize(integer());
    } else if (name == "SmallChange") {
        SetSmallChange(integer());
    } else if (name == "LargeChange") {
        SetLargeChange(integer());
    } else if (name == "Smooth") {
        SetSmooth(v.AsBoolean());
    } else if (name == "DisabledKind") {
        SetDisabledKind(DisabledKindValue(v));
    } else {
        return TsSkinnedControl<QWidget>::SetProperty(name, v);
    }
    return true;
}

// Only OnChange is handled here; every other event goes to the base class.
bool TsScrollBar::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnChange") {
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TsSkinnedControl<QWidget>::SetEvent(event, handler);
}

// Marks the background as changed, so the cached background is repainted for the new orientation.
void TsScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    SkinData.BGChanged = true;
    Changed();
}

void TsScrollBar::SetParams(int position, int min, int max) {
    // Because Min and Max arrive from a form one at a time, the pair can pass through Min >= Max
    // while loading. For example, Min 200 arrives while Max is still 100. The report is therefore
    // skipped while Loading() is true.
    if (min >= max && !Loading()) {
        const std::string owner = Owner() ? Owner()->Name() : Name();
        const std::string text = "Scrollbar property out of range (Max = " + std::to_string(max) + ", " +
                                 (owner.empty() ? std::string("unnamed") : owner) + ")";
        // Uses the ShowError callback when one is set, and otherwise logs a warning.
        if (GlobalSkinData().ShowError) GlobalSkinData().ShowError(text);
        else qWarning("%s", text.c_str());
    }
    // The range is stored even when it was reported as bad.
    min_ = min;
    max_ = max;
    // Re-clamps the old position into the new range. For example, position 150 with Max set to 100
    // becomes 100, and OnChange is called.
    SetPosition(position);
    Changed();
}

void TsScrollBar::SetPosition(int position) {
    // Max is applied last, so an inverted range puts the position at Max. For example, Min 10, Max
    // 5 and position 7 give max(7,10) = 10, then min(10,5) = 5.
    const int p = std::min(std::max(position, min_), max_);
    // An unchanged position causes neither a repaint nor OnChange.
    if (p == position_) return;
    position_ = p;
    Changed();
    if (onChange_) CallHandler([this] { onChange_(this); });
}

void TsScrollBar::SetPageSize(int size) {
    // A negative page size is stored as 0, which gives a fixed thumb length.
    pageSize_ = std::max(0, size);
    Changed();
}

void TsScrollBar::SetDisabledKind(TsDisabledKind kind) {
    disabledKind_ = kind;
    Changed();
}

// Unlike SetParams, nothing here is clamped or reported, and OnChange is not called.
void TsScrollBar::SetRaw(int min, int max, int position, int pageSize) {
    min_ = min;
    max_ = max;
    position_ = position;
    pageSize_ = pageSize;
    Changed();
}

// ---- geometry ----

int TsScrollBar::Length() const { return kind_ == sbVertical ? height() : width(); }

// At most half the length, so the two arrows always fit. For example, extent 17 on a 20-long bar
// gives arrows of 10.
int TsScrollBar::ArrowLength() const { return std::min(ScrollBarExtent(), Length() / 2); }

// The thumb takes the track's share given by PageSize over the whole span Max+PageSize-Min, and is
// never shorter than 14. For example, length 200 and arrows of 17 leave a track of 166. With range
// 0..100 and page 20, the span is 120, so 166/120*20 = 27.7, which rounds to 28. The span is
// computed in long long so the sum cannot overflow int.
int TsScrollBar::ThumbLength() const {
    if (pageSize_ == 0) return 14;
    const int track = Length() - 2 * ArrowLength();
    const long long span = static_cast<long long>(max_) + pageSize_ - min_;
    if (span <= 0) return 14;
    return std::max(RoundEven(static_cast<double>(track) / span * pageSize_), 14);
}

// A disabled bar centres its thumb point in the middle, and an empty range returns 0 before it
// would divide by zero. Otherwise, for the example above, the room is 200-34-28 = 138, and
// position 50 of 0..100 gives 17+14+69 = 100.
int TsScrollBar::ThumbCentre() const {
    if (!isEnabled()) return Length() / 2;
    if (max_ == min_) return 0;
    const int a = ArrowLength(), t = ThumbLength();
    return a + t / 2 + RoundEven(static_cast<double>(Length() - 2 * a - t) / (max_ - min_) * (position_ - min_));
}

// The inverse of ThumbCentre. With the same numbers, c = 100 gives (100-17-14)*100/138 = 50. It
// returns Min when there is no room to move, and 0 when the bar is disabled.
int TsScrollBar::PositionAt(int c) const {
    if (!isEnabled()) return 0;
    const int a = ArrowLength(), t = ThumbLength();
    const int room = Length() - 2 * a - t;
    if (room == 0) return min_;
    return min_ + RoundEven((c - a - t / 2.0) * (static_cast<double>(max_) - min_) / room);
}

QRect TsScrollBar::PartRect(Part part) const {
    // A disabled bar has nothing to scroll: it shows no thumb, and its
    // track runs through.
    const int len = Length(), a = ArrowLength(), t = isEnabled() ? ThumbLength() : 0;
    // When the bar is disabled, t is 0 and ThumbCentre is Length/2, so the two track halves meet
    // at the middle.
    const int thumbStart = ThumbCentre() - t / 2, thumbEnd = thumbStart + t;
    int from = 0, to = 0;
    switch (part) {
    case spArrowLow: from = 0, to = a; break;
    case spArrowHigh: from = len - a, to = len; break;
    case spThumb: from = thumbStart, to = thumbEnd; break;
    case spTrackLow: from = a, to = std::max(a, thumbStart); break;
    case spTrackHigh: from = std::min(thumbEnd, len - a), to = len - a; break;
    default: return QRect();
    }
    // Parts never leave the track between the arrows, nor the bar.
    if (part == spThumb || part == spTrackLow || part == spTrackHigh) {
        // The upper bound std::max(a, len - a) is never below a, which keeps each clamp's bounds
        // in order.
        from = std::clamp(from, a, std::max(a, len - a));
        to = std::clamp(to, from, std::max(a, len - a));
    }
    if (to <= from) return QRect();
    // Across the bar, each part fills the whole width or height.
    return kind_ == sbVertical ? QRect(0, from, width(), to - from) : QRect(from, 0, to - from, height());
}

TsScrollBar::Part TsScrollBar::PartAt(QPoint point) const {
    // Arrows are tested before the thumb and the tracks, so the first rectangle that contains the
    // point decides.
    if (!rect().contains(point)) return spNone;
    for (Part p : {spArrowLow, spArrowHigh, spThumb, spTrackLow, spTrackHigh})
        if (PartRect(p).contains(point)) return p;
    return spNone;
}

// ---- painting ----

bool TsScrollBar::SkinnedNow() const {
    const TsCachedIndexes* x = Cached();
    // Only the slider section of the current kind decides whether the bar is skinned. The arrow
    // and track sections are checked later, per part, in PaintPart.
    if (!GlobalSkinData().Ready || !x || Destroying()) return false;
    return IsValidSkinIndex((kind_ == sbVertical ? x->ScrollSliderV : x->ScrollSliderH).SkinIndex);
}

int TsScrollBar::PartState(Part part) const {
    // A pressed part gives state 2 and takes precedence over hover, which gives state 1. Every
    // other part gets state 0.
    if (pressed_ == part) return 2;
    return hot_ == part ? 1 : 0;
}

TsScrollBar::Look TsScrollBar::CurrentLook() const {
    // Holds everything the painted image depends on apart from the background. SkinnedLook
    // compares it with the last snapshot to skip repainting.
    return Look{min_, max_, position_, pageSize_, hot_, pressed_, isEnabled(), size()};
}

void TsScrollBar::PaintBackground() {
    TsCommonData& link = SkinData;
    link.PrepareCache();
    QImage& cache = link.CacheBmp;
    if (cache.isNull()) return;
    const TsParentInfo parent = link.ParentBackground();
    if (parent.Ready && parent.Bmp) {
        // Copies the piece of the parent's image that lies under the bar, shifted by the parent's
        // offsets.
        CopyRect24(cache, 0, 0, *parent.Bmp, x() + parent.X, y() + parent.Y, width(), height());
    } else {
        // Without a parent image, the bar is filled with the parent's Base colour, or white with
        // no parent. The colour is packed with red in the low byte.
        const QColor c = parentWidget() ? parentWidget()->palette().color(QPalette::Base) : QColor(Qt::white);
        FillRect24(cache, BitmapRect(width(), height()),
                   static_cast<TsColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
    }
    link.BGChanged = false;
    // The look was built on the old background, so it must be rebuilt.
    lookValid_ = false;
}

const QImage& TsScrollBar::SkinnedLook() {
    static const QImage none;
    // Returns a static empty image, which tells PaintControl to fall back to the platform style.
    if (!SkinnedNow() || width() <= 0 || height() <= 0) return none;
    if (CacheNeedsRepaint(SkinData) || !SkinData.CacheFits()) PaintBackground();
    const Look look = CurrentLook();
    // The cached image is reused while the snapshot is unchanged.
    if (lookValid_ && look == painted_) return look_;
    const QImage& background = SkinData.CacheBmp;
    look_ = background.copy();
    for (Part p : {spTrackLow, spTrackHigh})
        PaintPart(look_, background, SkinOf(kind_, p), PartRect(p), PartState(p), false, look.enabled);
    // A disabled bar's arrows show their glyphs faded.
    for (Part p : {spArrowLow, spArrowHigh, spThumb})
        PaintPart(look_, background, SkinOf(kind_, p), PartRect(p), PartState(p), true, look.enabled);
    // The disabled treatment is applied to the whole finished image.
    if (!look.enabled) ApplyDisabledLook(look_, disabledKind_, parentWidget(), pos(), SkinData.ParentBackground());
    painted_ = look;
    lookValid_ = true;
    return look_;
}

void TsScrollBar::PaintControl(QPaintEvent*) {
    QPainter painter(this);
    const QImage& look = SkinnedLook();
    if (!look.isNull()) {
        DrawBitmap(painter, QPoint(0, 0), look);
        return;
    }
    // The plain platform bar.
    QStyleOptionSlider o;
    o.initFrom(this);
    o.orientation = kind_ == sbVertical ? Qt::Vertical : Qt::Horizontal;
    if (o.orientation == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
    // Keeps the style's minimum from exceeding its maximum, and the clamp below relies on that
    // order.
    o.minimum = std::min(min_, max_);
    o.maximum = max_;
    o.sliderPosition = o.sliderValue = std::clamp(position_, o.minimum, o.maximum);
    // A page step of at least 1 is passed to the style, even when PageSize is 0.
    o.pageStep = std::max(pageSize_, 1);
    o.singleStep = smallChange_;
    o.subControls = QStyle::SC_All;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &o, &painter, this);
}

bool TsScrollBar::event(QEvent* e) {
    if (e->type() == TsSkinMessageEvent::EventType()) {
        const TMessage& m = static_cast<TsSkinMessageEvent*>(e)->Message;
        // These three messages mark both the background and the look as out of date. Every skin
        // message is consumed here, whether or not it is one of these.
        if (m.Msg == SM_REMOVESKIN || m.Msg == SM_REFRESH || m.Msg == SM_SETNEWSKIN) {
            SkinData.BGChanged = true;
            lookValid_ = false;
            update();
        }
        return true;
    }
    return TsSkinnedControl<QWidget>::event(e);
}

void TsScrollBar::changeEvent(QEvent* event) {
    TsSkinnedControl<QWidget>::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Hover, press and repeating are dropped when the bar is enabled or disabled, because a
        // disabled bar shows no thumb to drag.
        hot_ = pressed_ = spNone;
        repeat_.stop();
        Changed();
    }
}

// ---- the mouse ----

void TsScrollBar::mousePressEvent(QMouseEvent* event) {
    // Only a left press on an enabled, skinned bar is handled here; anything else goes to the base
    // class.
    if (event->button() != Qt::LeftButton || !isEnabled() || !SkinnedNow()) {
        TsSkinnedControl<QWidget>::mousePressEvent(event);
        return;
    }
    if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
    lastPoint_ = event->position().toPoint();
    const Part part = PartAt(lastPoint_);
    pressed_ = part;
    switch (part) {
    case spArrowLow:
        if (position_ > min_) SetPosition(position_ - smallChange_);
        break;
    case spArrowHigh:
        if (position_ < max_) SetPosition(position_ + smallChange_);
        break;
    case spThumb:
        // Remembers how far the press lies from the thumb's position, so that dragging does not
        // make the thumb jump. For example, a press over position 55 while at 50 gives an offset
        // of 5.
        dragOffset_ = PositionAt(Along(lastPoint_)) - position_;
        break;
    case spTrackLow:
        SetPosition(position_ - largeChange_);
        break;
    case spTrackHigh:
        SetPosition(position_ + largeChange_);
        break;
    default:
        break;
    }
    // A held arrow or track starts repeating after 500 ms. Repeat then shortens the interval to
    // 100 ms.
    if (part != spThumb && part != spNone) repeat_.start(500);
    Changed();
}

void TsScrollBar::Repeat() {
    repeat_.setInterval(100);
    // Uses the last pointer point, which mouseMoveEvent keeps up to date while the button is held.
    const int c = Along(lastPoint_);
    const QRect thumb = PartRect(spThumb);
    const int thumbStart = kind_ == sbVertical ? thumb.top() : thumb.left();
    const int thumbEnd = thumbStart + (kind_ == sbVertical ? thumb.height() : thumb.width());
    switch (pressed_) {
    case spArrowLow:
    case spArrowHigh:
        if (PartAt(lastPoint_) != pressed_) return;  // waits until the pointer is back on the arrow
        SetPosition(position_ + (pressed_ == spArrowLow ? -smallChange_ : smallChange_));
        break;
    case spTrackLow:
        // Pages only while the pointer lies before the thumb. Once the thumb has reached the
        // pointer, repeating stops.
        if (c < thumbStart) SetPosition(position_ - largeChange_);
        else repeat_.stop();
        break;
    case spTrackHigh:
        if (c >= thumbEnd) SetPosition(position_ + largeChange_);
        else repeat_.stop();
        break;
    default:
        repeat_.stop();
        break;
    }
}

void TsScrollBar::mouseMoveEvent(QMouseEvent* event) {
    lastPoint_ = event->position().toPoint();
    if (pressed_ == spThumb) {
        // Subtracts the offset taken at the press, so the grabbed spot stays under the pointer.
        SetPosition(PositionAt(Along(lastPoint_)) - dragOffset_);
    } else if (pressed_ == spNone) {
        const Part over = PartAt(lastPoint_);
        if (over != hot_) {
            hot_ = over;
            Changed();
        }
    }
    TsSkinnedControl<QWidget>::mouseMoveEvent(event);
}

void TsScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_ != spNone) {
        pressed_ = spNone;
        repeat_.stop();
        // Hover is taken again from the release point, which may lie over another part.
        hot_ = PartAt(event->position().toPoint());
        Changed();
    }
    TsSkinnedControl<QWidget>::mouseReleaseEvent(event);
}

void TsScrollBar::leaveEvent(QEvent* event) {
    TsSkinnedControl<QWidget>::leaveEvent(event);
    // Clears hover when the pointer leaves the bar, and repaints only if something was hot.
    if (hot_ != spNone) {
        hot_ = spNone;
        Changed();
    }
}

// ---- the keyboard ----

void TsScrollBar::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        TsSkinnedControl<QWidget>::keyPressEvent(event);
        return;
    }
    // Keys move the bar through SetPosition, which clamps, so Home and End go straight to Min and
    // Max. Other keys go to the base class and are not accepted here.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: SetPosition(position_ - smallChange_); break;
    case Qt::Key_Down:
    case Qt::Key_Right: SetPosition(position_ + smallChange_); break;
    case Qt::Key_PageUp: SetPosition(position_ - largeChange_); break;
    case Qt::Key_PageDown: SetPosition(position_ + largeChange_); break;
    case Qt::Key_Home: SetPosition(min_); break;
    case Qt::Key_End: SetPosition(max_); break;
    default: TsSkinnedControl<QWidget>::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace tarnlok
