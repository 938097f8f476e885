// The skins stored inside the program: design data as it is read from a
// window description, before it is loaded into the run-time tables.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok {

// A skin colour in the form 0x00BBGGRR; -1 stands for "none" where that is
// allowed.
using TsColor = std::int32_t;

// Magenta, the transparent colour of every skin image.
constexpr TsColor sTransparentColor = 0xFF00FF;

enum TsControlBevel : std::uint8_t {
    cbNone = 0,
    cbRaisedSoft = 1,
    cbLoweredSoft = 2,
    cbRaisedHard = 3,
    cbLoweredHard = 4,
};

// One section of a stored skin, its properties in published order. What
// each property means, where it goes when the skin is loaded and its
// default (set by the constructor) are described once, in the table of
// skin/model/sSectionProperties.h.
struct TsSkinGeneral {
    TsSkinGeneral();
    std::string SectionName;
    std::string ParentClass;
    TsColor Color;
    TsControlBevel Bevel;
    std::int32_t ShadowBlur;
    TsColor ShadowColor;
    bool ShadowDontUse;
    bool ShadowEnabled;
    bool ReservedBoolean;
    std::int32_t ShadowOffset;
    std::int32_t ShadowTransparency;
    std::string FontColor;
    std::string HotFontColor;
    std::int32_t Transparency;
    std::int32_t GradientPercent;
    std::string GradientData;
    std::int32_t ImagePercent;
    bool ShowFocus;
    bool FadingEnabled;
    std::int32_t FadingIntervalIn;
    std::int32_t FadingIntervalOut;
    std::int32_t FadingIterations;
    TsColor HotColor;
    std::int32_t HotTransparency;
    TsControlBevel HotBevel;
    std::int32_t HotGradientPercent;
    std::string HotGradientData;
    std::int32_t HotImagePercent;
    TsColor BorderColor1;
    TsColor BorderColor2;
};

// A mask (a rectangle of the master bitmap) or an item with a picture of its own.
struct TsSkinImage {
    std::string SectionName;
    QByteArray Image;  // a complete BMP file; empty for masks
    std::string Name;  // the picture's file name
    std::string PropertyName;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;  // exclusive
    std::int32_t Bottom = 0; // exclusive
    std::int16_t ImageCount = 1;
    std::int16_t MaskType = 0;
    std::int16_t BorderWidth = 0;
};

// A JPEG picture tiled as a section background.
struct TsSkinPattern {
    std::string SectionName;
    QByteArray Image;  // a complete JPEG file
    std::string Name;
    std::string PropertyName;  // "PATTERN" or "HOTPATTERN"
};

struct TsStoredSkin {
    std::string Name;  // matched exactly against the manager's SkinName
    std::vector<TsSkinGeneral> GeneralData;
    std::vector<TsSkinImage> Images;
    std::vector<TsSkinPattern> Patterns;
    QByteArray MasterBitmap;  // a complete BMP file, or empty
};

using TsStoredSkins = std::vector<TsStoredSkin>;

// The first stored skin whose name equals `name` exactly, or null.
const TsStoredSkin* FindStoredSkin(const TsStoredSkins& skins, const std::string& name);

}  // namespace tarnlok
