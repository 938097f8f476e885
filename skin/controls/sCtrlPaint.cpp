/*
 * Helpers the skinned controls call while painting: whether a cached look is stale, copying a
 * cache's frame onto the screen, finding a control's section, colouring a native text area and
 * reading DisabledKind from a form.
 */
#include "skin/controls/sCtrlPaint.h"

#include "platform/qt/props.h"
#include "skin/paint/sGraphUtils.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace tarnlok {

bool SkinUsable(const TsCommonData& link) { return GlobalSkinData().Ready && link.Skinned(); }

bool CacheNeedsRepaint(TsCommonData& link) {
    bool changed = link.BGChanged || link.PartlyOutside;
    QWidget* w = link.OwnerControl.data();
    QWidget* parent = w ? w->parentWidget() : nullptr;
    // The parent is asked only when nothing local already forces a repaint.
    if (!changed && parent) changed = SendSkinMessage(parent, SM_ISPARTLYOUTSIDE) != 0;
    // This is recorded after the test, so a control that stuck out last time repaints once more
    // after moving back inside.
    if (w) link.PartlyOutside = parent && !parent->rect().contains(w->geometry());
    return changed;
}

void CopyFrameStrips(QPainter& painter, const QImage& cache, int width) {
    const QSize size = LogicalSize(cache);
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return;
    // With width 2 on a 100×20 cache, the strips lie at y 0–2 and 18–20 across the width, and
    // 2-wide side strips run 16 tall from y 2.
    const int b = std::min({width, w, h});
    DrawBitmap(painter, QPoint(0, 0), cache, QRect(0, 0, w, b));
    DrawBitmap(painter, QPoint(0, h - b), cache, QRect(0, h - b, w, b));
    DrawBitmap(painter, QPoint(0, b), cache, QRect(0, b, b, h - 2 * b));
    DrawBitmap(painter, QPoint(w - b, b), cache, QRect(w - b, b, b, h - 2 * b));
}

const TsSectionInfo& SectionOf(const TsCommonData& link) {
    return SectionTable()[static_cast<size_t>(link.SkinIndex)];
}

QColor SetTextAreaColor(QWidget& control, TsColor color) {
    const QColor base = ToQColor(PlainColor(color));
    // Comparing first keeps a paint from asking for yet another paint.
    if (control.palette().color(QPalette::Base) != base) {
        QPalette p = control.palette();
        p.setColor(QPalette::Base, base);
        control.setPalette(p);
    }
    return base;
}

TsDisabledKind DisabledKindValue(const FormValue& v) {
    TsDisabledKind kind = 0;
    // An empty set gives 0, and an unknown name throws.
    for (const std::string& s : v.AsIdentifiers()) {
        if (s == "dkBlended") kind |= dkBlended;
        else if (s == "dkGrayed") kind |= dkGrayed;
        else throw EFormError("unknown disabled kind " + s);
    }
    return kind;
}

}  // namespace tarnlok
