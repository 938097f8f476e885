// Painting primitives of the skin engine. Every control paints itself into
// its cache bitmap (a QImage of Format_BGR888: rows of B, G, R bytes) with
// these routines, then copies the cache to its window.
//
// Positions and sizes are logical pixels, as the controls' own. For a
// screen with a device pixel ratio above 1 a bitmap is made at a scale s
// (its devicePixelRatio, a whole number): s x s pixels stand for one
// logical pixel. The skin's pictures are then enlarged by s, pixel by
// pixel, gradients are worked out at the bitmap's resolution, and text is
// drawn at it, so that the look stays sharp.
//
// Arithmetic: "round" is to nearest with halves to even, integer division
// truncates toward zero. Every routine clips to each bitmap it touches and
// skips what falls outside instead of writing there.
#pragma once

#include "skin/model/sSkinTables.h"
#include "skin/model/sSkinText.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace tarnlok {

// Colours are 0x00BBGGRR (TsColor). One with the high byte set names a
// system colour by its slot number in the low byte (5 window, 8 window
// text, 15 button face, 16 button shadow, 18 button text, 20 button
// highlight); PlainColor turns it into a plain one, from the application's
// palette when there is one. Plain colours come back unchanged.
TsColor PlainColor(TsColor c);
constexpr int sSlotBtnShadow = 16;
constexpr int sSlotBtnHighlight = 20;

inline TsRect MakeRect(int l, int t, int r, int b) { return TsRect{l, t, r, b}; }
inline TsRect BitmapRect(int w, int h) { return TsRect{0, 0, w, h}; }

// What lies behind a control: the parent's cache bitmap and the offsets
// (logical pixels) that turn a position in the parent's coordinates into
// one in Bmp. A Bmp of another scale than the bitmap being painted is not
// read.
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

// The scale of bitmaps painted for a screen of the given device pixel
// ratio: the whole number at or above it, so that text is never drawn at
// less than the screen's resolution. 1 for ratios up to 1.
int PaintScale(double devicePixelRatio);
// The scale a bitmap was made at.
int ScaleOf(const QImage& bmp);
// The size of a bitmap in logical pixels.
QSize LogicalSize(const QImage& bmp);

// Makes an empty 24-bit bitmap (all black) of the given logical size at
// the given scale.
QImage MakeBitmap24(int width, int height, int scale = 1);
// The scale a widget's bitmaps are painted at, from its screen's device
// pixel ratio (1 without a widget).
int WidgetScale(const QWidget* widget);
// Whether `bmp` is a 24-bit bitmap of the widget's size at its scale.
bool FitsWidget(const QImage& bmp, const QWidget* widget);
// Makes `bmp` fit the widget: an empty bitmap of its size and scale when it
// does not yet (null for a widget of no size, or none), else as it is.
void FitToWidget(QImage& bmp, const QWidget* widget);
// The part r (logical pixels) of a bitmap, at its scale.
QImage CopyPart(const QImage& bmp, const QRect& r);
// Draws a bitmap, or its part `source` (logical pixels), with its top-left
// at `at`. On a device whose ratio is not the bitmap's scale the picture is
// resampled smoothly.
void DrawBitmap(QPainter& painter, QPoint at, const QImage& bmp);
void DrawBitmap(QPainter& painter, QPoint at, const QImage& bmp, const QRect& source);
// A skin picture (master bitmap, mask or pattern picture, made at scale 1)
// enlarged to a scale, each pixel becoming a square; kept for later draws.
// At scale 1, the picture itself.
const QImage& SkinPicture(const QImage& picture, int scale);
// The same as a 24-bit picture made anew, for a picture that is used once.
QImage Enlarged(const QImage& picture, int scale);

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
void FillRect24(QImage& bmp, TsRect r, TsColor c);

// Copies a w x h block from src at (sx, sy) to dst at (dx, dy), clipped to
// both bitmaps, which must have one scale. dst and src may not be the same
// image.
void CopyRect24(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h);

// Gradient fill of r with the segments in order.
void PaintGradient(QImage& bmp, TsRect r, const TsGradArray& segments);

// Weighted copy (both bitmaps at one scale): each channel of the
// destination becomes round(s + (d - s) * (t0 + t1 + t2) / 768). Rows 0 .. min(src height -
// srcRect.Top - 1, H(srcRect)) and columns 0 .. min(src width - srcRect.Left
// - 1, W(srcRect)), both inclusive.
void BlendBitmap(QImage& dst, const QImage& src, std::uint8_t t0, std::uint8_t t1, std::uint8_t t2,
                 QPoint dstPoint, TsRect srcRect);

// Mixes colour into r: pixel * p / 100 + colour * (1 - p / 100), rounded.
// Both edges of r are inclusive here.
void TintRect(QImage& bmp, TsRect r, int percent, TsColor colour);

// Repeats the srcRect block of a skin picture over r (anchored at r's
// top-left), the pieces at the right and bottom cut to fit.
void TileBitmap(QImage& canvas, TsRect r, const QImage& picture, TsRect srcRect);

// Repeats a decoded big picture over r whole: tiles at (r.Left + c * w,
// r.Top + f * h) for c = 0 .. W(r) div w, f = 0 .. H(r) div h, cut only by
// the canvas' own edges.
void TileWholePicture(QImage& canvas, TsRect r, const QImage& picture);

// Disabled appearance. With dkGrayed every pixel turns grey ((B+G+R) div 3);
// then with dkBlended it is mixed half and half with what lies behind it
// (the parent's background at point plus the parent's offsets when that is
// Ready, else the parent control's colour).
void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, TsColor parentColor, QPoint point,
                       const TsParentInfo& parent);
// The same with the parent control's background colour taken from its palette.
void ApplyDisabledLook(QImage& bmp, TsDisabledKind kind, const QWidget* parentControl, QPoint point,
                       const TsParentInfo& parent);

// Dotted focus frame round r (pixels on Right and Bottom included).
void PaintFocusDots(QImage& canvas, TsRect r);

// The smallest rectangle, in window pixels, that holds every pixel of
// `image` that is not wholly transparent; empty when there is none.
TsRect InkBounds(const QImage& image);

// The focus frame for PaintFocusDots round `r`, moved out where needed so
// that a pixel of free space stays between every dot and `ink` (what the
// control drew inside it).
TsRect FocusFrameClearOf(TsRect r, TsRect ink);

// Mix(A, B, v): per channel round(v / 256 * (A - B) + B). Both bitmaps must
// be of one size; a mismatch gives B back unchanged.
QImage Mix(const QImage& a, const QImage& b, std::uint8_t v);

// --- Painting from the loaded skin -------------------------------------

// The process-wide override colour: while set, the plain colour layer of
// the background fill uses it instead of the section's colour (a radio
// button sets it to its parent control's colour while it paints itself).
// sTransparentColor means unset.
TsColor OverrideColor();
void SetOverrideColor(TsColor c);
// Sets the override colour for the lifetime of the object, then unsets it.
class TsOverrideColorScope {
public:
    explicit TsOverrideColorScope(TsColor c) { SetOverrideColor(c); }
    ~TsOverrideColorScope() { SetOverrideColor(sTransparentColor); }
    TsOverrideColorScope(const TsOverrideColorScope&) = delete;
    TsOverrideColorScope& operator=(const TsOverrideColorScope&) = delete;
};

// Background layers (pattern, gradient, colour) of a section into r of the
// target, blended with the parent's background by the section's
// transparency. p is the element's position in the parent. Does nothing
// for an invalid skin index.
void PaintSection(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
                  QPoint p, TsRect r, int state);

// PaintSection, then the section's BORDERSMASK over r. Does nothing unless
// the target exists, the skin index is valid and r lies inside the target.
void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, TsRect r, int state, bool fillCentre);
// The same over the whole target.
void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target,
               QPoint p, int state, bool fillCentre);

// The sizes of the two corners along one side of an element of the given
// extent, for a mask cell of size `cell` and the mask's BorderWidth.
struct TsCornerSizes {
    int First = 0;   // left or top
    int Second = 0;  // right or bottom
};
TsCornerSizes BorderCornerSizes(int extent, int cell, int borderWidth);

// Nine-piece border from a mask over r: corners, repeated edges and, with
// fillCentre, the centre. Magenta source pixels are transparent; in the
// corners they show the parent's background when the parent is Ready.
void PaintBorders(QImage& target, TsRect r, bool fillCentre, int state, const TsMaskInfo& mask,
                  TsParentInfo parent);

// PaintBorders over the whole target (no parent). Every horizontal run of
// transparent pixels laid in a corner is also cut out of `region`, which the
// caller starts as the control's full rectangle and then uses as the
// window's shape.
void PaintBordersWithRegion(QImage& target, QRegion& region, bool fillCentre, int state,
                            const TsMaskInfo& mask);

// One state image of a mask with its top-left at `point`. mode 1 draws it
// normally, any other mode fainter.
void DrawSkinGlyph(QImage& target, QPoint point, int state, const TsMaskInfo& mask, int mode);

// Repeats a picture over r: a bitmap in pieces cut to fit; with a null
// picture the mask's rectangle of the master bitmap.
void TileImage(QImage& canvas, TsRect r, const QImage* picture, const TsMaskInfo& mask);
// A big pattern: its JPEG is decoded now and drawn whole, as TileWholePicture.
void TileImage(QImage& canvas, TsRect r, const TsBigPatternInfo& pattern);

// Skinned text: the section's font colour (hot or normal) with its contour
// colours, or the disabled look, or the painter's own pen without a skin.
// Without DT_WORDBREAK, r is first fitted round the single-line text and
// comes back grown by one pixel on every side.
void WriteTextEx(QPainter& canvas, const QString& text, bool enabled, bool hot, int skinIndex,
                 unsigned flags, TsRect& r);

}  // namespace tarnlok
