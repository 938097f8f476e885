// The painting primitives: fills, copies, gradients, blends, tints, tiles,
// the disabled look, focus dots and mixing of two bitmaps.
#include "skin/paint/sGraphUtils.h"
#include "skin/paint/sPixels.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarnlok {

using namespace paint_detail;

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

void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2, QPoint dstPoint,
                 TsRect srcRect) {
    const int s = ScaleOf(dst);
    if (!Usable(dst) || !Usable(src) || ScaleOf(src) != s) return;
    // The rule counts rows 0 .. H(srcRect) and columns 0 .. W(srcRect), both
    // ends included: one more of each than the rectangle holds.
    Block b{dstPoint.x() * s, dstPoint.y() * s,          srcRect.Left * s,
            srcRect.Top * s,  (srcRect.Width() + 1) * s, (srcRect.Height() + 1) * s};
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

}  // namespace tarnlok
