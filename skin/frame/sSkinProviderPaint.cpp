// Painting the form frame: its background, caption bar, icon and caption
// buttons, and the window's shape.
#include "skin/frame/sFrameDetail.h"
#include "skin/frame/sSkinProvider.h"
#include "skin/model/sPictures.h"
#include "skin/paint/sGraphUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace tarnlok {

using namespace frame_detail;

// Returns the caption unchanged when it fits in `width`, and an empty string when even "..." does
// not fit. Otherwise it drops characters from the end until the rest plus "..." fits. Example: if
// the caption measures 80, the dots 10 and the width 50, characters go until the rest measures 40
// or less. If every character goes, only "..." is returned.
QString ShortenCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(caption) <= width) return caption;
    const QString dots = QStringLiteral("...");
    if (metrics.horizontalAdvance(dots) > width) return QString();
    QString text = caption;
    while (!text.isEmpty() && metrics.horizontalAdvance(text + dots) > width) text.chop(1);
    return text + dots;
}

// The same size-and-scale test that a control's CacheFits makes, here applied to the form's frame
// picture.
bool TsSkinProvider::FrameFits() const { return FitsWidget(SkinData.CacheBmp, form_.data()); }

// The repaint is lazy: it happens only when the background is marked changed or the cache no
// longer fits the form. In every other case the cache is returned as it is, which may be a null
// image.
const QImage& TsSkinProvider::FramePicture() {
    // While the skin is being changed its tables are not complete: the old
    // picture serves until the change is over.
    if (Skinned() && form_ && GlobalSkinData().Ready && (SkinData.BGChanged || !FrameFits())) PaintFrame();
    return SkinData.CacheBmp;
}

// The order matters: LayoutButtons sets the button rectangles before PaintCaptionBar draws into
// them. BGChanged is cleared only after a full paint, so a zero-size form, which gets a null
// cache, is retried on the next call.
void TsSkinProvider::PaintFrame() {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    if (f->width() <= 0 || f->height() <= 0) {
        cache = QImage();
        return;
    }
    FitToWidget(cache, f);
    // 1 for an active form and 0 for an inactive one; the same index picks the skin state in every
    // paint step below.
    const int state = formActive_ ? 1 : 0;
    PaintFrameBackground(state);
    ShapeWindow(state);
    LayoutButtons();
    // Only a bordered form with a positive caption height gets a caption bar; otherwise the
    // caption left over from an earlier paint is forgotten.
    if (f->BorderStyle() != TFormBorderStyle::bsNone && Metrics().CH > 0) {
        PaintCaptionBar(state);
    } else {
        shownCaption_.clear();
    }
    SkinData.BGChanged = false;
    TellControlsOfNewBackground();
}

// A bordered form is painted as a whole skin item, borders included; a borderless one gets only
// its section filled over the full bitmap rectangle.
void TsSkinProvider::PaintFrameBackground(int state) {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    const int W = f->width(), H = f->height();
    const bool hasBorder = f->BorderStyle() != TFormBorderStyle::bsNone;
    const int si = SkinData.SkinIndex;
    const std::string& section = SkinData.SkinSection();
    const TsSectionInfo& info = SectionTable()[static_cast<size_t>(si)];
    // The section over the whole window, kept while the size and the state
    // stay the same when the section asks for it.
    if (info.ReservedBoolean && hasBorder && savedBackground_.size() == cache.size() &&
        ScaleOf(savedBackground_) == ScaleOf(cache) && savedBackgroundState_ == state) {
        CopyRect24(cache, 0, 0, savedBackground_, 0, 0, W, H);
        return;
    }
    if (hasBorder) PaintItem(si, section, TsParentInfo{}, cache, QPoint(0, 0), state, false);
    else PaintSection(si, section, TsParentInfo{}, cache, QPoint(0, 0), BitmapRect(W, H), state);
    // The grip glyph's bottom-right corner meets the window's bottom-right corner.
    if (GripMode == TsGripMode::RightBottom && IsValidMaskIndex(gripMask_)) {
        const QSize g = GlyphSize(MaskTable()[gripMask_]);
        DrawSkinGlyph(cache, QPoint(W - g.width(), H - g.height()), 0, MaskTable()[gripMask_], 1);
    }
    // The copy is taken after the grip is drawn, so a reused background already has the grip on
    // it.
    if (info.ReservedBoolean) {
        savedBackground_ = cache.copy();
        savedBackgroundState_ = state;
    }
}

// The borders are painted into a throw-away bitmap only so that the call can take the transparent
// parts out of `shape`.
void TsSkinProvider::ShapeWindow(int state) {
    // Where the frame's corners are transparent, the window is cut away so
    // that the desktop shows through.
    TForm* f = form_.data();
    if (f->BorderStyle() == TFormBorderStyle::bsNone || !IsValidMaskIndex(SkinData.BorderIndex)) {
        if (!f->mask().isEmpty()) f->clearMask();
        return;
    }
    const int W = f->width(), H = f->height();
    QRegion shape(0, 0, W, H);
    QImage scratch = MakeBitmap24(W, H);
    PaintBordersWithRegion(scratch, shape, false, state, MaskTable()[SkinData.BorderIndex]);
    // A shape that still covers the whole window needs no mask, and an empty region stands for no
    // mask. Comparing before setMask avoids setting an unchanged mask again on every repaint.
    if (shape == QRegion(0, 0, W, H)) shape = QRegion();
    if (f->mask() != shape) f->setMask(shape);
}

// The title item covers the caption strip, height BH + CH. The frame just painted is passed in as
// its own parent, so transparent parts of the title show the frame.
void TsSkinProvider::PaintCaptionBar(int state) {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    const TsFrameMetrics m = Metrics();
    const int W = f->width();
    // The caption bar lies over the frame just painted: where it is
    // transparent, that frame shows through.
    const TsParentInfo self{&cache, 0, 0, true};
    PaintItem(titleIndex_, "FORMTITLE", self, cache, QPoint(0, 0), MakeRect(0, 0, W, m.BH + m.CH), state, true);
    const int iconWidth = PaintCaptionIcon();

    const int buttons = VisibleButtonCount() + static_cast<int>(TitleButtons.size());
    const int bw = ButtonWidth();
    // Example: W = 400, three buttons, bw = 20 and BW = 4 give 400 - (4 * 21 + 4) = 312. The
    // result is clamped at 0 for narrow forms.
    captionEndX_ = std::max(0, W - ((buttons + 1) * (bw + 1) + m.BW));
    // The strip is saved before any button is drawn, so PaintButton and PaintTitleButton can later
    // restore a clean background under one button.
    captionEnd_ = CopyPart(cache, QRect(captionEndX_, 0, W - captionEndX_, m.BH + m.CH));
    for (CaptionButton* b : {&close_, &max_, &min_, &help_}) PaintButton(*b, false);
    for (size_t i = 0; i < TitleButtons.size(); ++i) PaintTitleButton(static_cast<int>(i), false);

    QFont font = f->font();
    font.setBold(true);
    const int left = (iconWidth > 0 ? iconWidth : 0) + m.BW + 4;
    // Example: W = 400, BW = 4, three buttons of width 20 and left = 24 give 400 - 4 - 63 - 16 -
    // 24 = 293 pixels for the text.
    const int room = W - m.BW - buttons * (bw + 1) - 16 - left;
    shownCaption_ = ShortenCaption(f->windowTitle(), QFontMetrics(font), room);
    // When the room is too small even for "...", no text is drawn.
    if (shownCaption_.isEmpty()) return;
    unsigned align = DT_LEFT;
    if (CaptionAlignment == TsCaptionAlignment::Right) align = DT_RIGHT;
    else if (CaptionAlignment == TsCaptionAlignment::Center) align = DT_CENTER;
    TsRect r = MakeRect(left, m.BH, W - buttons * (bw + 1) - 16, m.CH);
    QPainter painter(&cache);
    painter.setFont(font);
    WriteTextEx(painter, shownCaption_, f->isEnabled(), formActive_, titleIndex_,
                align | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX, r);
}

// An icon is chosen in this order: TitleIcon.Glyph, scaled to its own Width and Height when both
// are set; then the window icon; then the application icon; then the style's title-bar menu icon
// at the cache's scale. The icon is drawn at x = BW and centred vertically in BH + CH. The result
// is its logical width, or 0 when there is no icon.
int TsSkinProvider::PaintCaptionIcon() {
    TForm* f = form_.data();
    if (!IconShown()) return 0;
    QImage icon;
    QSize size(sSmallIconSize, sSmallIconSize);
    if (!TitleIcon.Glyph.isNull()) {
        if (TitleIcon.Width > 0 && TitleIcon.Height > 0) size = QSize(TitleIcon.Width, TitleIcon.Height);
        icon = TitleIcon.Glyph.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        QIcon qicon = f->windowIcon();
        if (qicon.isNull()) qicon = QApplication::windowIcon();
        if (qicon.isNull()) qicon = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
        icon = qicon.pixmap(size, ScaleOf(SkinData.CacheBmp)).toImage();
    }
    if (icon.isNull()) return 0;
    const TsFrameMetrics m = Metrics();
    // Placement and the returned width are in logical pixels, so a high-DPI icon rendered at scale
    // 2 still counts as its unscaled size.
    const QSize logical = icon.deviceIndependentSize().toSize();
    QPainter painter(&SkinData.CacheBmp);
    painter.drawImage(QPoint(m.BW, (m.CH + m.BH - logical.height()) / 2), icon);
    return logical.width();
}

void TsSkinProvider::TellControlsOfNewBackground() {
    // The controls on the form stand on the new picture.
    if (!clientArea_) return;
    const bool gradient = SectionTable()[static_cast<size_t>(SkinData.SkinIndex)].GradientPercent > 0;
    // Only direct, non-window children of the client area are told. SM_PARENTCHANGED goes first,
    // and only when the section has a gradient; the links use it to mark transparent controls
    // changed.
    for (QObject* o : clientArea_->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        if (gradient) SendSkinMessage(child, SM_PARENTCHANGED);
        SendSkinMessage(child, SM_PARENTPAINTED);
    }
}

// With `toScreen` the button's rectangle is first restored from the strip saved in
// PaintCaptionBar. That strip starts at captionEndX_, hence the x offset. Without this, a new
// state's glyph would be drawn over the old one.
void TsSkinProvider::PaintButton(CaptionButton& b, bool toScreen) {
    if (!b.Visible) return;
    QImage& cache = SkinData.CacheBmp;
    if (toScreen && !captionEnd_.isNull())
        CopyRect24(cache, b.Rect.x(), b.Rect.y(), captionEnd_, b.Rect.x() - captionEndX_, b.Rect.y(), b.Rect.width(),
                   b.Rect.height());
    int mask = b.MaskIndex;
    // A maximized form shows the restore glyph (normMask_) on the maximize button when the skin
    // has one.
    if (&b == &max_ && form_ && form_->isMaximized() && IsValidMaskIndex(normMask_)) mask = normMask_;
    if (IsValidMaskIndex(mask)) {
        bool bright = formActive_;
        if (&b == &max_) bright = bright && (BorderIcons & biMaximize);
        if (&b == &min_) bright = bright && (BorderIcons & biMinimize);
        if (&b == &help_) bright = bright && (BorderIcons & biHelp);
        // Glyph mode 1 is bright and 2 is dim. A button is dim when the form is inactive or its
        // BorderIcons flag is off.
        DrawSkinGlyph(cache, b.Rect.topLeft(), b.State, MaskTable()[mask], bright ? 1 : 2);
    }
    if (toScreen && form_) form_->update(b.Rect);
}

// A title button with an empty rectangle is not laid out and is skipped. A disabled button draws
// skin state 0, dimmed, whatever its State is.
void TsSkinProvider::PaintTitleButton(int index, bool toScreen) {
    TsTitleButton& b = TitleButtons[static_cast<size_t>(index)];
    if (b.Rect.isEmpty()) return;
    QImage& cache = SkinData.CacheBmp;
    if (toScreen && !captionEnd_.isNull())
        CopyRect24(cache, b.Rect.x(), b.Rect.y(), captionEnd_, b.Rect.x() - captionEndX_, b.Rect.y(), b.Rect.width(),
                   b.Rect.height());
    if (b.UseSkinData && IsValidMaskIndex(titleButtonMask_))
        DrawSkinGlyph(cache, b.Rect.topLeft(), b.Enabled ? b.State : 0, MaskTable()[titleButtonMask_],
                      formActive_ && b.Enabled ? 1 : 2);
    if (!b.Glyph.isNull()) {
        QPainter painter(&cache);
        // The glyph is centred in the button and moved one pixel right and down in state 2.
        const QPoint at(b.Rect.x() + (b.Rect.width() - b.Glyph.width()) / 2 + (b.State == 2 ? 1 : 0),
                        b.Rect.y() + (b.Rect.height() - b.Glyph.height()) / 2 + (b.State == 2 ? 1 : 0));
        // ARGB32 lets each row be read as QRgb values and gives the glyph an alpha channel, so
        // magenta pixels can become fully transparent (0).
        QImage glyph = b.Glyph.convertToFormat(QImage::Format_ARGB32);
        // Magenta is the transparent colour of glyphs.
        for (int y = 0; y < glyph.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
            }
        }
        if (!b.Enabled) painter.setOpacity(0.5);
        painter.drawImage(at, glyph);
    }
    if (toScreen && form_) form_->update(b.Rect);
}

}  // namespace tarnlok
