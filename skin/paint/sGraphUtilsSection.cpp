// Painting from the loaded skin: a section's background (pattern,
// gradient and colour layers), its borders from a mask, glyphs and tiled
// pictures.
#include "skin/model/sPictures.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/paint/sPixels.h"

#include <algorithm>
#include <utility>

namespace tarnlok {

using namespace paint_detail;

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
    if (state == 0) return {s.Color, s.GradientPercent, &s.GradientArray, &s.GradientData, s.ImagePercent, false};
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
                if (v.GradientText->empty()) FillRect24(tmp, BitmapRect(w, h), v.Color);
                else PaintGradient(tmp, BitmapRect(w, h), *v.Gradient);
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
    if (sum >= 1 && sum <= 99) TintRect(target, r, sum, v.Color);
    else if (sum != 100) FillRect24(target, r, gOverrideColor != sTransparentColor ? gOverrideColor : v.Color);
}

inline bool IsMagenta(const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }

// How a mask's pictures are laid out, wherever they live.
struct MaskLayout {
    const QImage* Source = nullptr;
    TsRect Frame;          // the images (and masks below them) in Source
    int States = 0;        // images side by side
    bool Blended = false;  // a blending mask lies MaskOffset rows below each image row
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
    const bool showParent =
        pc.Corner && parent && parent->Ready && parent->Bmp && Usable(*parent->Bmp) && ScaleOf(*parent->Bmp) == k;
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
    pieces.push_back({0, 0, r.Left, r.Top, LW, TH, true});                                  // top-left
    alongY(0, r.Left, LW);                                                                  // left
    alongX(0, r.Top, TH);                                                                   // top
    pieces.push_back({0, imgH - BH, r.Left, r.Bottom - BH, LW, BH, true});                  // bottom-left
    alongX(imgH - BH, r.Bottom - BH, BH);                                                   // bottom
    pieces.push_back({3 * cw - RW, imgH - BH, r.Right - RW, r.Bottom - BH, RW, BH, true});  // bottom-right
    pieces.push_back({3 * cw - RW, 0, r.Right - RW, r.Top, RW, TH, true});                  // top-right
    alongY(3 * cw - RW, r.Right - RW, RW);                                                  // right
    if (fillCentre && (l.Blended || mask.BorderWidth == 0)) {
        for (int y = r.Top + ch; y < r.Bottom - ch; y += ch)
            for (int x = r.Left + cw; x < r.Right - cw; x += cw)
                pieces.push_back(
                    {cw, ch, x, y, std::min(cw, r.Right - cw - x), std::min(ch, r.Bottom - ch - y), false});
    }
    for (const Piece& pc : pieces) LayPiece(target, l, l.Frame.Left + q, l.Frame.Top, pc, parent, region);
}

}  // namespace

TsColor OverrideColor() { return gOverrideColor; }
void SetOverrideColor(TsColor c) { gOverrideColor = c; }

void PaintSection(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target, QPoint p,
                  TsRect r, int state) {
    if (!IsValidSkinIndex(skinIndex) || !Usable(target)) return;
    const TsSectionInfo& section = SectionTable()[skinIndex];
    const Layers layers = LayersOf(section, state);
    const int transparency = state == 0 ? section.Transparency : section.HotTransparency;
    const bool ready = parent.Ready && parent.Bmp && Usable(*parent.Bmp) && ScaleOf(*parent.Bmp) == ScaleOf(target);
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

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target, QPoint p, TsRect r,
               int state, bool fillCentre) {
    if (!Usable(target) || !IsValidSkinIndex(skinIndex)) return;
    const QSize size = LogicalSize(target);
    if (r.Left < 0 || r.Top < 0 || r.Right > size.width() || r.Bottom > size.height()) return;
    PaintSection(skinIndex, sectionName, parent, target, p, r, state);
    const int mi = SectionLinks(skinIndex, sectionName).BorderMask;
    parent.X += p.x();
    parent.Y += p.y();
    if (mi >= 0) PaintBorders(target, r, fillCentre, state, MaskTable()[mi], parent);
}

void PaintItem(int skinIndex, const std::string& sectionName, TsParentInfo parent, QImage& target, QPoint p, int state,
               bool fillCentre) {
    const QSize size = LogicalSize(target);
    PaintItem(skinIndex, sectionName, parent, target, p, BitmapRect(size.width(), size.height()), state, fillCentre);
}

TsCornerSizes BorderCornerSizes(int extent, int cell, int borderWidth) {
    const bool small = extent < 2 * cell;
    int first = small ? extent / 2 : cell;
    if (borderWidth != 0) first = std::min(first, static_cast<int>(borderWidth));
    return {first, first + ((small && extent % 2 != 0) ? 1 : 0)};
}

void PaintBorders(QImage& target, TsRect r, bool fillCentre, int state, const TsMaskInfo& mask, TsParentInfo parent) {
    LayBorders(target, r, fillCentre, state, mask, &parent, nullptr);
}

void PaintBordersWithRegion(QImage& target, QRegion& region, bool fillCentre, int state, const TsMaskInfo& mask) {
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
    else TileBitmap(canvas, r, ActiveMasterBitmap(), mask.R);
}

void TileImage(QImage& canvas, TsRect r, const TsBigPatternInfo& pattern) {
    // Big patterns stay compressed in the table and are decoded for each draw.
    TileWholePicture(canvas, r, DecodeJpeg(pattern.Image));
}

}  // namespace tarnlok
