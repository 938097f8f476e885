// Painting primitives of the skin engine. Every control paints itself into
// its cache bitmap (a QImage of Format_BGR888: rows of B, G, R bytes) with
// these routines, then copies the cache to its window.
//
// Arithmetic: "round" is to nearest with halves to even, integer division
// truncates toward zero. Every routine clips to each bitmap it touches and
// skips what falls outside instead of writing there.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;

namespace tarnlok {

// 0x00BBGGRR; a value with the high byte set names a system colour.
using TColor = std::int32_t;
constexpr TColor clNone = -1;
constexpr TColor clMagenta = 0xFF00FF;  // transparent colour of skin images

// System colours (high byte set), resolved through ColorToRGB.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;

// Turns a system colour into a plain one (from the application's palette
// when there is one); plain colours come back unchanged.
TColor ColorToRGB(TColor c);

// Left, Top, Right, Bottom; Right and Bottom exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
constexpr TRect BitmapRect(int w, int h) { return TRect{0, 0, w, h}; }

// What lies behind a control: the parent's cache bitmap and the offsets
// that turn a position in the parent's coordinates into one in Bmp.
struct TsParentInfo {
    QImage* Bmp = nullptr;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool Ready = false;  // Bmp may be read
};

enum TsDisabledKindFlag : unsigned { dkBlended = 1u << 0, dkGrayed = 1u << 1 };
using TsDisabledKind = unsigned;  // a set of TsDisabledKindFlag

// Text-format flags of WriteTextEx.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_NOPREFIX = 0x800,
    DT_RTLREADING = 0x20000,
};

// Makes an empty 24-bit bitmap (all black) of the given size.
QImage MakeBitmap24(int width, int height);

// Rounds n / d (d > 0) to the nearest integer, halves to even.
inline long long RoundDivEven(long long n, long long d) {
    long long q = n / d;
    long long r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}

// Solid fill of r (exclusive edges) with colour c.
void FillRect24(QImage& bmp, TRect r, TColor c);

// Copies a w x h block from src at (sx, sy) to dst at (dx, dy), clipped to
// both bitmaps. dst and src may not be the same image.
void CopyRect24(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h);

// One segment of a gradient.
struct TsGradientSegmentValues {
    TColor Color1 = 0;
    TColor Color2 = 0;
    std::uint8_t Percent = 0;
    std::int32_t Mode = 0;  // 0 vertical, 1 horizontal (the first segment's decides)
};

// Gradient fill of r with the segments in order.
void PaintGradient(QImage& bmp, TRect r, const std::vector<TsGradientSegmentValues>& segments);

// Weighted copy: each channel of the destination becomes
// round(s + (d - s) * (t0 + t1 + t2) / 768). Rows 0 .. min(src height -
// srcRect.Top - 1, H(srcRect)) and columns 0 .. min(src width - srcRect.Left
// - 1, W(srcRect)), both inclusive.
void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                 QPoint dstPoint, TRect srcRect);

// Mixes colour into r: pixel * p / 100 + colour * (1 - p / 100), rounded.
// Both edges of r are inclusive here.
void TintRect(QImage& bmp, TRect r, int percent, TColor colour);

// Repeats the srcRect block of src over r (anchored at r's top-left), the
// pieces at the right and bottom cut to fit.
void TileBitmap(QImage& canvas, TRect r, const QImage& src, TRect srcRect);

// Repeats a decoded big picture over r whole: tiles at (r.Left + c * w,
// r.Top + f * h) for c = 0 .. W(r) div w, f = 0 .. H(r) div h, cut only by
// the canvas' own edges.
void TileWholePicture(QImage& canvas, TRect r, const QImage& picture);

// Disabled appearance. With dkGrayed every pixel turns grey ((B+G+R) div 3);
// then with dkBlended it is mixed half and half with what lies behind it
// (the parent's background at point plus the parent's offsets when that is
// Ready, else the parent control's colour).
void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, TColor parentColor, QPoint point,
                       const TsParentInfo& parent);

// Dotted focus frame round r (pixels on Right and Bottom included).
void PaintFocusDots(QImage& canvas, TRect r);

// Mix(A, B, v): per channel round(v / 256 * (A - B) + B). Both bitmaps must
// be of one size; a mismatch gives B back unchanged.
QImage Mix(const QImage& a, const QImage& b, std::uint8_t v);

}  // namespace tarnlok
