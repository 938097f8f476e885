#include "skin/sGraphUtils.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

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
inline Bgr Split(TColor c) {
    const auto u = static_cast<std::uint32_t>(ColorToRGB(c));
    return Bgr{static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
               static_cast<std::uint8_t>(u & 0xFF)};
}

inline bool Usable(const QImage& img) {
    return !img.isNull() && img.format() == QImage::Format_BGR888;
}

inline std::uint8_t* Row(QImage& img, int y) { return img.scanLine(y); }
inline const std::uint8_t* Row(const QImage& img, int y) { return img.constScanLine(y); }

TColor FromQColor(const QColor& q) { return (q.blue() << 16) | (q.green() << 8) | q.red(); }

}  // namespace

TColor ColorToRGB(TColor c) {
    if ((static_cast<std::uint32_t>(c) & 0xFF000000u) == 0) return c;
    if ((static_cast<std::uint32_t>(c) & 0x80000000u) == 0) return c & 0xFFFFFF;
    const int index = c & 0xFF;
    if (qGuiApp) {
        const QPalette pal = QGuiApplication::palette();
        switch (index) {
            case 5: return FromQColor(pal.color(QPalette::Base));
            case 8: return FromQColor(pal.color(QPalette::Text));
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

QImage MakeBitmap24(int width, int height) {
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
    if (!img.isNull()) img.fill(Qt::black);
    return img;
}

void FillRect24(QImage& bmp, TRect r, TColor c) {
    if (!Usable(bmp)) return;
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, bmp.width()), b = std::min(r.Bottom, bmp.height());
    if (l >= rr || t >= b) return;
    const Bgr k = Split(c);
    // Build one row, then copy it to the others.
    std::uint8_t* first = Row(bmp, t) + 3 * l;
    for (int x = 0; x < rr - l; ++x) {
        first[3 * x] = k.b;
        first[3 * x + 1] = k.g;
        first[3 * x + 2] = k.r;
    }
    for (int y = t + 1; y < b; ++y) std::copy(first, first + 3 * (rr - l), Row(bmp, y) + 3 * l);
}

void CopyRect24(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0) return;
    // Clip against the source, then against the destination.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min({w, src.width() - sx, dst.width() - dx});
    h = std::min({h, src.height() - sy, dst.height() - dy});
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = Row(src, sy + y) + 3 * sx;
        std::copy(s, s + 3 * w, Row(dst, dy + y) + 3 * dx);
    }
}

void PaintGradient(QImage& bmp, TRect r, const std::vector<TsGradientSegmentValues>& segments) {
    if (!Usable(bmp) || segments.empty()) return;
    const int width = bmp.width(), height = bmp.height();
    r.Right = std::min(r.Right, width);
    r.Bottom = std::min(r.Bottom, height);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    if (r.Width() <= 0 || r.Height() <= 0) return;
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
                std::uint8_t* p = Row(bmp, row) + 3 * r.Left;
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
        int from = r.Left, to = std::min(x, rightCol);
        for (int row = r.Top; row < r.Bottom; ++row)
            std::copy(line.begin() + 3 * from, line.begin() + 3 * (to + 1), Row(bmp, row) + 3 * from);
    }
}

void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                 QPoint dstPoint, TRect srcRect) {
    if (!Usable(dst) || !Usable(src)) return;
    // k = T / 768 with T = t0 + t1 + t2; worked in integers to stay exact.
    const long long t = static_cast<long long>(t0) + t1 + t2;
    const int lastRow = std::min(src.height() - srcRect.Top - 1, srcRect.Height());
    const int lastCol = std::min(src.width() - srcRect.Left - 1, srcRect.Width());
    if (lastRow < 0 || lastCol < 0) return;
    // Columns whose source or destination lies outside its bitmap are skipped.
    int h0 = 0, h1 = lastCol;
    h0 = std::max({h0, -srcRect.Left, -dstPoint.x()});
    h1 = std::min(h1, dst.width() - dstPoint.x() - 1);
    if (h0 > h1) return;
    for (int r = 0; r <= lastRow; ++r) {
        const int dy = dstPoint.y() + r, sy = srcRect.Top + r;
        if (dy < 0 || dy >= dst.height() || sy < 0 || sy >= src.height()) continue;
        const std::uint8_t* s = Row(src, sy) + 3 * (srcRect.Left + h0);
        std::uint8_t* d = Row(dst, dy) + 3 * (dstPoint.x() + h0);
        for (int i = 0, n = 3 * (h1 - h0 + 1); i < n; ++i) {
            const long long sv = s[i], dv = d[i];
            d[i] = ClampByte(RoundDivEven(768 * sv + (dv - sv) * t, 768));
        }
    }
}

void TintRect(QImage& bmp, TRect r, int percent, TColor colour) {
    if (!Usable(bmp)) return;
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, bmp.width() - 1), b = std::min(r.Bottom, bmp.height() - 1);
    if (l > rr || t > b) return;
    const Bgr k = Split(colour);
    // pixel * p / 100 + colour * (100 - p) / 100, rounded; the colour's part
    // is the same for every pixel.
    const long long p = percent;
    const long long add[3] = {k.b * (100 - p), k.g * (100 - p), k.r * (100 - p)};
    for (int y = t; y <= b; ++y) {
        std::uint8_t* px = Row(bmp, y) + 3 * l;
        for (int x = l; x <= rr; ++x, px += 3)
            for (int c = 0; c < 3; ++c) px[c] = ClampByte(RoundDivEven(px[c] * p + add[c], 100));
    }
}

void TileBitmap(QImage& canvas, TRect r, const QImage& src, TRect srcRect) {
    const int w = srcRect.Width(), h = srcRect.Height();
    if (!Usable(canvas) || !Usable(src) || w <= 0 || h <= 0) return;
    // Pieces anchored at r's top-left; the last column and row are cut to
    // end at r's right and bottom edges.
    for (int x = r.Left; x < r.Right; x += w) {
        const int pw = std::min(w, r.Right - x);
        for (int y = r.Top; y < r.Bottom; y += h) {
            const int ph = std::min(h, r.Bottom - y);
            CopyRect24(canvas, x, y, src, srcRect.Left, srcRect.Top, pw, ph);
        }
    }
}

void TileWholePicture(QImage& canvas, TRect r, const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (!Usable(canvas) || !Usable(picture) || w <= 0 || h <= 0) return;
    const int cols = r.Width() / w, rows = r.Height() / h;
    for (int c = 0; c <= cols; ++c)
        for (int f = 0; f <= rows; ++f) CopyRect24(canvas, r.Left + c * w, r.Top + f * h, picture, 0, 0, w, h);
}

void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, TColor parentColor, QPoint point,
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
    const bool fromParent = parent.Ready && parent.Bmp && Usable(*parent.Bmp) && parent.Bmp != &bmp;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = Row(bmp, y);
        const int py = point.y() + parent.Y + y;
        const std::uint8_t* back = nullptr;
        if (fromParent && py >= 0 && py < parent.Bmp->height()) back = Row(*parent.Bmp, py);
        for (int x = 0; x < w; ++x, p += 3) {
            const int px = point.x() + parent.X + x;
            if (back && px >= 0 && px < parent.Bmp->width()) {
                // round(b - 0.5 * (b - c)), that is round((b + c) / 2)
                for (int c = 0; c < 3; ++c) p[c] = ClampByte(RoundDivEven(back[3 * px + c] + p[c], 2));
            } else {
                // Nothing to read behind this pixel: use the parent's colour.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((128 * kc[c] + 127 * p[c]) / 256);
            }
        }
    }
}

void PaintFocusDots(QImage& canvas, TRect r) {
    if (!Usable(canvas)) return;
    auto put = [&canvas](int x, int y, std::uint8_t v) {
        if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) return;
        std::uint8_t* p = Row(canvas, y) + 3 * x;
        p[0] = p[1] = p[2] = v;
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

QImage Mix(const QImage& a, const QImage& b, std::uint8_t v) {
    QImage out = b.copy();
    if (!Usable(a) || !Usable(b) || a.size() != b.size()) return out;
    const long long vv = v;
    const int rowBytes = 3 * b.width();
    for (int y = 0; y < b.height(); ++y) {
        const std::uint8_t* pa = Row(a, y);
        std::uint8_t* po = Row(out, y);
        for (int i = 0; i < rowBytes; ++i)
            po[i] = ClampByte(RoundDivEven(vv * (pa[i] - po[i]) + 256LL * po[i], 256));
    }
    return out;
}

}  // namespace tarnlok
