// The loaded skin's data types: what the tables hold for a section, a mask
// and a big pattern, and what loading a skin's pictures found.
#pragma once

#include "skin/model/sStoredSkin.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok {

// Left, Top, Right, Bottom; right and bottom exclusive.
struct TsRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TsRect&, const TsRect&) = default;
};

struct TsGradientSegment {
    TsColor Color1 = 0;
    TsColor Color2 = 0;
    std::uint8_t Percent = 0;   // share of the height (or width); may exceed 100
    std::int32_t Mode = 0;      // 0 vertical, 1 horizontal; the first segment's decides
    std::int32_t Reserved = 0;  // stays 0
    friend bool operator==(const TsGradientSegment&, const TsGradientSegment&) = default;
};

using TsGradArray = std::vector<TsGradientSegment>;

// Text colour and the contour colours of its four sides; -1 = no contour.
struct TsFontColors {
    TsColor Color = 0;
    TsColor Left = 0;
    TsColor Top = 0;
    TsColor Right = 0;
    TsColor Bottom = 0;
    friend bool operator==(const TsFontColors&, const TsFontColors&) = default;
};

// One loaded section. Its position in SectionTable() is its skin index.
struct TsSectionInfo {
    std::string ParentClass;
    std::string ClassName;  // the section name as stored
    TsColor Color = 0;
    TsControlBevel Bevel = cbNone;
    TsFontColors FontColor;
    TsFontColors HotFontColor;
    bool ReservedBoolean = false;
    std::int32_t ShadowBlur = 0;
    TsColor ShadowColor = 0;
    bool ShadowEnabled = false;
    std::int32_t ShadowOffset = 0;
    std::int32_t ShadowTransparency = 0;
    std::int32_t Transparency = 0;
    std::int32_t GradientPercent = 0;
    std::string GradientData;
    TsGradArray GradientArray;
    std::int32_t ImagePercent = 0;
    bool ShowFocus = false;
    bool FadingEnabled = false;
    std::int32_t FadingIntervalIn = 0;
    std::int32_t FadingIntervalOut = 0;
    std::int32_t FadingIterations = 0;
    TsColor HotColor = 0;
    std::int32_t HotTransparency = 0;
    TsControlBevel HotBevel = cbNone;
    std::int32_t HotGradientPercent = 0;
    std::string HotGradientData;
    TsGradArray HotGradientArray;
    std::int32_t HotImagePercent = 0;
    TsColor BorderColor1 = 0;
    TsColor BorderColor2 = 0;
    friend bool operator==(const TsSectionInfo&, const TsSectionInfo&) = default;
};

// A mask inside ActiveMasterBitmap() (Bmp null, R set), or an entry with a
// bitmap of its own (Bmp set, R empty). Bitmaps are QImage::Format_BGR888.
struct TsMaskInfo {
    QImage Bmp;
    std::string SectionName;   // upper case
    std::string PropertyName;  // upper case
    TsRect R;
    std::int16_t ImageCount = 0;
    std::int16_t MaskType = 0;
    std::int16_t BorderWidth = 0;
};

// A pattern of 90,000 pixels or more: kept compressed, decoded when drawn
// (DecodeJpeg in skin/model/sPictures.h).
struct TsBigPatternInfo {
    QByteArray Image;          // a complete JPEG file
    std::string PropertyName;  // upper case
    std::string SectionName;   // upper case
};

// Patterns with at least this many pixels stay compressed.
constexpr long long sBigPatternPixels = 90000;

// Why a picture of a skin could not be used.
enum class TsPictureProblem {
    None,
    Missing,        // no such file in the skin's folder
    Outside,        // the name leads outside the skin's folder
    Damaged,        // not a picture, or not a whole one
    TooLarge,       // the file or the picture is larger than the limits allow
    OverBudget,     // the skin's pictures together would exceed the pixel budget
    TooManyKeys,    // the skin names more pictures than it may
    OutsideMaster,  // a mask whose rectangle lies outside the master bitmap
};

// What loading the pictures of a skin found. Reset by LoadSkinMasks, added
// to by LoadSkinPatterns.
struct TsLeftOutPicture {
    std::string Name;  // as the skin names it (a mask: "SECTION.KEY")
    TsPictureProblem Problem = TsPictureProblem::None;
    friend bool operator==(const TsLeftOutPicture&, const TsLeftOutPicture&) = default;
};

struct TsSkinLoadReport {
    std::vector<TsLeftOutPicture> LeftOut;  // each picture once, in the order met
    int PictureKeys = 0;                    // keys that name a picture or a mask, so far
    long long Pixels = 0;                   // pixels of the pictures taken, each picture once
    int Decodes = 0;                        // pictures decoded
};

}  // namespace tarnlok
