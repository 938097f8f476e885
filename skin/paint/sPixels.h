// The pixel helpers shared by the painting routines of skin/paint (not for
// use outside it). The painting routines work on 24-bit bitmaps
// (QImage::Format_BGR888).
//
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
#pragma once

#include "skin/paint/sGraphUtils.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnlok::paint_detail {

inline std::uint8_t ClampByte(long long v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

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

inline bool Usable(const QImage& img) { return !img.isNull() && img.format() == QImage::Format_BGR888; }

inline std::uint8_t* Row(QImage& img, int y) { return img.scanLine(y); }
inline const std::uint8_t* Row(const QImage& img, int y) { return img.constScanLine(y); }
inline std::uint8_t* Pixel(QImage& img, int x, int y) { return img.scanLine(y) + 3 * x; }
inline const std::uint8_t* Pixel(const QImage& img, int x, int y) { return img.constScanLine(y) + 3 * x; }

constexpr TsColor SystemColor(int slot) { return static_cast<TsColor>(0xFF000000u | static_cast<unsigned>(slot)); }

inline TsColor FromQColor(const QColor& q) { return (q.blue() << 16) | (q.green() << 8) | q.red(); }

// The part of r that lies inside a bitmap of w x h pixels; empty when none.
inline TsRect Clipped(TsRect r, int w, int h) {
    return TsRect{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, w), std::min(r.Bottom, h)};
}
inline TsRect Clipped(TsRect r, const QImage& img) { return Clipped(r, img.width(), img.height()); }

// A copy of W x H pixels from (SX, SY) of one bitmap to (DX, DY) of another.
struct Block {
    int DX, DY, SX, SY, W, H;
};

// Cuts a block to what lies inside both bitmaps. False when nothing is left.
inline bool ClipBlock(const QImage& dst, const QImage& src, Block& b) {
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
inline TsRect Scaled(TsRect r, int s) { return TsRect{r.Left * s, r.Top * s, r.Right * s, r.Bottom * s}; }

// The columns [From, To) of a row of `count` pixels whose pixel i stands
// at `offset + i` in a row of `length` pixels.
struct Span {
    int From, To;
    bool Empty() const { return From >= To; }
};
inline Span Overlap(int offset, int count, int length) {
    return Span{std::max(0, -offset), std::min(count, length - offset)};
}

}  // namespace tarnlok::paint_detail
