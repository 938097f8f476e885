// The process-wide skin tables that every painter reads, the skin data
// holder, and the look-ups by name. The loader (skin/load) fills them, the
// manager (skin/sSkinManager.h) decides when.
#pragma once

#include "skin/model/sSkinTypes.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnlok {

class TsSkinManager;
class TsIniFile;

// The process-wide tables, rebuilt on every skin change.
std::vector<TsSectionInfo>& SectionTable();
std::vector<TsMaskInfo>& MaskTable();
std::vector<TsBigPatternInfo>& BigPatternTable();
// The active skin's master bitmap (Format_BGR888; magenta is transparent),
// or a null image when there is none.
QImage& ActiveMasterBitmap();

// Skin and mask indexes that the painters use often, refreshed after every
// skin change; -1 where the skin has none.
struct TsScrollPartIndexes {
    int SkinIndex = -1;
    int BorderMask = -1;
    int GlyphMask = -1;
    int Pattern = -1;
    int HotPattern = -1;
};

struct TsCachedIndexes {
    int GlobalInfo = -1;
    int BoxChecked = -1, BoxUnchecked = -1, BoxGrayed = -1;
    int RadioChecked = -1, RadioUnchecked = -1, RadioGrayed = -1;
    int SmallChecked = -1, SmallUnchecked = -1, SmallGrayed = -1;
    int TabTop = -1, TabBottom = -1, TabLeft = -1, TabRight = -1;
    int TabTopMask = -1, TabBottomMask = -1, TabLeftMask = -1, TabRightMask = -1;
    TsScrollPartIndexes ScrollBtnTop, ScrollBtnBottom, ScrollBtnLeft, ScrollBtnRight;
    TsScrollPartIndexes ScrollSliderV, ScrollSliderH;
    TsScrollPartIndexes ScrollBar1H, ScrollBar1V, ScrollBar2H, ScrollBar2V;  // no GlyphMask
};

// The skin data holder: one per process.
struct TsSkinData {
    TsSkinManager* ActiveManager = nullptr;  // the first manager created
    // The active manager's cached indexes, or null without one.
    const TsCachedIndexes* CachedIndexes = nullptr;
    std::shared_ptr<TsIniFile> SkinFile;  // option file of an external skin, or null
    std::string SkinPath;                 // the external skin's folder, with a trailing '/'
    std::string SkinDirectory;            // the manager's skin directory made absolute, trailing '/'
    double Version = 0;
    std::string Author;
    std::string Description;
    bool Ready = true;            // false while a skin is being changed or removed
    bool SkinChanging = false;    // set during the broadcast of a new skin
    bool SuppressApply = false;   // a skin change loads the tables but tells nobody
    TsSkinLoadReport LoadReport;  // the pictures of the last load
    // Shows an error to the user (an OK box). The window layer installs it;
    // without it the text goes to the log.
    std::function<void(const std::string&)> ShowError;
};

TsSkinData& GlobalSkinData();
// Puts the skin data holder and the tables back as they are at start-up.
void ResetSkinData();

bool IsValidSkinIndex(int skinIndex);
bool IsValidMaskIndex(int maskIndex);

// Position of the first section named `name` (ignoring case), or -1.
int GetSkinIndex(const std::string& name);
// Position in MaskTable() of the entry for the section and property (the
// property compared exactly, the section upper-cased), falling back on the
// section's ParentClass; -1 when there is none.
int GetMaskIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName);
// The same search over BigPatternTable(); -1 while the skin is not ready.
int GetBigPatternIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName);

// The masks and patterns that the painters need for a section, found with
// its parent sections once per skin change. The big patterns are -1 while
// the skin is not ready.
struct TsSectionLinks {
    int BorderMask = -1;
    int Pattern = -1;
    int HotPattern = -1;
    int BigPattern = -1;
    int HotBigPattern = -1;
};
// The links of the section at skinIndex (all -1 for an invalid index).
// `sectionName` is the caller's name for that section; one that is not the
// section's own (ignoring case) is looked up afresh.
TsSectionLinks SectionLinks(int skinIndex, const std::string& sectionName);

// The look-ups above index the tables in hash tables, with the chains of
// parent sections followed once, on their first use after a change. The
// loading steps and ClearSkinTables say when the tables changed; code that
// changes a table by hand without changing its size calls this.
void InvalidateSkinIndex();

// Parent links (-1 for none) with every loop cut once: following the links
// from each position in turn, the link that would close a loop is removed.
std::vector<int> CutParentLoops(std::vector<int> parents);

// Frees every table and the master bitmap.
void ClearSkinTables();

}  // namespace tarnlok
