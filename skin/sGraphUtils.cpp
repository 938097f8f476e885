/*
 * Works on 24-bit images in B, G, R byte order: filling, copying, gradients, blending, tinting,
 * tiling, disabled looks, focus dots and mixing. It then paints skin sections from the loaded skin
 * tables. PaintSection builds a background from pattern, gradient and colour layers in
 * FillBackground, blending it with the parent's pixels according to the section's transparency.
 * PaintItem follows with border masks, which LayBorders slices into pieces for LayPiece to copy
 * with magenta as transparent. WriteTextEx draws text with the section's outline colours. Every
 * pixel routine first checks Usable, so images in other formats are left untouched.
 */
#include "skin/sGraphUtils.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "skin/sPictures.h"

#include <algorithm>
#include <cmath>

namespace tarnlok {

namespace {

// Saturates instead of wrapping: -3 becomes 0 and 300 becomes 255.
inline std::uint8_t ClampByte(long long v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline std::uint8_t RoundByte(double v) { return ClampByte(std::llrint(v)); }

// Channels of a 0x00BBGGRR colour in pixel order (B, G, R).
struct Bgr {
    std::uint8_t b, g, r;
};
// System colours are resolved first, so for example 0x0000FF splits into b 0, g 0, r 255.
inline Bgr Split(TsColor c) {
    const auto u = static_cast<std::uint32_t>(PlainColor(c));
    return Bgr{static_cast<std::uint8_t>((u >> 16) & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
               static_cast<std::uint8_t>(u & 0xFF)};
}

// round((s * ws + d * wd) / 768), halves to even, for ws + wd = 768.
inline std::uint8_t BlendChannel(unsigned s, unsigned d, unsigned ws, unsigned wd) {
    // Example with weights 384 and 384: s 10 and d 11 give n 8064, q 10 and r 384; this is an
    // exact half, and q is even, so the result stays 10 instead of rounding up to 11.
    const unsigned n = s * ws + d * wd;
    unsigned q = n / 768, r = n % 768;
    // The second term adds 1 only for an exact half with an odd quotient, because a bool ANDed
    // with q leaves only q's lowest bit.
    q += (2 * r > 768) | ((2 * r == 768) & q);
    return static_cast<std::uint8_t>(q);
}

// Only Format_BGR888 matches the 3-bytes-per-pixel indexing used by every routine here.
inline bool Usable(const QImage& img) {
    return !img.isNull() && img.format() == QImage::Format_BGR888;
}

inline std::uint8_t* Row(QImage& img, int y) { return img.scanLine(y); }
inline const std::uint8_t* Row(const QImage& img, int y) { return img.constScanLine(y); }

// The high byte set marks a system slot; PlainColor reads the slot back from the low byte.
constexpr TsColor SystemColor(int slot) { return static_cast<TsColor>(0xFF000000u | static_cast<unsigned>(slot)); }

// Packs the colour into the same 0x00BBGGRR layout that Split unpacks.
TsColor FromQColor(const QColor& q) { return (q.blue() << 16) | (q.green() << 8) | q.red(); }

// Clips a copy of w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`
// against the source, then against the destination. False when nothing is
// left to copy.
bool ClipCopy(const QImage& dst, int& dx, int& dy, const QImage& src, int& sx, int& sy, int& w, int& h) {
    // A negative source start moves the destination forward by the same amount and shortens the
    // copy. For example, sx -2 with dx 5 and w 10 becomes sx 0, dx 7 and w 8.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // After the shifts, the width is cut to what remains in both images, so the copy never reads
    // or writes outside either one.
    w = std::min({w, src.width() - sx, dst.width() - dx});
    h = std::min({h, src.height() - sy, dst.height() - dy});
    return w > 0 && h > 0;
}

}  // namespace

TsColor PlainColor(TsColor c) {
    // A colour with a zero high byte is already plain RGB and is returned unchanged.
    if ((static_cast<std::uint32_t>(c) & 0xFF000000u) == 0) return c;
    const int index = c & 0xFF;
    // The application palette is used when a GUI application exists. The fixed values below serve
    // when there is none or the slot is unlisted, and any other slot gives black.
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

QImage MakeBitmap24(int width, int height) {
    // Negative sizes become zero, which gives a null image that Usable later rejects.
    QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
    if (!img.isNull()) img.fill(Qt::black);
    return img;
}

void FillRect24(QImage& bmp, TsRect r, TsColor c) {
    if (!Usable(bmp)) return;
    // Right and Bottom are exclusive: a rectangle from 2 to 5 fills columns 2, 3 and 4.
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
    // Copying the finished first row is cheaper than writing three bytes per pixel on every row.
    for (int y = t + 1; y < b; ++y) std::copy(first, first + 3 * (rr - l), Row(bmp, y) + 3 * l);
}

void CopyRect24(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0) return;
    if (!ClipCopy(dst, dx, dy, src, sx, sy, w, h)) return;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = Row(src, sy + y) + 3 * sx;
        std::copy(s, s + 3 * w, Row(dst, dy + y) + 3 * dx);
    }
}

// The first segment's Mode picks the direction for all segments: 0 is vertical, 1 is horizontal,
// and any other value paints nothing.
void PaintGradient(QImage& bmp, TsRect r, const TsGradArray& segments) {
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
            // Each segment's Percent is a share of the rectangle's height. With Top 0, Height 100
            // and a first Percent of 30, rows 0 to 30 are painted, ending at Color2. The next
            // segment starts on row 30 and repaints it with its own Color1.
            y = (i == last) ? height - 1 : y0 + s.Percent * r.Height() / 100;
            // A segment with no height is skipped but leaves y where it was, so the next one
            // starts at the same row.
            if (y - y0 <= 0) continue;
            if (i == last || y > bottomRow) y = std::min(bottomRow, height - 1);
            if (y <= y0) break;
            const Bgr c1 = Split(s.Color1), c2 = Split(s.Color2);
            const double n = y - y0;
            // Steps are divided by the row count, so the last row painted (y) gets exactly Color2
            // after n steps.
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
        // The buffer spans the whole image width so columns can be indexed directly; only the
        // painted span is copied out later.
        std::vector<std::uint8_t> line(3 * static_cast<std::size_t>(width));
        bool anything = false;
        int x = r.Left;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& s = segments[i];
            const int x0 = x;
            x = (i == last) ? width - 1 : x0 + s.Percent * r.Width() / 100;
            // Unlike the vertical case, every segment end is clamped to the rectangle's last
            // column, not only the last segment's.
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
        // If every segment was empty, nothing is copied and the image keeps its pixels.
        if (!anything) return;
        // Columns before the first painted one keep their pixels: only the
        // span that the segments covered is copied.
        int from = r.Left, to = std::min(x, rightCol);
        for (int row = r.Top; row < r.Bottom; ++row)
            std::copy(line.begin() + 3 * from, line.begin() + 3 * (to + 1), Row(bmp, row) + 3 * from);
    }
}

void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                 QPoint dstPoint, TsRect srcRect) {
    if (!Usable(dst) || !Usable(src)) return;
    // k = T / 768 with T = t0 + t1 + t2 (at most 765): s + (d - s) * k is
    // (s * (768 - T) + d * T) / 768, worked in integers to stay exact.
    const unsigned wDst = static_cast<unsigned>(t0) + t1 + t2, wSrc = 768 - wDst;
    // Rows run from 0 to lastRow inclusive, limited both by srcRect's height and by the rows left
    // in the source.
    const int lastRow = std::min(src.height() - srcRect.Top - 1, srcRect.Height());
    const int lastCol = std::min(src.width() - srcRect.Left - 1, srcRect.Width());
    if (lastRow < 0 || lastCol < 0) return;
    // Columns whose source or destination lies outside its bitmap are skipped.
    int h0 = 0, h1 = lastCol;
    // h0 skips columns that would start left of either image, and h1 stops at the destination's
    // right edge.
    h0 = std::max({h0, -srcRect.Left, -dstPoint.x()});
    h1 = std::min(h1, dst.width() - dstPoint.x() - 1);
    if (h0 > h1) return;
    for (int r = 0; r <= lastRow; ++r) {
        const int dy = dstPoint.y() + r, sy = srcRect.Top + r;
        if (dy < 0 || dy >= dst.height() || sy < 0 || sy >= src.height()) continue;
        const std::uint8_t* s = Row(src, sy) + 3 * (srcRect.Left + h0);
        std::uint8_t* d = Row(dst, dy) + 3 * (dstPoint.x() + h0);
        // Example: t0, t1 and t2 at 127 give a destination weight of 381 and a source weight of
        // 387, so the result is about half of each.
        for (int i = 0, n = 3 * (h1 - h0 + 1); i < n; ++i) d[i] = BlendChannel(s[i], d[i], wSrc, wDst);
    }
}

void TintRect(QImage& bmp, TsRect r, int percent, TsColor colour) {
    if (!Usable(bmp)) return;
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    // Right and Bottom are inclusive here and clamped to the last pixel, unlike FillRect24's
    // exclusive edges.
    const int rr = std::min(r.Right, bmp.width() - 1), b = std::min(r.Bottom, bmp.height() - 1);
    if (l > rr || t > b) return;
    const Bgr k = Split(colour);
    // pixel * p / 100 + colour * (100 - p) / 100, rounded; the colour's part
    // is the same for every pixel.
    const long long p = percent;
    // Example: percent 75 with white gives add 255 * 25. A channel of 100 becomes (7500 + 6375) /
    // 100, which rounds 138.75 to 139.
    const long long add[3] = {k.b * (100 - p), k.g * (100 - p), k.r * (100 - p)};
    for (int y = t; y <= b; ++y) {
        std::uint8_t* px = Row(bmp, y) + 3 * l;
        for (int x = l; x <= rr; ++x, px += 3)
            for (int c = 0; c < 3; ++c) px[c] = ClampByte(RoundDivEven(px[c] * p + add[c], 100));
    }
}

void TileBitmap(QImage& canvas, TsRect r, const QImage& src, TsRect srcRect) {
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

void TileWholePicture(QImage& canvas, TsRect r, const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (!Usable(canvas) || !Usable(picture) || w <= 0 || h <= 0) return;
    // cols and rows count only whole tiles, so the loops run one more time to cover the remainder.
    // For example, 250 pixels with a 100-pixel picture gives tiles at 0, 100 and 200. CopyRect24
    // clips only against the canvas.
    const int cols = r.Width() / w, rows = r.Height() / h;
    for (int c = 0; c <= cols; ++c)
        for (int f = 0; f <= rows; ++f) CopyRect24(canvas, r.Left + c * w, r.Top + f * h, picture, 0, 0, w, h);
}

void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, TsColor parentColor, QPoint point,
                       const TsParentInfo& parent) {
    if (!Usable(bmp)) return;
    const int w = bmp.width(), h = bmp.height();
    // Greying replaces each pixel with the truncated mean of its three channels, before any
    // blending.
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
    // The parent's pixels are read only when its bitmap is ready and is not the image being
    // changed. Reading the image being changed would feed already-blended pixels back into the
    // result.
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

void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, const QWidget* parentControl, QPoint point,
                       const TsParentInfo& parent) {
    // Slot 15 resolves through PlainColor to the palette's Button colour, or to 0xF0F0F0 when
    // there is no application.
    TsColor colour = PlainColor(static_cast<TsColor>(0xFF00000Fu));  // button face without a parent
    // With a parent widget, its own background role's colour is used instead.
    if (parentControl) colour = FromQColor(parentControl->palette().color(parentControl->backgroundRole()));
    ApplyDisabledLook(bmp, kind, colour, point, parent);
}

void PaintFocusDots(QImage& canvas, TsRect r) {
    if (!Usable(canvas)) return;
    // Out-of-canvas points are dropped one at a time, so a rectangle partly off the canvas still
    // gets its visible dots.
    auto put = [&canvas](int x, int y, std::uint8_t v) {
        if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) return;
        std::uint8_t* p = Row(canvas, y) + 3 * x;
        p[0] = p[1] = p[2] = v;
    };
    // Dots fall every third pixel. Each black dot at the edge has a white dot one pixel up and
    // left, and Right and Bottom are drawn as inclusive edges.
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
    // On any size or format mismatch, the result is an unchanged copy of b.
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
            // Same halves-to-even rounding as BlendChannel, with 256 as the divisor. With v 128, a
            // 200 and b 100 give exactly 150.
            po[i] = static_cast<std::uint8_t>(q + ((r > 128) | ((r == 128) & q)));
        }
    }
    return out;
}

// --- Painting from the loaded skin -------------------------------------

namespace {

// When it is set away from sTransparentColor, it replaces the section colour in FillBackground's
// final fill.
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

// State 0 takes the normal values; every other state takes the hot ones.
Layers LayersOf(const TsSectionInfo& s, int state) {
    if (state == 0)
        return {s.Color, s.GradientPercent, &s.GradientArray, &s.GradientData, s.ImagePercent, false};
    return {s.HotColor, s.HotGradientPercent, &s.HotGradientArray, &s.HotGradientData, s.HotImagePercent, true};
}

// The background fill: pattern layer, gradient layer, colour layer.
void FillBackground(int skinIndex, const std::string& sectionName, QImage& target, TsRect r, const Layers& v) {
    bool patternDrawn = false;
    // The pattern layer tries the mask table first and the big pattern table second. With neither,
    // it falls back to the plain colour.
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
        // Over a drawn pattern, the gradient, or the colour when there is no gradient text, is
        // built in a temporary image. It is then blended on with the pattern weighted by
        // ImagePercent; for example, 50 percent gives t 127.
        if (patternDrawn) {
            const int w = r.Width(), h = r.Height();
            if (w > 0 && h > 0) {
                QImage tmp = MakeBitmap24(w, h);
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
    // Percentages summing to 1 to 99 tint toward the colour, keeping that share of the layers.
    // Exactly 100 leaves the layers as they are. Any other sum, 0 included, covers them with a
    // flat fill.
    const int sum = v.GradientPercent + v.ImagePercent;
    if (sum >= 1 && sum <= 99)
        TintRect(target, r, sum, v.Color);
    else if (sum != 100)
        FillRect24(target, r, gOverrideColor != sTransparentColor ? gOverrideColor : v.Color);
}

// In B, G, R order, these bytes are full red and blue with no green.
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
    // With no images, the layout is returned with a null Source, which callers treat as nothing to
    // draw.
    if (m.ImageCount <= 0) return l;  // no images (the stored skin's own copy of the master)
    if (!m.Bmp.isNull()) {
        // A picture of its own: three states, images above, masks below.
        l.Source = &m.Bmp;
        l.Frame = BitmapRect(m.Bmp.width(), m.Bmp.height());
        l.States = 3;
        l.Blended = true;
        // A mask with its own picture always has three states, with the blending masks filling the
        // lower half.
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

// Lays one piece: clipped to the target and the source, magenta
// transparent, blended through the mask for blended layouts. In corners a
// transparent pixel shows the parent's background (when given) and is cut
// out of the region (when given).
void LayPiece(QImage& target, const MaskLayout& l, int originX, int originY, const Piece& pc,
              const TsParentInfo* parent, QRegion* region, int maskBoost = 0, bool halfMix = false) {
    const QImage& src = *l.Source;
    // originX and originY pick the state image within Source; the piece's own offsets are added to
    // them.
    int sx = originX + pc.Sx, sy = originY + pc.Sy, dx = pc.Dx, dy = pc.Dy, w = pc.W, h = pc.H;
    if (w <= 0 || h <= 0) return;
    if (!ClipCopy(target, dx, dy, src, sx, sy, w, h)) return;
    const bool showParent = pc.Corner && parent && parent->Ready && parent->Bmp && Usable(*parent->Bmp);
    for (int j = 0; j < h; ++j) {
        const std::uint8_t* s = Row(src, sy + j) + 3 * sx;
        const std::uint8_t* m = nullptr;
        if (l.Blended) {
            const int my = sy + j + l.MaskOffset;
            // A mask row outside the source skips the whole row, leaving the target as it was.
            if (my < 0 || my >= src.height()) continue;  // no mask row: leave the target row alone
            m = Row(src, my) + 3 * sx;
        }
        const int ty = dy + j;
        std::uint8_t* d = Row(target, ty) + 3 * dx;
        const std::uint8_t* back = nullptr;
        int backX = 0;
        if (showParent) {
            const int py = ty + parent->Y;
            if (py >= 0 && py < parent->Bmp->height()) back = Row(*parent->Bmp, py);
            backX = dx + parent->X;
        }
        int runStart = -1;
        for (int i = 0; i < w; ++i, s += 3, d += 3) {
            if (IsMagenta(s)) {
                if (back) {
                    const int px = backX + i;
                    // Only corner pieces with a ready parent restore the parent's pixel under
                    // magenta. Elsewhere, magenta leaves the target pixel unchanged.
                    if (px >= 0 && px < parent->Bmp->width()) std::copy(back + 3 * px, back + 3 * px + 3, d);
                }
                if (region && pc.Corner && runStart < 0) runStart = i;
            } else {
                if (region && runStart >= 0) {
                    *region -= QRegion(dx + runStart, ty, i - runStart, 1);
                    runStart = -1;
                }
                if (m) {
                    const std::uint8_t* mm = m + 3 * i;
                    // (s * 256 + (d - s) * m) div 256, never negative
                    for (int c = 0; c < 3; ++c) {
                        // A mask value of 0 gives the source pixel and higher values let more of
                        // the target through. maskBoost raises every value, capped at 255.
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
        }
        // A run that reaches the row's end is cut here, because no opaque pixel closed it.
        if (region && runStart >= 0) *region -= QRegion(dx + runStart, ty, w - runStart, 1);
    }
}

// Slices a mask into the nine pieces of a border round r and lays them.
void LayBorders(QImage& target, TsRect r, bool fillCentre, int state, const TsMaskInfo& mask,
                const TsParentInfo* parent, QRegion* region) {
    if (!Usable(target) || r.Width() <= 1 || r.Height() <= 1) return;
    const MaskLayout l = LayoutOf(mask);
    if (!l.Source || l.States <= 0) return;
    const int n = l.States;
    // Out-of-range states are clamped. Example: a 90-pixel-wide frame with 3 states gives cw 10,
    // and state 2 starts at q 60.
    const int s = std::clamp(state, 0, n - 1);
    const int q = s * l.Frame.Width() / n;
    const int imgH = l.Blended ? l.Frame.Height() / 2 : l.Frame.Height();
    const int cw = l.Frame.Width() / (n * 3);
    // Blended frames hold images and masks stacked, so a cell is a sixth of the frame height
    // rather than a third.
    const int ch = l.Frame.Height() / (l.Blended ? 6 : 3);
    if (cw <= 0 || ch <= 0) return;
    const int bw = mask.Bmp.isNull() ? mask.BorderWidth : 0;
    const TsCornerSizes wx = BorderCornerSizes(r.Width(), cw, bw);
    const TsCornerSizes hy = BorderCornerSizes(r.Height(), ch, bw);
    const int LW = wx.First, RW = wx.Second, TH = hy.First, BH = hy.Second;

    std::vector<Piece> pieces;
    auto alongY = [&](int sx, int dx, int w) {  // a vertical edge
        int y = r.Top + ch;
        // Edges are tiled with whole cells from the source's middle cell. The final piece is
        // shortened to stop one cell before the far corner.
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
    // The centre is tiled only when asked, and only for blended layouts or masks with no border
    // width.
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
    const bool ready = parent.Ready && parent.Bmp && Usable(*parent.Bmp);
    // When the parent bitmap is the target itself, its pixels are already in place and no copy is
    // needed.
    auto copyBackground = [&] {
        if (parent.Bmp != &target)
            CopyRect24(target, r.Left, r.Top, *parent.Bmp, parent.X + p.x(), parent.Y + p.y(), r.Width(), r.Height());
    };
    // With no usable parent, transparency cannot be honoured, so the plain background is painted.
    if (!ready || transparency <= 0) {
        FillBackground(skinIndex, sectionName, target, r, layers);
    } else if (transparency >= 100) {
        copyBackground();
    } else {
        const int w = r.Width(), h = r.Height();
        if (w <= 0 || h <= 0) return;
        QImage tmp = MakeBitmap24(w, h);
        FillBackground(skinIndex, sectionName, tmp, BitmapRect(w, h), layers);
        copyBackground();
        // Example: transparency 40 gives t 102, a destination weight of 306 and a skin weight of
        // 462, so about 60 percent of the skin shows over the parent.
        const auto t = static_cast<std::uint8_t>(transparency * 255 / 100);
        BlendBitmap(target, tmp, t, t, t, QPoint(r.Left, r.Top), BitmapRect(w, h));
    }
}

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, TsRect r, int state, bool fillCentre) {
    if (!Usable(target) || !IsValidSkinIndex(skinIndex)) return;
    // A rectangle that reaches outside the target paints nothing, neither background nor borders.
    if (r.Left < 0 || r.Top < 0 || r.Right > target.width() || r.Bottom > target.height()) return;
    PaintSection(skinIndex, sectionName, parent, target, p, r, state);
    const int mi = SectionLinks(skinIndex, sectionName).BorderMask;
    // The parent offset is shifted by p so that border corners read the parent pixels lying behind
    // r.
    parent.X += p.x();
    parent.Y += p.y();
    if (mi >= 0) PaintBorders(target, r, fillCentre, state, MaskTable()[mi], parent);
}

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, int state, bool fillCentre) {
    PaintItem(skinIndex, sectionName, parent, target, p, BitmapRect(target.width(), target.height()), state,
              fillCentre);
}

TsCornerSizes BorderCornerSizes(int extent, int cell, int borderWidth) {
    // Example: extent 15 with cell 10 is small, giving 7 and 8; the odd pixel goes to the second
    // corner. Extent 30 with cell 10 and border width 4 gives 4 and 4.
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
    LayBorders(target, BitmapRect(target.width(), target.height()), fillCentre, state, mask, nullptr, &region);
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
    // With mode 1 the glyph is laid plainly. With any other mode, blended layouts raise the mask
    // by 100 so more of the target shows through, and other layouts average each pixel with the
    // target.
    LayPiece(target, l, l.Frame.Left + s * w, l.Frame.Top, pc, nullptr, nullptr, (l.Blended && mode != 1) ? 100 : 0,
             !l.Blended && mode != 1);
}

void TileImage(QImage& canvas, TsRect r, const QImage* picture, const TsMaskInfo& mask) {
    // A picture of its own is tiled whole; otherwise the mask's rectangle in the master bitmap is
    // tiled.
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
    // Without word breaking, r is resized to the text's own extent around the chosen alignment.
    // The tight rectangle goes to t for drawing, and r grows by one pixel on each side to leave
    // room for the outline offsets.
    if (!(flags & DT_WORDBREAK)) {
        const QFontMetrics fm(canvas.font());
        // An "&" that marks an access key takes no room.
        const int cx = (flags & DT_NOPREFIX) ? fm.horizontalAdvance(text)
                                             : fm.size(Qt::TextShowMnemonic, text).width();
        const int cy = fm.height();
        const int dy = (cy - r.Height()) / 2;
        if (flags & DT_CENTER) {
            // Example: text 50 wide in a 40-wide r gives dx 5, so Left moves 5 left and Right 5
            // right.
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
    // An empty text returns after resizing r, without touching the pen or the layout direction.
    if (text.isEmpty()) return;

    int align = (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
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
        // Disabled text is drawn twice, a highlight one pixel down and right under a shadow, which
        // gives an embossed look.
        draw(1, 1, SystemColor(sSlotBtnHighlight));
        draw(0, 0, SystemColor(sSlotBtnShadow));
    } else if (IsValidSkinIndex(skinIndex)) {
        const TsSectionInfo& section = SectionTable()[skinIndex];
        const TsFontColors& fc = hot ? section.HotFontColor : section.FontColor;
        // Each outline colour of -1 is skipped. The others are drawn one pixel out to the left,
        // top, right or bottom before the main colour goes on top.
        if (fc.Left != -1) draw(-1, 0, fc.Left);
        if (fc.Top != -1) draw(0, -1, fc.Top);
        if (fc.Right != -1) draw(1, 0, fc.Right);
        if (fc.Bottom != -1) draw(0, 1, fc.Bottom);
        draw(0, 0, fc.Color);
    } else {
        // With no valid skin, the text is drawn once in the painter's current pen.
        canvas.drawText(QRect(t.Left, t.Top, t.Width(), t.Height()), qflags, text);
    }
    canvas.setPen(oldPen);
    canvas.setLayoutDirection(oldDirection);
}

}  // namespace tarnlok
