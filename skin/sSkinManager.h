// The loaded skin: the process-wide tables that every painter reads, the
// skin data holder, the look-ups by name, and the skin manager that fills
// them.
#pragma once

#include "skin/sStoredSkin.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnlok {

class TsSkinManager;
class TsIniFile;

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
    std::uint8_t Percent = 0;  // share of the height (or width); may exceed 100
    std::int32_t Mode = 0;     // 0 vertical, 1 horizontal; the first segment's decides
    std::int32_t Reserved = 0; // stays 0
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
// (DecodeJpeg in skin/sPictures.h).
struct TsBigPatternInfo {
    QByteArray Image;          // a complete JPEG file
    std::string PropertyName;  // upper case
    std::string SectionName;   // upper case
};

// Patterns with at least this many pixels stay compressed.
constexpr long long sBigPatternPixels = 90000;

// The process-wide tables, rebuilt on every skin change.
std::vector<TsSectionInfo>& SectionTable();
std::vector<TsMaskInfo>& MaskTable();
std::vector<TsBigPatternInfo>& BigPatternTable();
// The active skin's master bitmap (Format_BGR888; magenta is transparent),
// or a null image when there is none.
QImage& ActiveMasterBitmap();

// The skin data holder: one per process.
struct TsSkinData {
    TsSkinManager* ActiveManager = nullptr;  // the first manager created
    std::shared_ptr<TsIniFile> SkinFile;     // option file of an external skin, or null
    std::string SkinPath;                    // the external skin's folder, with a trailing '/'
    std::string SkinDirectory;               // the manager's skin directory made absolute, trailing '/'
    double Version = 0;
    std::string Author;
    std::string Description;
    bool Ready = true;          // false while a skin is being changed or removed
    bool SkinChanging = false;  // set during the broadcast of a new skin
    // Shows an error to the user (an OK box). The window layer installs it;
    // without it the text goes to the log.
    std::function<void(const std::string&)> ShowError;
};

TsSkinData& GlobalSkinData();

bool IsValidSkinIndex(int skinIndex);
bool IsValidMaskIndex(int maskIndex);

// Position of the first section named `name` (ignoring case), or -1.
int GetSkinIndex(const std::string& name);
// Position in MaskTable() of the entry for the section and property (the
// property compared exactly, the section upper-cased), falling back on the
// section's ParentClass; -1 when there is none.
int GetMaskIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName);
// The same search over BigPatternTable(); -1 while the skin is not ready.
int GetBigPatternIndex(int skinIndex, const std::string& sectionName,
                       const std::string& propertyName);

// "c1;c2;percent;mode;x;..." -> one segment per five words.
TsGradArray ParseGradientData(const std::string& text);
// "text left top right bottom"; anything but five words gives black, no contours.
TsFontColors ParseFontColors(const std::string& text);

// The three loading steps, run in this order. Each reads the option file of
// GlobalSkinData() when one is open, else `stored` (which may be null), and
// then appends the common sections (may be null). Each first empties its
// own table(s).
void LoadSkinMasks(const TsStoredSkin* stored, const TsIniFile* common = nullptr);
void LoadSkinPatterns(const TsStoredSkin* stored, const TsIniFile* common = nullptr);
void LoadSkinSections(const TsStoredSkin* stored, const TsIniFile* common = nullptr);

// Frees every table and the master bitmap.
void ClearSkinTables();

// Case helpers for section and property names (ASCII).
std::string UpperCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);

}  // namespace tarnlok
