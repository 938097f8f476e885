#include "skin/paint/sGraphUtils.h"

#include "skin/model/sPictures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

// Scale: rectangles and points given to the routines here are in logical
// pixels. A bitmap made for a screen with a device pixel ratio above 1
// holds s x s pixels per logical pixel (s = ScaleOf(bitmap)); the routines
// turn what they are given into its pixels at their entry, and enlarge the
// skin's pictures by s (SkinPicture) so that they stay sharp.
//
// How the routines here clip: rectangles have exclusive right and bottom
// edges. A routine intersects what it is about to write with its bitmaps
// once (Clipped for a rectangle, ClipBlock for a copy from one bitmap to
// another), returns when nothing is left, and then walks row pointers
// without further checks. The routines whose rules count edges inclusively
// (TintRect, BlendBitmap) turn them into exclusive ones at their entry.

namespace tarnlok {

namespace {

inline std::uint8_t ClampByte(long long v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline std::uint8_t RoundByte(double v) { return ClampByte(std::llrint(v)); }

// Channels of a 0x00BBGGRR colour in pixel order (B, G, R).
struct Bgr {
    std::uint8_t b, g, r;
};
inline Bgr Split(TsColor c) {
    const auto u = static_cast<std::uint32_t>(PlainColor(c));
    return Bgr{static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
               static_cast<std::uint8_t>(u & 0xFF)};
}

// round((s * ws + d * wd) / 768), halves to even, for ws + wd = 768.
inline std::uint8_t BlendChannel(unsigned s, unsigned d, unsigned ws, unsigned wd) {
    const unsigned n = s * ws + d * wd;
    unsigned q = n / 768, r = n % 768;
    q += (2 * r > 768) | ((2 * r == 768) & q);
    return static_cast<std::uint8_t>(q);
}

inline bool Usable(const QImage& img) {
    return !img.isNull() && img.format() == QImage::Format_BGR888;
}

inline std::uint8_t* Row(QImage& img, int y) { return img.scanLine(y); }
inline const std::uint8_t* Row(const QImage& img, int y) { return img.constScanLine(y); }
inline std::uint8_t* Pixel(QImage& img, int x, int y) { return img.scanLine(y) + 3 * x; }
inline const std::uint8_t* Pixel(const QImage& img, int x, int y) { return img.constScanLine(y) + 3 * x; }

constexpr TsColor SystemColor(int slot) { return static_cast<TsColor>(0xFF000000u | static_cast<unsigned>(slot)); }

TsColor FromQColor(const QColor& q) { return (q.blue() << 16) | (q.green() << 8) | q.red(); }

// The part of r that lies inside a bitmap of w x h pixels; empty when none.
TsRect Clipped(TsRect r, int w, int h) {
    return TsRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, w), std::min(r.Bottom, h)};
}
TsRect Clipped(TsRect r, const QImage& img) { return Clipped(r, img.width(), img.height()); }

// A copy of W x H pixels from (SX, SY) of one bitmap to (DX, DY) of another.
struct Block {
    int DX, DY, SX, SY, W, H;
};

// Cuts a block to what lies inside both bitmaps. False when nothing is left.
bool ClipBlock(const QImage& dst, const QImage& src, Block& b) {
    const int cutLeft = std::max({0, -b.SX, -b.DX}), cutTop = std::max({0, -b.SY, -b.DY});
    b.SX += cutLeft;
    b.DX += cutLeft;
    b.W -= cutLeft;
    b.SY += cutTop;
    b.DY += cutTop;
    b.H -= cutTop;
    b.W = std::min({b.W, src.width() - b.SX, dst.width() - b.DX});
    b.H = std::min({b.H, src.height() - b.SY, dst.height() - b.DY});
    return b.W > 0 && b.H > 0;
}

// r in the pixels of a bitmap of scale s.
TsRect Scaled(TsRect r, int s) { return TsRect{r.Left * s, r.Top * s, r.Right * s, r.Bottom * s}; }

// The columns [From, To) of a row of `count` pixels whose pixel i stands
// at `offset + i` in a row of `length` pixels.
struct Span {
    int From, To;
    bool Empty() const { return From >= To; }
};
Span Overlap(int offset, int count, int length) {
    return Span{std::max(0, -offset), std::min(count, length - offset)};
}

}  // namespace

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

void FillRect24(QImage& bmp, TsRect r, TsColor c) {
    if (!Usable(bmp)) return;
    const TsRect f = Clipped(Scaled(r, ScaleOf(bmp)), bmp);
    if (f.IsEmpty()) return;
    const Bgr k = Split(c);
    // One row, then copies of it.
    std::uint8_t* first = Pixel(bmp, f.Left, f.Top);
    for (int x = 0; x < f.Width(); ++x) {
        first[3 * x] = k.b;
        first[3 * x + 1] = k.g;
        first[3 * x + 2] = k.r;
    }
    for (int y = f.Top + 1; y < f.Bottom; ++y) std::copy(first, first + 3 * f.Width(), Pixel(bmp, f.Left, y));
}

void CopyRect24(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
    const int s = ScaleOf(dst);
    if (!Usable(dst) || !Usable(src) || ScaleOf(src) != s) return;
    Block b{dx * s, dy * s, sx * s, sy * s, w * s, h * s};
    if (!ClipBlock(dst, src, b)) return;
    for (int y = 0; y < b.H; ++y) {
        const std::uint8_t* s = Pixel(src, b.SX, b.SY + y);
        std::copy(s, s + 3 * b.W, Pixel(dst, b.DX, b.DY + y));
    }
}

void PaintGradient(QImage& bmp, TsRect r, const TsGradArray& segments) {
    if (!Usable(bmp) || segments.empty()) return;
    r = Clipped(Scaled(r, ScaleOf(bmp)), bmp);
    if (r.IsEmpty()) return;
    const int width = bmp.width(), height = bmp.height();
    const int mode = segments.front().Mode;
    const std::size_t last = segments.size() - 1;

    if (mode == 0) {
        // Vertical: segments stacked top to bottom. A segment that would run
        // past the rectangle ends at its last row, and so does the last one.
        const int bottomRow = r.Bottom - 1;
        int y = r.Top;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            const int y0 = y;
            y = (i == last) ? height - 1 : y0 + s.Percent * r.Height() / 100;
            if (y - y0 <= 0) continue;
            if (i == last || y > bottomRow) y = std::min(bottomRow, height - 1);
            if (y <= y0) break;
            const Bgr c1 = Split(s.Color1), c2 = Split(s.Color2);
            const double n = y - y0;
            const double stepB = (c2.b - c1.b) / n, stepG = (c2.g - c1.g) / n, stepR = (c2.r - c1.r) / n;
            double b = c1.b, g = c1.g, rr = c1.r;
            for (int row = y0; row <= y; ++row) {
                const std::uint8_t pb = RoundByte(b), pg = RoundByte(g), pr = RoundByte(rr);
                std::uint8_t* p = Pixel(bmp, r.Left, row);
                for (int x = r.Left; x < r.Right; ++x, p += 3) {
                    p[0] = pb;
                    p[1] = pg;
                    p[2] = pr;
                }
                b += stepB;
                g += stepG;
                rr += stepR;
            }
        }
    } else if (mode == 1) {
        // Horizontal: every row is the same, so work out one and copy it.
        const int rightCol = r.Right - 1;
        std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(width));
        bool anything = false;
        int x = r.Left;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            const int x0 = x;
            x = (i == last) ? width - 1 : x0 + s.Percent * r.Width() / 100;
            if (x > rightCol) x = rightCol;
            if (x - x0 <= 0) continue;
            const Bgr c1 = Split(s.Color1), c2 = Split(s.Color2);
            const double n = x - x0;
            const double stepB = (c2.b - c1.b) / n, stepG = (c2.g - c1.g) / n, stepR = (c2.r - c1.r) / n;
            double b = c1.b, g = c1.g, rr = c1.r;
            for (int col = x0; col <= x; ++col) {
                line[3 * col] = RoundByte(b);
                line[3 * col + 1] = RoundByte(g);
                line[3 * col + 2] = RoundByte(rr);
                b += stepB;
                g += stepG;
                rr += stepR;
            }
            anything = true;
        }
        if (!anything) return;
        // Columns before the first painted one keep their pixels: only the
        // span that the segments covered is copied.
        const int from = r.Left, to = std::min(x, rightCol);
        for (int row = r.Top; row < r.Bottom; ++row)
            std::copy(line.begin() + 3 * from, line.begin() + 3 * (to + 1), Pixel(bmp, from, row));
    }
}

void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                 QPoint dstPoint, TsRect srcRect) {
    const int s = ScaleOf(dst);
    if (!Usable(dst) || !Usable(src) || ScaleOf(src) != s) return;
    // The rule counts rows 0 .. H(srcRect) and columns 0 .. W(srcRect), both
    // ends included: one more of each than the rectangle holds.
    Block b{dstPoint.x() * s, dstPoint.y() * s, srcRect.Left * s, srcRect.Top * s, (srcRect.Width() + 1) * s,
            (srcRect.Height() + 1) * s};
    if (!ClipBlock(dst, src, b)) return;
    // k = T / 768 with T = t0 + t1 + t2 (at most 765): s + (d - s) * k is
    // (s * (768 - T) + d * T) / 768, worked in integers to stay exact.
    const unsigned wDst = static_cast<unsigned>(t0) + t1 + t2, wSrc = 768 - wDst;
    for (int y = 0; y < b.H; ++y) {
        const std::uint8_t* s = Pixel(src, b.SX, b.SY + y);
        std::uint8_t* d = Pixel(dst, b.DX, b.DY + y);
        for (int i = 0; i < 3 * b.W; ++i) d[i] = BlendChannel(s[i], d[i], wSrc, wDst);
    }
}

void TintRect(QImage& bmp, TsRect r, int percent, TsColor colour) {
    if (!Usable(bmp)) return;
    // Both edges of r are inclusive.
    const TsRect f = Clipped(Scaled(TsRect{r.Left, r.Top, r.Right + 1, r.Bottom + 1}, ScaleOf(bmp)), bmp);
    if (f.IsEmpty()) return;
    const Bgr k = Split(colour);
    // pixel * p / 100 + colour * (100 - p) / 100, rounded; the colour's part
    // is the same for every pixel.
    const long long p = percent;
    const long long add[3] = {k.b * (100 - p), k.g * (100 - p), k.r * (100 - p)};
    for (int y = f.Top; y < f.Bottom; ++y) {
        std::uint8_t* px = Pixel(bmp, f.Left, y);
        for (int x = f.Left; x < f.Right; ++x, px += 3)
            for (int c = 0; c < 3; ++c) px[c] = ClampByte(RoundDivEven(px[c] * p + add[c], 100));
    }
}

void TileBitmap(QImage& canvas, TsRect r, const QImage& picture, TsRect srcRect) {
    const int w = srcRect.Width(), h = srcRect.Height();
    if (!Usable(canvas) || !Usable(picture) || w <= 0 || h <= 0) return;
    const QImage& src = SkinPicture(picture, ScaleOf(canvas));
    // Pieces anchored at r's top-left; the last column and row are cut to
    // end at r's right and bottom edges. Pieces wholly outside the canvas
    // are not visited.
    const QSize size = LogicalSize(canvas);
    const TsRect f = Clipped(r, size.width(), size.height());
    if (f.IsEmpty()) return;
    const int x0 = r.Left + (f.Left - r.Left) / w * w, y0 = r.Top + (f.Top - r.Top) / h * h;
    for (int x = x0; x < f.Right; x += w) {
        const int pw = std::min(w, r.Right - x);
        for (int y = y0; y < f.Bottom; y += h)
            CopyRect24(canvas, x, y, src, srcRect.Left, srcRect.Top, pw, std::min(h, r.Bottom - y));
    }
}

void TileWholePicture(QImage& canvas, TsRect r, const QImage& whole) {
    const int w = whole.width(), h = whole.height();
    if (!Usable(canvas) || !Usable(whole) || w <= 0 || h <= 0) return;
    // Decoded for this draw only: enlarged without being kept.
    const QImage picture = Enlarged(whole, ScaleOf(canvas));
    const int cols = r.Width() / w, rows = r.Height() / h;
    for (int c = 0; c <= cols; ++c)
        for (int f = 0; f <= rows; ++f) CopyRect24(canvas, r.Left + c * w, r.Top + f * h, picture, 0, 0, w, h);
}

void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, TsColor parentColor, QPoint point,
                       const TsParentInfo& parent) {
    if (!Usable(bmp)) return;
    const int w = bmp.width(), h = bmp.height();
    if (kind & dkGrayed) {
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = Row(bmp, y);
            for (int x = 0; x < w; ++x, p += 3) {
                const std::uint8_t grey = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
                p[0] = p[1] = p[2] = grey;
            }
        }
    }
    if (!(kind & dkBlended)) return;
    const Bgr k = Split(parentColor);
    const int kc[3] = {k.b, k.g, k.r};
    const int s = ScaleOf(bmp);
    const bool fromParent =
        parent.Ready && parent.Bmp && Usable(*parent.Bmp) && parent.Bmp != &bmp && ScaleOf(*parent.Bmp) == s;
    // Pixels with the parent's background behind them are mixed with it;
    // the others with the parent's colour.
    const int ox = (point.x() + parent.X) * s, oy = (point.y() + parent.Y) * s;
    const Span cols = fromParent ? Overlap(ox, w, parent.Bmp->width()) : Span{0, 0};
    const Span rows = fromParent ? Overlap(oy, h, parent.Bmp->height()) : Span{0, 0};
    auto withColour = [&](std::uint8_t* p, int from, int to) {
        for (int i = 3 * from; i < 3 * to; ++i) p[i] = static_cast<std::uint8_t>((128 * kc[i % 3] + 127 * p[i]) / 256);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = Row(bmp, y);
        if (cols.Empty() || y < rows.From || y >= rows.To) {
            withColour(p, 0, w);
            continue;
        }
        // round(b - 0.5 * (b - c)), that is round((b + c) / 2)
        const std::uint8_t* back = Pixel(*parent.Bmp, ox + cols.From, oy + y);
        std::uint8_t* q = p + 3 * cols.From;
        for (int i = 0; i < 3 * (cols.To - cols.From); ++i) q[i] = ClampByte(RoundDivEven(back[i] + q[i], 2));
        withColour(p, 0, cols.From);
        withColour(p, cols.To, w);
    }
}

void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, const QWidget* parentControl, QPoint point,
                       const TsParentInfo& parent) {
    TsColor colour = PlainColor(static_cast<TsColor>(0xFF00000Fu));  // button face without a parent
    if (parentControl) colour = FromQColor(parentControl->palette().color(parentControl->backgroundRole()));
    ApplyDisabledLook(bmp, kind, colour, point, parent);
}

void PaintFocusDots(QImage& canvas, TsRect r) {
    if (!Usable(canvas)) return;
    // Single (logical) pixels: each is clipped on its own.
    const int s = ScaleOf(canvas);
    auto put = [&canvas, s](int x, int y, std::uint8_t v) {
        const TsRect dot = Clipped(Scaled(TsRect{x, y, x + 1, y + 1}, s), canvas);
        if (dot.IsEmpty()) return;
        for (int j = dot.Top; j < dot.Bottom; ++j)
            std::fill(Pixel(canvas, dot.Left, j), Pixel(canvas, dot.Left, j) + 3 * dot.Width(), v);
    };
    for (int i = 0; i <= r.Width() / 3; ++i) {
        const int x = r.Left + 3 * i;
        put(x, r.Top, 0);
        put(x, r.Bottom, 0);
        put(x - 1, r.Top - 1, 255);
        put(x - 1, r.Bottom - 1, 255);
    }
    for (int j = 0; j <= r.Height() / 3; ++j) {
        const int y = r.Top + 3 * j;
        put(r.Left, y, 0);
        put(r.Right, y, 0);
        put(r.Left - 1, y - 1, 255);
        put(r.Right - 1, y - 1, 255);
    }
}

TsRect InkBounds(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int left = argb.width(), top = argb.height(), right = -1, bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return TsRect{};
    // Window pixels that hold any of these screen pixels.
    const int s = ScaleOf(image);
    return TsRect{left / s, top / s, right / s + 1, bottom / s + 1};
}

TsRect FocusFrameClearOf(TsRect r, TsRect ink) {
    if (ink.IsEmpty()) return r;
    // The dots nearest the inside lie on r's Left and Top, and one pixel
    // inside its Right and Bottom.
    return TsRect{std::min(r.Left, ink.Left - 2), std::min(r.Top, ink.Top - 2), std::max(r.Right, ink.Right + 2),
                  std::max(r.Bottom, ink.Bottom + 2)};
}

QImage Mix(const QImage& a, const QImage& b, std::uint8_t v) {
    QImage out = b.copy();
    if (!Usable(a) || !Usable(b) || a.size() != b.size()) return out;
    // v / 256 * (A - B) + B is (v * A + (256 - v) * B) / 256.
    const unsigned wa = v, wb = 256 - wa;
    const int rowBytes = 3 * b.width();
    for (int y = 0; y < b.height(); ++y) {
        const std::uint8_t* pa = Row(a, y);
        std::uint8_t* po = Row(out, y);
        for (int i = 0; i < rowBytes; ++i) {
            const unsigned n = wa * pa[i] + wb * po[i];
            const unsigned q = n >> 8, r = n & 0xFF;
            po[i] = static_cast<std::uint8_t>(q + ((r > 128) | ((r == 128) & q)));
        }
    }
    return out;
}

// --- Painting from the loaded skin -------------------------------------

namespace {

TsColor gOverrideColor = sTransparentColor;

// The values of one state's background layers.
struct Layers {
    TsColor Color;
    int GradientPercent;
    const TsGradArray* Gradient;
    const std::string* GradientText;
    int ImagePercent;
    bool Hot;  // the pattern is HOTPATTERN, else PATTERN
};

Layers LayersOf(const TsSectionInfo& s, int state) {
    if (state == 0)
        return {s.Color, s.GradientPercent, &s.GradientArray, &s.GradientData, s.ImagePercent, false};
    return {s.HotColor, s.HotGradientPercent, &s.HotGradientArray, &s.HotGradientData, s.HotImagePercent, true};
}

// The background fill: pattern layer, gradient layer, colour layer.
void FillBackground(int skinIndex, const std::string& sectionName, QImage& target, TsRect r, const Layers& v) {
    bool patternDrawn = false;
    if (v.ImagePercent > 0) {
        // The section's patterns were found when the skin was loaded.
        const TsSectionLinks links = SectionLinks(skinIndex, sectionName);
        const int mi = v.Hot ? links.HotPattern : links.Pattern;
        if (mi >= 0) {
            const TsMaskInfo& m = MaskTable()[mi];
            TileImage(target, r, m.Bmp.isNull() ? nullptr : &m.Bmp, m);
            patternDrawn = true;
        } else {
            const int bi = v.Hot ? links.HotBigPattern : links.BigPattern;
            if (bi >= 0) {
                TileImage(target, r, BigPatternTable()[bi]);
                patternDrawn = true;
            } else {
                FillRect24(target, r, v.Color);
            }
        }
    }
    if (v.GradientPercent > 0) {
        if (patternDrawn) {
            const int w = r.Width(), h = r.Height();
            if (w > 0 && h > 0) {
                QImage tmp = MakeBitmap24(w, h, ScaleOf(target));
                if (v.GradientText->empty())
                    FillRect24(tmp, BitmapRect(w, h), v.Color);
                else
                    PaintGradient(tmp, BitmapRect(w, h), *v.Gradient);
                const auto t = static_cast<std::uint8_t>(std::clamp(v.ImagePercent * 255 / 100, 0, 255));
                BlendBitmap(target, tmp, t, t, t, QPoint(r.Left, r.Top), MakeRect(0, 0, w - 1, h));
            }
        } else if (v.GradientText->empty()) {
            FillRect24(target, r, v.Color);
        } else {
            PaintGradient(target, r, *v.Gradient);
        }
    }
    const int sum = v.GradientPercent + v.ImagePercent;
    if (sum >= 1 && sum <= 99)
        TintRect(target, r, sum, v.Color);
    else if (sum != 100)
        FillRect24(target, r, gOverrideColor != sTransparentColor ? gOverrideColor : v.Color);
}

inline bool IsMagenta(const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

// How a mask's pictures are laid out, wherever they live.
struct MaskLayout {
    const QImage* Source = nullptr;
    TsRect Frame;         // the images (and masks below them) in Source
    int States = 0;       // images side by side
    bool Blended = false; // a blending mask lies MaskOffset rows below each image row
    int MaskOffset = 0;
};

MaskLayout LayoutOf(const TsMaskInfo& m) {
    MaskLayout l;
    if (m.ImageCount <= 0) return l;  // no images (the stored skin's own copy of the master)
    if (!m.Bmp.isNull()) {
        // A picture of its own: three states, images above, masks below.
        l.Source = &m.Bmp;
        l.Frame = BitmapRect(m.Bmp.width(), m.Bmp.height());
        l.States = 3;
        l.Blended = true;
        l.MaskOffset = m.Bmp.height() / 2;
    } else {
        const QImage& master = ActiveMasterBitmap();
        if (master.isNull()) return l;
        l.Source = &master;
        l.Frame = m.R;
        l.States = m.ImageCount;
        l.Blended = m.MaskType == 1;
        l.MaskOffset = m.R.Height() / 2;
    }
    return l;
}

// One block of a mask copied to the target.
struct Piece {
    int Sx, Sy;  // in the state image
    int Dx, Dy;
    int W, H;
    bool Corner;
};

// Lays one piece (given in logical pixels and enlarged to the target's
// scale): clipped to the target and the source, magenta transparent,
// blended through the mask for blended layouts. In corners a transparent
// pixel shows the parent's background (when given) and is cut out of the
// region (when given, in logical pixels).
void LayPiece(QImage& target, const MaskLayout& l, int originX, int originY, const Piece& pc,
              const TsParentInfo* parent, QRegion* region, int maskBoost = 0, bool halfMix = false) {
    const int k = ScaleOf(target);
    const QImage& src = SkinPicture(*l.Source, k);
    const int maskOffset = l.MaskOffset * k;
    Block b{pc.Dx * k, pc.Dy * k, (originX + pc.Sx) * k, (originY + pc.Sy) * k, pc.W * k, pc.H * k};
    if (!ClipBlock(target, src, b)) return;
    // A blended layout's rows go no further than their mask rows.
    if (l.Blended) b.H = std::min(b.H, src.height() - maskOffset - b.SY);
    if (b.H <= 0) return;
    // Where the parent's background lies under the piece.
    const bool showParent = pc.Corner && parent && parent->Ready && parent->Bmp && Usable(*parent->Bmp) &&
                            ScaleOf(*parent->Bmp) == k;
    const int backX = showParent ? b.DX + parent->X * k : 0, backY = showParent ? b.DY + parent->Y * k : 0;
    const Span backCols = showParent ? Overlap(backX, b.W, parent->Bmp->width()) : Span{0, 0};
    const Span backRows = showParent ? Overlap(backY, b.H, parent->Bmp->height()) : Span{0, 0};
    // The region is cut along the first of the k rows of each logical row;
    // pieces and their transparent runs start and end on whole logical pixels.
    const bool cutRegion = region && pc.Corner;
    auto cut = [&](int from, int to, int ty) {
        if (ty % k == 0) *region -= QRegion((b.DX + from) / k, ty / k, (to - from) / k, 1);
    };
    for (int j = 0; j < b.H; ++j) {
        const std::uint8_t* s = Pixel(src, b.SX, b.SY + j);
        const std::uint8_t* m = l.Blended ? Pixel(src, b.SX, b.SY + j + maskOffset) : nullptr;
        const int ty = b.DY + j;
        std::uint8_t* d = Pixel(target, b.DX, ty);
        const bool backRow = !backCols.Empty() && j >= backRows.From && j < backRows.To;
        // The parent's pixel behind column backCols.From of the piece.
        const std::uint8_t* back = backRow ? Pixel(*parent->Bmp, backX + backCols.From, backY + j) : nullptr;
        int runStart = -1;
        for (int i = 0; i < b.W; ++i, s += 3, d += 3) {
            if (IsMagenta(s)) {
                if (back && i >= backCols.From && i < backCols.To) {
                    const std::uint8_t* under = back + 3 * (i - backCols.From);
                    std::copy(under, under + 3, d);
                }
                if (cutRegion && runStart < 0) runStart = i;
                continue;
            }
            if (runStart >= 0) {
                cut(runStart, i, ty);
                runStart = -1;
            }
            if (m) {
                const std::uint8_t* mm = m + 3 * i;
                // (s * 256 + (d - s) * m) div 256, never negative
                for (int c = 0; c < 3; ++c) {
                    const unsigned mv = static_cast<unsigned>(std::min(mm[c] + maskBoost, 255));
                    d[c] = static_cast<std::uint8_t>((s[c] * (256 - mv) + d[c] * mv) >> 8);
                }
            } else if (halfMix) {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(RoundDivEven(s[c] + d[c], 2));
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        if (runStart >= 0) cut(runStart, b.W, ty);
    }
}

// Slices a mask into the nine pieces of a border round r and lays them.
void LayBorders(QImage& target, TsRect r, bool fillCentre, int state, const TsMaskInfo& mask,
                const TsParentInfo* parent, QRegion* region) {
    if (!Usable(target) || r.Width() <= 1 || r.Height() <= 1) return;
    const MaskLayout l = LayoutOf(mask);
    if (!l.Source || l.States <= 0) return;
    const int n = l.States;
    const int s = std::clamp(state, 0, n - 1);
    const int q = s * l.Frame.Width() / n;
    const int imgH = l.Blended ? l.Frame.Height() / 2 : l.Frame.Height();
    const int cw = l.Frame.Width() / (n * 3);
    const int ch = l.Frame.Height() / (l.Blended ? 6 : 3);
    if (cw <= 0 || ch <= 0) return;
    const int bw = mask.Bmp.isNull() ? mask.BorderWidth : 0;
    const TsCornerSizes wx = BorderCornerSizes(r.Width(), cw, bw);
    const TsCornerSizes hy = BorderCornerSizes(r.Height(), ch, bw);
    const int LW = wx.First, RW = wx.Second, TH = hy.First, BH = hy.Second;

    std::vector<Piece> pieces;
    auto alongY = [&](int sx, int dx, int w) {  // a vertical edge
        int y = r.Top + ch;
        for (; y < r.Bottom - 2 * ch; y += ch) pieces.push_back({sx, ch, dx, y, w, ch, false});
        if (y < r.Bottom - ch) pieces.push_back({sx, ch, dx, y, w, r.Bottom - ch - y, false});
    };
    auto alongX = [&](int sy, int dy, int h) {  // a horizontal edge
        int x = r.Left + cw;
        for (; x < r.Right - 2 * cw; x += cw) pieces.push_back({cw, sy, x, dy, cw, h, false});
        if (x < r.Right - cw) pieces.push_back({cw, sy, x, dy, r.Right - cw - x, h, false});
    };
    pieces.push_back({0, 0, r.Left, r.Top, LW, TH, true});                               // top-left
    alongY(0, r.Left, LW);                                                              // left
    alongX(0, r.Top, TH);                                                               // top
    pieces.push_back({0, imgH - BH, r.Left, r.Bottom - BH, LW, BH, true});              // bottom-left
    alongX(imgH - BH, r.Bottom - BH, BH);                                               // bottom
    pieces.push_back({3 * cw - RW, imgH - BH, r.Right - RW, r.Bottom - BH, RW, BH, true});  // bottom-right
    pieces.push_back({3 * cw - RW, 0, r.Right - RW, r.Top, RW, TH, true});              // top-right
    alongY(3 * cw - RW, r.Right - RW, RW);                                              // right
    if (fillCentre && (l.Blended || mask.BorderWidth == 0)) {
        for (int y = r.Top + ch; y < r.Bottom - ch; y += ch)
            for (int x = r.Left + cw; x < r.Right - cw; x += cw)
                pieces.push_back({cw, ch, x, y, std::min(cw, r.Right - cw - x), std::min(ch, r.Bottom - ch - y), false});
    }
    for (const Piece& pc : pieces) LayPiece(target, l, l.Frame.Left + q, l.Frame.Top, pc, parent, region);
}

}  // namespace

TsColor OverrideColor() { return gOverrideColor; }
void SetOverrideColor(TsColor c) { gOverrideColor = c; }

void PaintSection(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
                  QPoint p, TsRect r, int state) {
    if (!IsValidSkinIndex(skinIndex) || !Usable(target)) return;
    const TsSectionInfo& section = SectionTable()[skinIndex];
    const Layers layers = LayersOf(section, state);
    const int transparency = state == 0 ? section.Transparency : section.HotTransparency;
    const bool ready =
        parent.Ready && parent.Bmp && Usable(*parent.Bmp) && ScaleOf(*parent.Bmp) == ScaleOf(target);
    auto copyBackground = [&] {
        if (parent.Bmp != &target)
            CopyRect24(target, r.Left, r.Top, *parent.Bmp, parent.X + p.x(), parent.Y + p.y(), r.Width(), r.Height());
    };
    if (!ready || transparency <= 0) {
        FillBackground(skinIndex, sectionName, target, r, layers);
    } else if (transparency >= 100) {
        copyBackground();
    } else {
        const int w = r.Width(), h = r.Height();
        if (w <= 0 || h <= 0) return;
        QImage tmp = MakeBitmap24(w, h, ScaleOf(target));
        FillBackground(skinIndex, sectionName, tmp, BitmapRect(w, h), layers);
        copyBackground();
        const auto t = static_cast<std::uint8_t>(transparency * 255 / 100);
        BlendBitmap(target, tmp, t, t, t, QPoint(r.Left, r.Top), BitmapRect(w, h));
    }
}

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, TsRect r, int state, bool fillCentre) {
    if (!Usable(target) || !IsValidSkinIndex(skinIndex)) return;
    const QSize size = LogicalSize(target);
    if (r.Left < 0 || r.Top < 0 || r.Right > size.width() || r.Bottom > size.height()) return;
    PaintSection(skinIndex, sectionName, parent, target, p, r, state);
    const int mi = SectionLinks(skinIndex, sectionName).BorderMask;
    parent.X += p.x();
    parent.Y += p.y();
    if (mi >= 0) PaintBorders(target, r, fillCentre, state, MaskTable()[mi], parent);
}

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, int state, bool fillCentre) {
    const QSize size = LogicalSize(target);
    PaintItem(skinIndex, sectionName, parent, target, p, BitmapRect(size.width(), size.height()), state,
              fillCentre);
}

TsCornerSizes BorderCornerSizes(int extent, int cell, int borderWidth) {
    const bool small = extent < 2 * cell;
    int first = small ? extent / 2 : cell;
    if (borderWidth != 0) first = std::min(first, static_cast<int>(borderWidth));
    return {first, first + ((small && extent % 2 != 0) ? 1 : 0)};
}

void PaintBorders(QImage& target, TsRect r, bool fillCentre, int state, const TsMaskInfo& mask,
                  TsParentInfo parent) {
    LayBorders(target, r, fillCentre, state, mask, &parent, nullptr);
}

void PaintBordersWithRegion(QImage& target, QRegion& region, bool fillCentre, int state,
                            const TsMaskInfo& mask) {
    const QSize size = LogicalSize(target);
    LayBorders(target, BitmapRect(size.width(), size.height()), fillCentre, state, mask, nullptr, &region);
}

void DrawSkinGlyph(QImage& target, QPoint point, int state, const TsMaskInfo& mask, int mode) {
    if (!Usable(target)) return;
    const MaskLayout l = LayoutOf(mask);
    if (!l.Source || l.States <= 0) return;
    const int n = l.States;
    const int w = l.Frame.Width() / n;
    const int h = l.Blended ? l.Frame.Height() / 2 : l.Frame.Height();
    const int s = std::clamp(state, 0, n - 1);
    const Piece pc{0, 0, point.x(), point.y(), w, h, false};
    LayPiece(target, l, l.Frame.Left + s * w, l.Frame.Top, pc, nullptr, nullptr, (l.Blended && mode != 1) ? 100 : 0,
             !l.Blended && mode != 1);
}

void TileImage(QImage& canvas, TsRect r, const QImage* picture, const TsMaskInfo& mask) {
    if (picture && !picture->isNull() && picture->width() > 0 && picture->height() > 0)
        TileBitmap(canvas, r, *picture, BitmapRect(picture->width(), picture->height()));
    else
        TileBitmap(canvas, r, ActiveMasterBitmap(), mask.R);
}

void TileImage(QImage& canvas, TsRect r, const TsBigPatternInfo& pattern) {
    // Big patterns stay compressed in the table and are decoded for each draw.
    TileWholePicture(canvas, r, DecodeJpeg(pattern.Image));
}

void WriteTextEx(QPainter& canvas, const QString& text, bool enabled, bool hot, int skinIndex, unsigned flags,
                 TsRect& r) {
    TsRect t = r;
    if (!(flags & DT_WORDBREAK)) {
        const QFontMetrics fm(canvas.font());
        // An "&" that marks an access key takes no room.
        const int cx = (flags & DT_NOPREFIX) ? fm.horizontalAdvance(text)
                                             : fm.size(Qt::TextShowMnemonic, text).width();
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
