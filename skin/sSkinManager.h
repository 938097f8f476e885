// The loaded skin: the process-wide tables that every painter reads, the
// skin data holder, the look-ups by name, and the skin manager that fills
// them.
#pragma once

#include "platform/qt/component.h"
#include "skin/load/sSkinFolder.h"
#include "skin/model/sStoredSkin.h"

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

// The process-wide tables, rebuilt on every skin change.
std::vector<TsSectionInfo>& SectionTable();
std::vector<TsMaskInfo>& MaskTable();
std::vector<TsBigPatternInfo>& BigPatternTable();
// The active skin's master bitmap (Format_BGR888; magenta is transparent),
// or a null image when there is none.
QImage& ActiveMasterBitmap();

// What loading the pictures of a skin found. Reset by LoadSkinMasks, added
// to by LoadSkinPatterns.
struct TsLeftOutPicture {
    std::string Name;  // as the skin names it (a mask: "SECTION.KEY")
    TsPictureProblem Problem = TsPictureProblem::None;
    friend bool operator==(const TsLeftOutPicture&, const TsLeftOutPicture&) = default;
};

struct TsSkinLoadReport {
    std::vector<TsLeftOutPicture> LeftOut;  // each picture once, in the order met
    int PictureKeys = 0;      // keys that name a picture or a mask, so far
    long long Pixels = 0;     // pixels of the pictures taken, each picture once
    int Decodes = 0;          // pictures decoded
};

// A skin's pictures may have this many pixels together (each picture counted
// once however many keys name it), and an option file this many keys that
// name a picture or a mask; what lies beyond is left out.
constexpr long long sSkinPixelBudget = 8LL * 1024 * 1024;
constexpr int sMaxPictureKeys = 4096;
// The gradients of an option file's sections may take this many bytes
// together (texts and segments; a section inherits its parent's gradient
// as a copy); a gradient beyond is left out.
constexpr std::size_t sSkinGradientBytes = 16 * 1024 * 1024;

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
    bool SuppressApply = false; // a skin change loads the tables but tells nobody
    TsSkinLoadReport LoadReport;  // the pictures of the last load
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
// A name or value without the spaces, tabs and line ends round it.
std::string Trim(const std::string& s);

}  // namespace tarnlok

// ---- the skin manager ----

namespace tarnlok {

struct TMessage;

// A non-visual object that takes the skin messages itself (a form's frame
// skinner) instead of receiving them as events.
class TsSkinMessageHandler {
public:
    virtual ~TsSkinMessageHandler() = default;
    virtual void HandleSkinMessage(TMessage& message) = 0;
};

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

// Pop-up menus painted by the skin; the program's windows have no menus,
// so this only keeps the switch.
struct TsSkinableMenus {
    bool Enabled = true;
};

class TsSkinManager : public TComponent {
public:
    explicit TsSkinManager(TComponent* owner = nullptr);
    ~TsSkinManager() override;

    std::string ClassName() const override { return "TsSkinManager"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void Loaded() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    const std::vector<std::string>& CommonSections() const { return commonSections_; }
    void SetCommonSections(const std::vector<std::string>& lines);
    const TsStoredSkins& InternalSkins() const { return internalSkins_; }
    void SetInternalSkins(TsStoredSkins skins) { internalSkins_ = std::move(skins); }
    const std::string& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const std::string& directory);
    const std::string& SkinName() const { return skinName_; }
    void SetSkinName(const std::string& name);
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool value);
    TNotifyEvent OnAfterChange;
    TNotifyEvent OnBeforeChange;

    // True for the first manager created; the others are inert.
    bool IsActiveManager() const;
    // The skin change: find the skin, load it into the tables and tell
    // every form and control.
    void UpdateSkin();
    // Empties the tables after telling every control.
    void RemoveSkin();
    // Names of the stored skins and of the skin directory's folders, sorted;
    // `initial` gets the first stored skin's name, else the first folder's.
    std::vector<std::string> SkinList(std::string* initial = nullptr) const;

    const TsCachedIndexes& Indexes() const { return indexes_; }
    const TsSkinableMenus& SkinableMenus() const { return menus_; }

    // Sends a message to every form, its components and their children;
    // an exception raised by a receiver is swallowed.
    static void Broadcast(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

private:
    void LoadAndApply();
    void RefreshIndexes();

    bool active_ = true;
    std::vector<std::string> commonSections_;
    std::shared_ptr<TsIniFile> commonIni_;
    TsStoredSkins internalSkins_;
    std::string skinDirectory_;
    std::string skinName_;
    bool skinnedPopups_ = true;
    TsCachedIndexes indexes_;
    TsSkinableMenus menus_;
    std::string refusal_;  // why the skin folder was not used, told after loading
};

// The message that names the pictures a load left out and why (empty when
// none were); `folder` is the skin's folder, empty for a stored skin.
std::string LeftOutPicturesText(const std::string& skinName, const std::string& folder,
                                const TsSkinLoadReport& report);

}  // namespace tarnlok
