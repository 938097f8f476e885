// Text in the skin's font colours, with the contours of its four sides.
#include "skin/paint/sGraphUtils.h"
#include "skin/paint/sPixels.h"

#include <QFontMetrics>
#include <QPainter>

namespace tarnlok {

using namespace paint_detail;

void WriteTextEx(QPainter& canvas, const QString& text, bool enabled, bool hot, int skinIndex, unsigned flags,
                 TsRect& r) {
    TsRect t = r;
    if (!(flags & DT_WORDBREAK)) {
        const QFontMetrics fm(canvas.font());
        // An "&" that marks an access key takes no room.
        const int cx = (flags & DT_NOPREFIX) ? fm.horizontalAdvance(text) : fm.size(Qt::TextShowMnemonic, text).width();
        const int cy = fm.height();
        const int dy = (cy - r.Height()) / 2;
        if (flags & DT_CENTER) {
            const int dx = (cx - r.Width()) / 2;
            r.Left -= dx;
            r.Right += dx;
            r.Top -= dy;
            r.Bottom += dy;
        } else if (flags & DT_RIGHT) {
            r.Top -= dy;
            r.Bottom += dy;
            r.Left += r.Width() - cx;
        } else {
            r.Top -= dy;
            r.Bottom += dy;
            r.Right += cx - r.Width();
        }
        t = r;
        r.Left -= 1;
        r.Top -= 1;
        r.Right += 1;
        r.Bottom += 1;
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setBackgroundMode(Qt::TransparentMode);
    if (text.isEmpty()) return;

    int align = (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    // A single line has T fitted round it: it starts at T's corner, as the
    // whole-pixel arithmetic of the alignment gives, rather than at the
    // fraction of a pixel that the text's exact width would put it at.
    if (!(flags & DT_WORDBREAK)) align = Qt::AlignLeft | Qt::AlignTop;
    int qflags = align;
    if (flags & DT_WORDBREAK) qflags |= Qt::TextWordWrap;
    if (flags & DT_SINGLELINE) qflags |= Qt::TextSingleLine;
    if (flags & DT_EXPANDTABS) qflags |= Qt::TextExpandTabs;
    if (!(flags & DT_NOPREFIX)) qflags |= Qt::TextShowMnemonic;
    if (flags & DT_NOCLIP) qflags |= Qt::TextDontClip;
    const QPen oldPen = canvas.pen();
    const Qt::LayoutDirection oldDirection = canvas.layoutDirection();
    if (flags & DT_RTLREADING) canvas.setLayoutDirection(Qt::RightToLeft);
    auto draw = [&](int ox, int oy, TsColor c) {
        const TsColor rgb = PlainColor(c);
        canvas.setPen(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
        canvas.drawText(QRect(t.Left + ox, t.Top + oy, t.Width(), t.Height()), qflags, text);
    };
    if (!enabled) {
        draw(1, 1, SystemColor(sSlotBtnHighlight));
        draw(0, 0, SystemColor(sSlotBtnShadow));
    } else if (IsValidSkinIndex(skinIndex)) {
        const TsSectionInfo& section = SectionTable()[skinIndex];
        const TsFontColors& fc = hot ? section.HotFontColor : section.FontColor;
        if (fc.Left != -1) draw(-1, 0, fc.Left);
        if (fc.Top != -1) draw(0, -1, fc.Top);
        if (fc.Right != -1) draw(1, 0, fc.Right);
        if (fc.Bottom != -1) draw(0, 1, fc.Bottom);
        draw(0, 0, fc.Color);
    } else {
        canvas.drawText(QRect(t.Left, t.Top, t.Width(), t.Height()), qflags, text);
    }
    canvas.setPen(oldPen);
    canvas.setLayoutDirection(oldDirection);
}

}  // namespace tarnlok
