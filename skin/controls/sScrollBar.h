// The skinned scroll bar (TsScrollBar): arrow buttons from SCROLLBTNTOP and
// SCROLLBTNBOTTOM (SCROLLBTNLEFT and SCROLLBTNRIGHT when horizontal), the
// track from SCROLLBAR1V and SCROLLBAR2V (..H) and the thumb from
// SCROLLSLIDERV (..H), each part in its own state. The memo lays one over
// its native vertical bar.
#pragma once

#include "skin/controls/sSkinnedControl.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tarnlok {

enum TScrollBarKind { sbHorizontal, sbVertical };

// The width of a vertical scroll bar, which is also the length of its
// arrow buttons (and the height of a horizontal one).
int ScrollBarExtent();

class TsScrollBar : public TsSkinnedControl<QWidget> {
public:
    explicit TsScrollBar(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsScrollBar"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int PageSize() const { return pageSize_; }
    int SmallChange() const { return smallChange_; }
    int LargeChange() const { return largeChange_; }
    bool Smooth() const { return smooth_; }
    TsDisabledKind DisabledKind() const { return disabledKind_; }

    // Sets the three at once. A Min that is not below Max is reported to the
    // user and applied all the same; Position is clamped into the range.
    void SetParams(int position, int min, int max);
    void SetMin(int min) { SetParams(position_, min, max_); }
    void SetMax(int max) { SetParams(position_, min_, max); }
    // Clamped into Min .. Max; OnChange is called when it moves.
    void SetPosition(int position);
    void SetPageSize(int size);
    void SetSmallChange(int change) { smallChange_ = change; }
    void SetLargeChange(int change) { largeChange_ = change; }
    void SetSmooth(bool smooth) { smooth_ = smooth; }
    void SetDisabledKind(TsDisabledKind kind);
    // Puts the values in place as they come, without checks or OnChange
    // (the memo shows a bar that cannot scroll this way: Position -1).
    void SetRaw(int min, int max, int position, int pageSize);

    void SetOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }

    // ---- geometry along the bar (y when vertical, x when horizontal) ----
    int Length() const;
    int ArrowLength() const;
    int ThumbLength() const;
    int ThumbCentre() const;
    // The position under a pointer coordinate along the bar.
    int PositionAt(int c) const;
    enum Part { spNone, spArrowLow, spArrowHigh, spTrackLow, spTrackHigh, spThumb };
    Part PartAt(QPoint point) const;
    // Where a part lies; empty when it is not shown (the thumb of a
    // disabled bar, which has nothing to scroll).
    QRect PartRect(Part part) const;

    // The painted bar, repainted first when out of date; empty while the
    // skin cannot paint it.
    const QImage& SkinnedLook();
    bool SkinnedNow() const;

protected:
    bool event(QEvent* e) override;
    void PaintControl(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        int min = 0, max = 0, position = 0, pageSize = 0;
        Part hot = spNone, pressed = spNone;
        bool enabled = false;
        QSize size;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;
    void PaintBackground();
    void Repeat();
    int Along(QPoint p) const { return kind_ == sbVertical ? p.y() : p.x(); }
    int PartState(Part part) const;
    void Changed() { update(); }

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
    int smallChange_ = 1, largeChange_ = 1;
    bool smooth_ = false;
    TsDisabledKind disabledKind_ = dkBlended;
    Part hot_ = spNone, pressed_ = spNone;
    int dragOffset_ = 0;
    QPoint lastPoint_;
    QTimer repeat_;
    QImage look_;
    Look painted_;
    bool lookValid_ = false;
    TNotifyEvent onChange_;
};

}  // namespace tarnlok
