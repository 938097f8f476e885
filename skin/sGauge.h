// Gauge (TsGauge): a progress bar with its percentage as text.
#pragma once

#include "skin/sSkinnedControl.h"

#include <QWidget>

#include <string>

namespace tarnlok {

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
    // Clamped to MinValue .. MaxValue.
    void SetProgress(long long value);
    void SetSuffix(const std::string& suffix);
    const std::string& Suffix() const { return suffix_; }

    // The whole-number percentage, truncated; 0 for an empty range.
    int PercentDone() const;
    // The percentage followed by the suffix ("25%").
    std::string Text() const;

    TColor ForeColor() const { return foreColor_; }
    TColor BackColor() const { return backColor_; }

protected:
    void PaintControl(QPaintEvent* event) override;

private:
    void Changed(int oldPercent);

    long long minValue_ = 0;
    long long maxValue_ = 100;
    long long progress_ = 47;
    std::string suffix_ = "%";
    bool showText_ = true;
    bool singleBorder_ = true;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    TNotifyEvent onChange_;
};

}  // namespace tarnlok
