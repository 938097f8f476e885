/*
 * Holds a progress value clamped between a minimum and a maximum, turns it into a whole-number
 * percentage, and paints that percentage as a filled bar with optional centred text. Each setter
 * keeps the progress inside the range, compares the percentage before and after the change, and
 * repaints only when the percentage moves. SetProperty maps description names onto these setters
 * and fields. PaintControl reads the fields and PercentDone on every paint.
 */
#include "skin/sGauge.h"

#include <QPainter>

#include <stdexcept>

namespace tarnlok {

namespace {
ComponentRegistration<TsGauge> registration("TsGauge");

std::out_of_range OutOfRange(long long low, long long high) {
    return std::out_of_range("Value must be between " + std::to_string(low) + " and " + std::to_string(high));
}
}  // namespace

TsGauge::TsGauge(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "GAUGE";
    setFocusPolicy(Qt::NoFocus);
    resize(120, 30);
}

// Truncates toward zero: with MinValue 0, MaxValue 200 and Progress 50, 50 * 100 / 200 gives 25.
// An empty range returns 0 so the division never runs with a zero divisor.
int TsGauge::PercentDone() const {
    if (maxValue_ == minValue_) return 0;
    // In floating point so that large files cannot overflow the product.
    return static_cast<int>(static_cast<double>(progress_ - minValue_) * 100.0 /
                            static_cast<double>(maxValue_ - minValue_));
}

std::string TsGauge::Text() const { return std::to_string(PercentDone()) + suffix_; }

void TsGauge::SetMinValue(long long value) {
    if (value == minValue_) return;
    // Outside loading, a minimum above the maximum throws; while loading, the check is skipped so
    // the properties can arrive in any order.
    if (value > maxValue_ && !Loading()) throw OutOfRange(-2147483647, maxValue_ - 1);
    int old = PercentDone();
    minValue_ = value;
    // Raising the minimum drags the progress up with it, so Progress stays at or above MinValue.
    if (progress_ < value) progress_ = value;
    Changed(old);
}

void TsGauge::SetMaxValue(long long value) {
    if (value == maxValue_) return;
    if (value < minValue_ && !Loading()) throw OutOfRange(minValue_ + 1, 2147483647);
    int old = PercentDone();
    maxValue_ = value;
    if (progress_ > value) progress_ = value;
    Changed(old);
}

// Clamps first, so a value outside the range is stored as the nearest end and a clamped value
// equal to the current one does nothing.
void TsGauge::SetProgress(long long value) {
    if (value < minValue_) value = minValue_;
    if (value > maxValue_) value = maxValue_;
    if (value == progress_) return;
    int old = PercentDone();
    progress_ = value;
    // Repaints at once rather than scheduling an update, but only when the whole-number percentage
    // changed; OnChange still fires for any change of the stored value.
    if (PercentDone() != old) repaint();
    if (onChange_) CallHandler([this] { onChange_(this); });
}

// Schedules a deferred update only when the visible percentage differs from the one taken before
// the change.
void TsGauge::Changed(int oldPercent) {
    if (PercentDone() != oldPercent) update();
}

void TsGauge::SetSuffix(const std::string& suffix) {
    suffix_ = suffix;
    update();
}

bool TsGauge::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "MinValue") SetMinValue(v.AsInteger());
    else if (name == "MaxValue") SetMaxValue(v.AsInteger());
    else if (name == "Progress") SetProgress(v.AsInteger());
    else if (name == "Suffix") SetSuffix(v.AsString());
    else if (name == "ShowText") showText_ = v.AsBoolean();
    else if (name == "ForeColor") foreColor_ = ColorValue(v);
    else if (name == "BackColor") backColor_ = ColorValue(v);
    else if (name == "BorderStyle") {
        const std::string& s = v.AsIdentifier();
        // Any other identifier throws, so a bad description is rejected instead of silently
        // drawing no border.
        if (s != "bsSingle" && s != "bsNone") throw EFormError("unknown border style " + s);
        singleBorder_ = s == "bsSingle";
    } else if (name == "Kind") {
        // Any kind other than the horizontal bar is refused.
        if (v.AsIdentifier() != "gkHorizontalBar") throw EFormError("only the horizontal bar is drawn");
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
    QPainter painter(this);
    QRect area = rect();
    if (singleBorder_) {
        painter.setPen(Qt::black);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    QColor fore = ToQColor(foreColor_), back = ToQColor(backColor_);
    painter.fillRect(area, back);
    // The product is formed in long long before dividing by 100; a 200-pixel area at 25 percent
    // gives a 50-pixel bar.
    int bar = static_cast<int>(static_cast<long long>(area.width()) * PercentDone() / 100);
    // std::min keeps the filled part inside the area even if the percentage exceeds 100.
    QRect done(area.left(), area.top(), std::min(bar, area.width()), area.height());
    painter.fillRect(done, fore);
    if (!showText_) return;
    // The text shows in the bar's colour over the rest and in the
    // background's colour over the bar.
    QString text = QString::fromStdString(Text());
    painter.setFont(font());
    // The first pass clips to the unfilled part on the right and the second to the filled part, so
    // one centred string changes colour exactly at the bar's edge.
    painter.setClipRect(area.adjusted(done.width(), 0, 0, 0));
    painter.setPen(fore);
    painter.drawText(area, Qt::AlignCenter, text);
    painter.setClipRect(done);
    painter.setPen(back);
    painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace tarnlok
