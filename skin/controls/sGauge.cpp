/*
 * Shows a progress value as a bar, pie, needle or text, and exposes it to accessibility as a
 * percentage from 0 to 100. The setters keep progress inside MinValue..MaxValue and compare the
 * percentage before and after each change, so the gauge is repainted and accessibility is told
 * only when the shown percentage moves. PaintControl picks the painting path: PaintPlain when
 * there is no skin, otherwise PaintSkinned into a cache that is drawn once and then dropped. The
 * helpers in the unnamed namespace turn description values into kinds and draw the pie and needle
 * shapes for both paths.
 */
#include "skin/controls/sGauge.h"

#include "skin/controls/sAccessible.h"
#include "skin/paint/sGraphUtils.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarnlok {

namespace {
std::out_of_range OutOfRange(long long low, long long high) {
    return std::out_of_range("Value must be between " + std::to_string(low) + " and " + std::to_string(high));
}

// Looks the identifier up in a fixed table of the five kinds; any other name throws EFormError, so
// a description cannot carry an unknown kind.
TsGaugeKind KindByName(const std::string& name) {
    static const std::pair<const char*, TsGaugeKind> kinds[] = {
        {"gkText", gkText}, {"gkHorizontalBar", gkHorizontalBar}, {"gkVerticalBar", gkVerticalBar},
        {"gkPie", gkPie},   {"gkNeedle", gkNeedle},
    };
    for (const auto& [n, k] : kinds)
        if (name == n) return k;
    throw EFormError("unknown gauge kind " + name);
}

// Reads red from the low byte of PlainColor(c), green from the next byte and blue from the third.
QColor ColorOf(TsColor c) {
    const TsColor rgb = PlainColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The circle of the pie: the largest one in the middle of `area`.
QRect PieCircle(const QRect& area) {
    // Uses the smaller side less one as the diameter and centres the square on the longer side;
    // for a 100 by 60 area at the origin, d is 59 and the circle is QRect(20, 0, 59, 59).
    const int d = std::min(area.width(), area.height()) - 1;
    return QRect(area.left() + (area.width() - 1 - d) / 2, area.top() + (area.height() - 1 - d) / 2, d, d);
}

// The done part of the pie: a slice that grows clockwise from twelve o'clock.
QPainterPath PieSlice(const QRect& area, int percent) {
    QPainterPath path;
    const QRect circle = PieCircle(area);
    // An empty path at 0 % or less, or for a circle too small to show, draws nothing; at 100 % the
    // whole disc is used, because a 360 degree arc from the centre would not close cleanly.
    if (percent <= 0 || circle.width() <= 2) return path;
    if (percent >= 100) {
        path.addEllipse(circle);
        return path;
    }
    path.moveTo(QRectF(circle).center());
    // Qt measures angles counter-clockwise from three o'clock, so starting at 90 with a negative
    // sweep runs clockwise from twelve; at 25 % the sweep is -90 and the slice ends at three
    // o'clock.
    path.arcTo(circle, 90, -percent * 3.6);
    path.closeSubpath();
    return path;
}

// The pie in plain lines: the circle and the edges of the done slice,
// the slice filled with `done` unless that is Qt::NoBrush.
void DrawPie(QPainter& p, const QRect& area, int percent, const QColor& line, const QBrush& done) {
    const QRect circle = PieCircle(area);
    // Gives up on the same tiny circles that PieSlice leaves empty.
    if (circle.width() <= 2) return;
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    // The done brush applies to the slice only; the circle itself stays unfilled, and the brush is
    // reset afterwards so later drawing with this painter is not filled.
    p.setBrush(done);
    p.drawPath(PieSlice(area, percent));
    p.setBrush(Qt::NoBrush);
}

// The needle: a half dial standing on the bottom edge of `area`, the
// needle pointing left at 0 % and right at 100 %.
void DrawNeedle(QPainter& p, const QRect& area, int percent, const QColor& line) {
    // The radius must fit both half the width and the height less the baseline row; for a 100 by
    // 40 area r is min(49, 38) = 38, centred at (49, 38).
    const int r = std::min((area.width() - 1) / 2, area.height() - 2);
    if (r <= 2) return;
    const QPoint centre(area.left() + (area.width() - 1) / 2, area.bottom() - 1);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper half circle.
    p.drawArc(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, 180 * 16);
    p.drawLine(centre.x() - r, centre.y(), centre.x() + r, centre.y());
    // 0 % maps to pi (pointing left), 50 % to pi/2 (straight up) and 100 % to 0 (pointing right);
    // the needle stops two pixels short of the arc.
    const double angle = 3.14159265358979323846 * (1.0 - percent / 100.0);
    // The y offset is subtracted because screen y grows downwards.
    p.drawLine(centre, QPoint(centre.x() + static_cast<int>(std::lround((r - 2) * std::cos(angle))),
                              centre.y() - static_cast<int>(std::lround((r - 2) * std::sin(angle)))));
}

// The gauge is a progress bar. Its value is the percentage it shows, in
// the range 0 to 100 whatever the gauge's own range (which changes from
// file to file, and is empty for a short one), and it reads as its text
// ("25%").
class AccessibleGauge : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleGauge(TsGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Offers the value interface so assistive tools can read the percentage; every other
        // interface comes from the widget base.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::fromStdString(Gauge()->Text());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Gauge()->PercentDone(); }
    // Left empty so assistive tools cannot move the progress.
    void setCurrentValue(const QVariant&) override {}  // shows progress; not set by the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TsGauge* Gauge() const { return static_cast<TsGauge*>(widget()); }
};

}  // namespace

// The gauge takes no focus and starts at 120 by 30 pixels; its accessible interface is
// AccessibleGauge.
TsGauge::TsGauge(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "GAUGE";
    setFocusPolicy(Qt::NoFocus);
    // Both looks cover the whole gauge, so nothing behind it need be drawn
    // first when the progress repaints it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(120, 30);
    UseAccessibleInterface<TsGauge, AccessibleGauge>();
}

int TsGauge::PercentDone() const {
    // An empty range shows 0 % rather than dividing by zero; otherwise the value truncates, so
    // progress 1 in the range 0..3 gives 33.
    if (maxValue_ == minValue_) return 0;
    // In floating point so that large files cannot overflow the product.
    return static_cast<int>(static_cast<double>(progress_ - minValue_) * 100.0 /
                            static_cast<double>(maxValue_ - minValue_));
}

int TsGauge::BarLength(int extent) const {
    if (extent <= 0) return 0;
    // The product is formed in long long before dividing; for an extent of 120 at 47 % the bar is
    // 5640 / 100 = 56 pixels, and it is capped at the extent.
    return std::min(extent, static_cast<int>(static_cast<long long>(extent) * PercentDone() / 100));
}

std::string TsGauge::Text() const { return std::to_string(PercentDone()) + suffix_; }

void TsGauge::SetMinValue(long long value) {
    if (value == minValue_) return;
    // The check is skipped while Loading(), so a description may set MinValue above the current
    // MaxValue before it sets MaxValue; progress is then pulled up into the new range.
    if (value > maxValue_ && !Loading()) throw OutOfRange(-2147483647, maxValue_ - 1);
    int old = PercentDone();
    minValue_ = value;
    if (progress_ < value) progress_ = value;
    Changed(old);
}

void TsGauge::SetMaxValue(long long value) {
    if (value == maxValue_) return;
    // Mirrors SetMinValue: the limit is refused outside loading, and progress above the new
    // maximum is pulled down to it.
    if (value < minValue_ && !Loading()) throw OutOfRange(minValue_ + 1, 2147483647);
    int old = PercentDone();
    maxValue_ = value;
    if (progress_ > value) progress_ = value;
    Changed(old);
}

void TsGauge::SetProgress(long long value) {
    value = std::clamp(value, minValue_, maxValue_);
    // An unchanged value returns here, so OnChange fires only when the clamped value really moves.
    if (value == progress_) return;
    int old = PercentDone();
    progress_ = value;
    // The gauge is repainted only when the shown percentage moves; OnChange below still fires for
    // a value change within the same percentage.
    if (PercentDone() != old) {
        // BGChanged is left alone while the global skin is changing.
        if (!GlobalSkinData().SkinChanging) SkinData.BGChanged = true;
        // At once: a long file keeps the window thread busy between steps.
        if (isVisible()) repaint();
        NotifyAccessibleValueChanged(this, PercentDone());
    }
    if (onChange_) CallHandler([this] { onChange_(this); });
}

// Marks the skin data stale and tells accessibility, but only when the percentage differs from the
// one taken before the limit changed.
void TsGauge::Changed(int oldPercent) {
    if (PercentDone() == oldPercent) return;
    SkinData.Invalidate();
    NotifyAccessibleValueChanged(this, PercentDone());
}

void TsGauge::SetSuffix(const std::string& suffix) {
    suffix_ = suffix;
    SkinData.Invalidate();
}

void TsGauge::SetKind(TsGaugeKind kind) {
    kind_ = kind;
    SkinData.Invalidate();
}

void TsGauge::SetShowText(bool value) {
    showText_ = value;
    SkinData.Invalidate();
}

// Returns true for a property the gauge handles; any other name goes to the base control, whose
// result is returned.
bool TsGauge::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "MinValue") SetMinValue(v.AsInteger());
    else if (name == "MaxValue") SetMaxValue(v.AsInteger());
    else if (name == "Progress") SetProgress(v.AsInteger());
    else if (name == "Suffix") SetSuffix(v.AsString());
    else if (name == "ShowText") SetShowText(v.AsBoolean());
    else if (name == "ForeColor") foreColor_ = ColorValue(v);
    else if (name == "BackColor") backColor_ = ColorValue(v);
    else if (name == "BorderStyle") {
        const std::string& s = v.AsIdentifier();
        // Only bsSingle and bsNone are accepted; bsSingle turns on the black border of the plain
        // look.
        if (s != "bsSingle" && s != "bsNone") throw EFormError("unknown border style " + s);
        singleBorder_ = s == "bsSingle";
    } else if (name == "Kind") {
        SetKind(KindByName(v.AsIdentifier()));
    } else {
        return TsSkinnedControl<QWidget>::SetProperty(name, v);
    }
    return true;
}

bool TsGauge::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnChange") {
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TsSkinnedControl<QWidget>::SetEvent(event, handler);
}

void TsGauge::PaintControl(QPaintEvent*) {
    // Without a skin the plain look is painted straight onto the widget and no cache is made.
    if (!SkinData.Skinned()) {
        PaintPlain();
        return;
    }
    // Nothing is painted while the control's skin data is updating or the global skin is not
    // ready.
    if (SkinData.Updating || !GlobalSkinData().Ready) return;
    SkinData.PrepareCache();
    QImage& cache = SkinData.CacheBmp;
    if (cache.isNull()) return;
    PaintSkinned(cache);
    SkinData.BGChanged = false;
    {
        QPainter painter(this);
        DrawBitmap(painter, QPoint(0, 0), cache);
    }
    // The gauge is drawn afresh every time; its image is not kept.
    cache = QImage();
}

void TsGauge::PaintSkinned(QImage& cache) {
    const int si = SkinData.SkinIndex;
    if (!IsValidSkinIndex(si) || cache.isNull()) return;
    const int w = width(), h = height();
    // The gauge's own section is painted first, over the parent's background, and forms the frame
    // the rest is laid on.
    PaintItem(si, SkinData.SkinSection(), SkinData.ParentBackground(), cache, pos(), BitmapRect(w, h), 0, true);

    // The bar is painted on its own over the gauge's image, then laid in.
    const TsParentInfo self{&cache, 0, 0, true};
    // Each bar is painted into its own bitmap with the gauge's image as its parent info, so
    // transparent parts of the bar section show the frame; the result is then copied in. A missing
    // section or an empty size draws nothing.
    auto paintBar = [&](const char* section, int bw, int bh, QPoint at) {
        const int bi = GetSkinIndex(section);
        if (bi < 0 || bw <= 0 || bh <= 0) return;
        QImage bar = MakeBitmap24(bw, bh, ScaleOf(cache));
        PaintItem(bi, section, self, bar, at, BitmapRect(bw, bh), 0, true);
        CopyRect24(cache, at.x(), at.y(), bar, 0, 0, bw, bh);
    };
    const int percent = PercentDone();
    // Pie and needle lines use the font colour of the gauge's skin section.
    const QColor line = ColorOf(SectionTable()[static_cast<size_t>(si)].FontColor.Color);
    switch (kind_) {
    case gkHorizontalBar: paintBar("PROGRESSH", BarLength(w), h, QPoint(0, 0)); break;
    case gkVerticalBar: {
        const int a = BarLength(h);
        // The vertical bar grows upwards from the bottom edge: for a height of 30 at 47 %, a is 14
        // and the bar starts at y = 16.
        paintBar("PROGRESSV", w, a, QPoint(0, h - a));
        break;
    }
    case gkPie: {
        QPainter p(&cache);
        // On the skinned look the pie is outlined only; the slice gets no fill.
        DrawPie(p, QRect(0, 0, w, h), percent, line, Qt::NoBrush);
        break;
    }
    case gkNeedle: {
        QPainter p(&cache);
        DrawNeedle(p, QRect(0, 0, w, h), percent, line);
        break;
    }
    case gkText: break;
    }

    // The text is written last, so it sits over the bar, pie or needle.
    if (showText_) {
        QPainter p(&cache);
        p.setFont(font());
        TsRect r = BitmapRect(w, h);
        WriteTextEx(p, QString::fromStdString(Text()), isEnabled(), false, si,
                    DT_CENTER | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX, r);
    }
}

void TsGauge::PaintPlain() {
    QPainter painter(this);
    QRect area = rect();
    // The border takes the outermost pixel row on each side, and everything else is drawn inside
    // it.
    if (singleBorder_) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    const QColor fore = ToQColor(foreColor_), back = ToQColor(backColor_);
    painter.fillRect(area, back);
    const int percent = PercentDone();
    const QString text = QString::fromStdString(Text());
    painter.setFont(font());
    QPainterPath done;
    switch (kind_) {
    case gkHorizontalBar: done.addRect(QRect(area.left(), area.top(), BarLength(area.width()), area.height())); break;
    case gkVerticalBar: {
        const int a = BarLength(area.height());
        done.addRect(QRect(area.left(), area.bottom() + 1 - a, area.width(), a));
        break;
    }
    case gkPie:
        DrawPie(painter, area, percent, fore, fore);
        // The slice is kept as the done area so the text can change colour over it; the needle
        // leaves it empty, so its text is drawn wholly in the foreground colour.
        done = PieSlice(area, percent);
        break;
    case gkNeedle: DrawNeedle(painter, area, percent, fore); break;
    case gkText: break;
    }
    // Bars are filled here; the pie has already filled its slice in DrawPie.
    if (kind_ == gkHorizontalBar || kind_ == gkVerticalBar) painter.fillPath(done, fore);
    if (!showText_) return;
    // The text shows in the foreground colour on the background and in the
    // background colour over the done part.
    QPainterPath whole;
    whole.addRect(area);
    // The text is drawn twice under complementary clips: first everywhere outside the done part,
    // then only inside it.
    painter.setClipPath(whole.subtracted(done));
    painter.setPen(fore);
    painter.drawText(area, Qt::AlignCenter, text);
    if (done.isEmpty()) return;
    painter.setClipPath(done);
    painter.setPen(back);
    painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace tarnlok
