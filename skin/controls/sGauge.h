// Gauge (TsGauge): a progress bar with its percentage as text. It keeps no
// painted image between paints: every paint draws it afresh from the skin
// (or plainly, with ForeColor and BackColor, when there is no skin).
#pragma once

#include "skin/controls/sSkinnedControl.h"

#include <QWidget>

#include <string>

namespace tarnlok {

enum TsGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TsGauge : public TsSkinnedControl<QWidget> {
public:
    explicit TsGauge(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsGauge"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

    long long MinValue() const { return minValue_; }
    long long MaxValue() const { return maxValue_; }
    long long Progress() const { return progress_; }
    // A range with MaxValue below MinValue is refused (std::out_of_range),
    // except while the description is read.
    void SetMinValue(long long value);
    void SetMaxValue(long long value);
    // Clamped to MinValue .. MaxValue. A new percentage repaints the gauge
    // at once; OnChange follows every change of the value.
    void SetProgress(long long value);
    void SetSuffix(const std::string& suffix);
    const std::string& Suffix() const { return suffix_; }
    TsGaugeKind Kind() const { return kind_; }
    void SetKind(TsGaugeKind kind);
    bool ShowText() const { return showText_; }
    void SetShowText(bool value);
    void SetOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }

    // The whole-number percentage, truncated; 0 for an empty range.
    int PercentDone() const;
    // The percentage followed by the suffix ("25%").
    std::string Text() const;
    // The length of the bar for a side of `extent` pixels at the current
    // percentage, truncated and at most `extent`.
    int BarLength(int extent) const;

    TColor ForeColor() const { return foreColor_; }
    TColor BackColor() const { return backColor_; }

    // Draws the skinned look into `target` (the gauge's size): the frame,
    // the bar and the text over what lies behind the gauge.
    void PaintSkinned(QImage& target);

protected:
    void PaintControl(QPaintEvent* event) override;

private:
    void PaintPlain();
    void Changed(int oldPercent);

    long long minValue_ = 0;
    long long maxValue_ = 100;
    long long progress_ = 47;
    std::string suffix_ = "%";
    TsGaugeKind kind_ = gkHorizontalBar;
    bool showText_ = true;
    bool singleBorder_ = true;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    TNotifyEvent onChange_;
};

}  // namespace tarnlok
