// Loading a skin into the tables: the three steps that read the stored skin
// or the option file of a skin folder, and the limits they keep to.
#pragma once

#include "skin/model/sSkinTables.h"
#include "skin/model/sStoredSkin.h"

#include <cstddef>

namespace tarnlok {

class TsIniFile;

// A skin's pictures may have this many pixels together (each picture counted
// once however many keys name it), and an option file this many keys that
// name a picture or a mask; what lies beyond is left out.
constexpr long long sSkinPixelBudget = 8LL * 1024 * 1024;
constexpr int sMaxPictureKeys = 4096;
// The gradients of an option file's sections may take this many bytes
// together (texts and segments; a section inherits its parent's gradient
// as a copy); a gradient beyond is left out.
constexpr std::size_t sSkinGradientBytes = 16 * 1024 * 1024;

// The three loading steps, run in this order. Each reads the option file of
// GlobalSkinData() when one is open, else `stored` (which may be null), and
// then appends the common sections (may be null). Each first empties its
// own table(s).
void LoadSkinMasks(const TsStoredSkin* stored, const TsIniFile* common = nullptr);
void LoadSkinPatterns(const TsStoredSkin* stored, const TsIniFile* common = nullptr);
void LoadSkinSections(const TsStoredSkin* stored, const TsIniFile* common = nullptr);

}  // namespace tarnlok
