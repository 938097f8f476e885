// Bitmaps at a scale: making, fitting, copying and drawing them, and the
// skin's pictures enlarged for a scale. The pixel rules of skin/paint are
// in sPixels.h.
#include "skin/paint/sGraphUtils.h"

#include "skin/paint/sPixels.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <deque>

namespace tarnlok {

using namespace paint_detail;

TsColor PlainColor(TsColor c) {
    if ((static_cast<std::uint32_t>(c) & 0xFF000000u) == 0) return c;
    const int index = c & 0xFF;
    if (qGuiApp) {
        const QPalette pal = QGuiApplication::palette();
        switch (index) {
            case 5: return FromQColor(pal.color(QPalette::Base));
            case 8: return FromQColor(pal.color(QPalette::WindowText));
            case 15: return FromQColor(pal.color(QPalette::Button));
            case 16: return FromQColor(pal.color(QPalette::Dark));
            case 18: return FromQColor(pal.color(QPalette::ButtonText));
            case 20: return FromQColor(pal.color(QPalette::Light));
            default: break;
        }
    }
    switch (index) {
        case 5: return 0xFFFFFF;
        case 8: return 0x000000;
        case 15: return 0xF0F0F0;
        case 16: return 0xA0A0A0;
        case 18: return 0x000000;
        case 20: return 0xFFFFFF;
        default: return 0x000000;
    }
}

int PaintScale(double devicePixelRatio) {
    // A hair above a whole number is that number, not the next one.
    return std::max(1, static_cast<int>(std::ceil(devicePixelRatio - 1e-3)));
}

int ScaleOf(const QImage& bmp) { return std::max(1, static_cast<int>(std::lround(bmp.devicePixelRatio()))); }

QSize LogicalSize(const QImage& bmp) {
    const int s = ScaleOf(bmp);
    return QSize(bmp.width() / s, bmp.height() / s);
}

QImage MakeBitmap24(int width, int height, int scale) {
    scale = std::max(scale, 1);
    QImage img(std::max(width, 0) * scale, std::max(height, 0) * scale, QImage::Format_BGR888);
    if (img.isNull()) return img;
    img.fill(Qt::black);
    img.setDevicePixelRatio(scale);
    return img;
}

int WidgetScale(const QWidget* widget) { return widget ? PaintScale(widget->devicePixelRatio()) : 1; }

bool FitsWidget(const QImage& bmp, const QWidget* widget) {
    const QSize size = widget ? widget->size() : QSize(0, 0);
    return !bmp.isNull() && bmp.format() == QImage::Format_BGR888 && ScaleOf(bmp) == WidgetScale(widget) &&
           LogicalSize(bmp) == size;
}

void FitToWidget(QImage& bmp, const QWidget* widget) {
    if (FitsWidget(bmp, widget)) return;
    const QSize size = widget ? widget->size() : QSize(0, 0);
    bmp = size.isEmpty() ? QImage() : MakeBitmap24(size.width(), size.height(), WidgetScale(widget));
}

QImage CopyPart(const QImage& bmp, const QRect& r) {
    const int s = ScaleOf(bmp);
    QImage part = bmp.copy(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
    part.setDevicePixelRatio(s);
    return part;
}

void DrawBitmap(QPainter& painter, QPoint at, const QImage& bmp, const QRect& source) {
    if (bmp.isNull() || source.isEmpty()) return;
    const int s = ScaleOf(bmp);
    // On a screen whose ratio is not the bitmap's scale the picture is
    // shrunk (or grown) evenly rather than pixel by pixel.
    const QPaintDevice* device = painter.device();
    const bool resample = device && !qFuzzyCompare(device->devicePixelRatio(), static_cast<qreal>(s));
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (resample && !smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(at, source.size()), bmp,
                      QRectF(source.x() * s, source.y() * s, source.width() * s, source.height() * s));
    if (resample && !smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void DrawBitmap(QPainter& painter, QPoint at, const QImage& bmp) {
    const QSize size = LogicalSize(bmp);
    DrawBitmap(painter, at, bmp, QRect(QPoint(0, 0), size));
}

QImage Enlarged(const QImage& picture, int scale) {
    QImage src = picture;
    if (src.format() != QImage::Format_BGR888) src = src.convertToFormat(QImage::Format_BGR888);
    if (scale <= 1 || src.isNull() || ScaleOf(src) == scale) return src;
    const int w = src.width(), h = src.height();
    QImage big(w * scale, h * scale, QImage::Format_BGR888);
    if (big.isNull()) return big;
    for (int y = 0; y < h; ++y) {
        // Each pixel `scale` times along the row, then the row `scale` times.
        const std::uint8_t* from = Row(std::as_const(src), y);
        std::uint8_t* first = Row(big, y * scale);
        std::uint8_t* to = first;
        for (int x = 0; x < w; ++x, from += 3)
            for (int i = 0; i < scale; ++i, to += 3) std::copy(from, from + 3, to);
        for (int i = 1; i < scale; ++i) std::copy(first, to, Row(big, y * scale + i));
    }
    big.setDevicePixelRatio(scale);
    return big;
}

const QImage& SkinPicture(const QImage& picture, int scale) {
    if (scale <= 1 || picture.isNull() || ScaleOf(picture) == scale) return picture;
    // The master bitmap and the skin's small pictures, enlarged once per
    // scale. A changed or new picture has a new key, so an entry is never
    // found for a picture that is gone; old entries make room for new ones.
    struct Entry {
        qint64 Key;
        int Scale;
        QImage Picture;
    };
    static std::deque<Entry> kept;  // references to entries stay valid while others come and go
    for (const Entry& e : kept)
        if (e.Key == picture.cacheKey() && e.Scale == scale) return e.Picture;
    if (kept.size() >= 16) kept.pop_front();
    kept.push_back(Entry{picture.cacheKey(), scale, Enlarged(picture, scale)});
    return kept.back().Picture;
}

}  // namespace tarnlok
