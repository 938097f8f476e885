/*
 * Implements the skin manager component: it reads its properties and stored skins from form data,
 * chooses between a skin folder on disk and the stored skins, fills the skin tables and tells the
 * widgets. Only the first manager created is recorded as active in GlobalSkinData; others keep
 * their settings but never load or broadcast. SetActive, SetSkinName and SetCommonSections lead to
 * UpdateSkin, which picks the source; LoadAndApply then loads masks, patterns and sections in that
 * order, broadcasts SM_SETNEWSKIN, rebuilds the cached indexes and broadcasts SM_REFRESH. While
 * the component is being read, loading waits for Loaded.
 */
#include "skin/sSkinManager.h"

#include "platform/qt/formfile.h"
#include "skin/link/sCommonData.h"
#include "skin/model/sSectionProperties.h"
#include "skin/model/sSkinText.h"
#include "skin/load/sSkinFolder.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_set>
#include <variant>

namespace tarnlok {

namespace {

const char* const kDefaultSkinDirectory = "c:\\Skins";

// Throws EFormError naming the form line, the item and the unknown property; reading of the whole
// value stops there.
[[noreturn]] void BadItem(const FormProperty& p, const char* item) {
    throw EFormError("line " + std::to_string(p.line) + ": " + item + " has no property " + p.name);
}

QByteArray Bytes(const FormValue& v) {
    const auto& b = v.AsBinary();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A bevel comes as its number 0 to 4 or as its identifier: 3 and cbRaisedHard give the same value.
// Anything else throws.
TsControlBevel Bevel(const FormValue& v) {
    if (v.kind == FormValue::Kind::Integer) {
        const long long n = v.AsInteger();
        if (n >= 0 && n <= 4) return static_cast<TsControlBevel>(n);
    } else {
        static const char* const names[] = {"cbNone", "cbRaisedSoft", "cbLoweredSoft", "cbRaisedHard",
                                            "cbLoweredHard"};
        for (int i = 0; i < 5; ++i) {
            if (v.AsIdentifier() == names[i]) return static_cast<TsControlBevel>(i);
        }
    }
    throw EFormError("line " + std::to_string(v.line) + ": not a bevel");
}

std::int32_t Int(const FormValue& v) { return static_cast<std::int32_t>(v.AsInteger()); }
std::int16_t Int16(const FormValue& v) { return static_cast<std::int16_t>(v.AsInteger()); }

// A section of a stored skin; its properties and their kinds come from the
// one table of section properties.
TsSkinGeneral ReadGeneral(const FormValue& value) {
    TsSkinGeneral g;
    for (const FormProperty& p : value.AsRecord()) {
        // The field a property fills and how its value is read come from its entry in the section
        // property table; an unknown name throws.
        const TsSectionProperty* property = FindSectionProperty(p.name);
        if (!property) BadItem(p, "TsSkinGeneral");
        const FormValue& v = p.value;
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                // Each kind holds a pointer to a member of TsSkinGeneral, applied to g, and reads
                // the value in the form that kind needs.
                if constexpr (std::is_same_v<K, TsIntegerProperty>) g.*k.Stored = Int(v);
                else if constexpr (std::is_same_v<K, TsBooleanProperty>) g.*k.Stored = v.AsBoolean();
                else if constexpr (std::is_same_v<K, TsBevelProperty>) g.*k.Stored = Bevel(v);
                else g.*k.Stored = v.AsString();  // texts and font colours
            },
            property->Kind);
    }
    return g;
}

TsSkinImage ReadImage(const FormValue& value) {
    TsSkinImage im;
    for (const FormProperty& p : value.AsRecord()) {
        const FormValue& v = p.value;
        const std::string& n = p.name;
        // Property names are matched exactly, case included; an unknown one throws.
        if (n == "SectionName") im.SectionName = v.AsString();
        else if (n == "Image") im.Image = Bytes(v);
        else if (n == "Name") im.Name = v.AsString();
        else if (n == "PropertyName") im.PropertyName = v.AsString();
        else if (n == "Left") im.Left = Int(v);
        else if (n == "Top") im.Top = Int(v);
        else if (n == "Right") im.Right = Int(v);
        else if (n == "Bottom") im.Bottom = Int(v);
        else if (n == "ImageCount") im.ImageCount = Int16(v);
        else if (n == "MaskType") im.MaskType = Int16(v);
        else if (n == "BorderWidth") im.BorderWidth = Int16(v);
        else BadItem(p, "TsSkinImage");
    }
    return im;
}

TsSkinPattern ReadPattern(const FormValue& value) {
    TsSkinPattern pt;
    for (const FormProperty& p : value.AsRecord()) {
        const FormValue& v = p.value;
        const std::string& n = p.name;
        if (n == "SectionName") pt.SectionName = v.AsString();
        else if (n == "Image") pt.Image = Bytes(v);
        else if (n == "Name") pt.Name = v.AsString();
        else if (n == "PropertyName") pt.PropertyName = v.AsString();
        else BadItem(p, "TsSkinPattern");
    }
    return pt;
}

TsStoredSkin ReadStoredSkin(const FormValue& value) {
    TsStoredSkin skin;
    for (const FormProperty& p : value.AsRecord()) {
        if (p.name == "Name") {
            skin.Name = p.value.AsString();
        } else if (p.name == "GeneralData") {
            // Items keep the order of the form's list.
            for (const FormValue& item : p.value.AsList()) skin.GeneralData.push_back(ReadGeneral(item));
        } else if (p.name == "Images") {
            for (const FormValue& item : p.value.AsList()) skin.Images.push_back(ReadImage(item));
        } else if (p.name == "Patterns") {
            for (const FormValue& item : p.value.AsList()) skin.Patterns.push_back(ReadPattern(item));
        } else if (p.name == "MasterBitmap") {
            skin.MasterBitmap = Bytes(p.value);
        } else {
            BadItem(p, "TsStoredSkin");
        }
    }
    return skin;
}

// A folder path for a message: without its trailing slash, in double quotes.
std::string Quoted(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes are dropped except a lone "/", so "/a/skins/x/" becomes "/a/skins/x" before
    // ShownName.
    return "\"" + ShownName(folder) + "\"";
}

// How the message about a refused skin folder ends.
std::string BuiltInInstead(const std::string& folder) {
    return "The built-in skin is used instead; to keep it without this message, remove the folder " +
           Quoted(folder) + ".";
}

// The reason shown after a picture's name; None gives an empty text.
std::string ProblemText(TsPictureProblem problem) {
    switch (problem) {
    case TsPictureProblem::Missing: return "the file is missing";
    case TsPictureProblem::Outside: return "the name leads outside the skin's folder";
    case TsPictureProblem::Damaged: return "the file is damaged";
    case TsPictureProblem::TooLarge: return "the picture is too large";
    case TsPictureProblem::OverBudget:
        // The budget is shown in units of 1024 × 1024 pixels with integer division, so a budget of
        // 48 × 1024 × 1024 reads as 48 million.
        return "the skin's pictures together would have more than " + std::to_string(sSkinPixelBudget / (1024 * 1024)) +
               " million pixels";
    case TsPictureProblem::TooManyKeys:
        return "the skin names more than " + std::to_string(sMaxPictureKeys) +
               " pictures and masks, and those from here on are left out";
    case TsPictureProblem::OutsideMaster: return "its rectangle lies outside the master bitmap";
    case TsPictureProblem::None: break;
    }
    return std::string();
}

}  // namespace

std::string LeftOutPicturesText(const std::string& skinName, const std::string& folder,
                                const TsSkinLoadReport& report) {
    const auto& leftOut = report.LeftOut;
    // No left-out pictures, no message.
    if (leftOut.empty()) return std::string();
    constexpr size_t kListed = 10;
    std::string text = "Some pictures of the skin \"" + skinName +
                       "\" were left out, and the parts of the windows that use them are drawn without them:\n";
    // At most kListed entries are named; with 13 left out, 10 are listed and the text adds "And 3
    // more.".
    for (size_t i = 0; i < leftOut.size() && i < kListed; ++i)
        text += "\"" + leftOut[i].Name + "\": " + ProblemText(leftOut[i].Problem) + ".\n";
    if (leftOut.size() > kListed) text += "And " + std::to_string(leftOut.size() - kListed) + " more.\n";
    // Stored skins have an empty SkinPath, so the advice about the folder appears only for folder
    // skins.
    if (!folder.empty()) {
        text += "Mend the pictures in the folder " + Quoted(folder) +
                ", or remove the folder to use the built-in skin instead.";
    }
    return text;
}

namespace {

// A skin name that names one folder inside the skin directory.
bool PlainFolderName(const std::string& name) {
    // The name becomes one step below the skin directory, so separators and the dot names are
    // refused; such a name can only select a stored skin.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

TsSkinManager::TsSkinManager(TComponent* owner) : TComponent(owner) {
    TsSkinData& data = GlobalSkinData();
    // Only the first manager becomes active; GlobalSkinData then points at its index cache.
    if (!data.ActiveManager) {
        data.ActiveManager = this;
        data.CachedIndexes = &indexes_;
    }
    // Runs after the active check, so the active manager also sets the global absolute directory.
    SetSkinDirectory(kDefaultSkinDirectory);
}

TsSkinManager::~TsSkinManager() {
    // Owned data goes first; the active manager then removes the skin from the widgets and leaves
    // GlobalSkinData with no manager and Ready set.
    internalSkins_.clear();
    commonSections_.clear();
    commonIni_.reset();
    if (IsActiveManager()) {
        RemoveSkin();
        TsSkinData& data = GlobalSkinData();
        data.SkinFile.reset();
        data.SkinPath.clear();
        data.ActiveManager = nullptr;
        data.CachedIndexes = nullptr;
        data.Ready = true;
    }
}

bool TsSkinManager::IsActiveManager() const { return GlobalSkinData().ActiveManager == this; }

bool TsSkinManager::SetProperty(const std::string& name, const FormValue& value) {
    // Form properties go to their setters; other names go to TComponent, whose result is returned.
    if (name == "Active") SetActive(value.AsBoolean());
    else if (name == "CommonSections") SetCommonSections(value.AsStrings());
    else if (name == "InternalSkins") {
        TsStoredSkins skins;
        // A stored skin that fails to read throws out of here, before the manager's skins are
        // replaced.
        for (const FormValue& item : value.AsList()) skins.push_back(ReadStoredSkin(item));
        SetInternalSkins(std::move(skins));
    } else if (name == "SkinDirectory") SetSkinDirectory(value.AsString());
    else if (name == "SkinName") SetSkinName(value.AsString());
    else if (name == "SkinnedPopups") SetSkinnedPopups(value.AsBoolean());
    else return TComponent::SetProperty(name, value);
    return true;
}

bool TsSkinManager::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnAfterChange") OnAfterChange = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnBeforeChange") OnBeforeChange = HandlerAs<TNotifyEvent>(handler, event);
    else return TComponent::SetEvent(event, handler);
    return true;
}

void TsSkinManager::SetActive(bool value) {
    // Only a change acts, and only the active manager loads or removes a skin.
    if (value == active_) return;
    active_ = value;
    if (!IsActiveManager()) return;
    if (value) {
        UpdateSkin();
    } else {
        // RemoveSkin is skipped while the component is being read; the indexes are rebuilt in
        // either case.
        if (!Loading()) RemoveSkin();
        RefreshIndexes();
    }
}

void TsSkinManager::SetCommonSections(const std::vector<std::string>& lines) {
    commonSections_.clear();
    for (std::string line : lines) {
        // Lines starting with ';' are kept as they are; every other line loses all its spaces, so
        // "Color = Dark Blue" becomes "Color=DarkBlue".
        if (!line.empty() && line[0] != ';') line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        commonSections_.push_back(line);
    }
    commonIni_.reset();
    // The lines are joined into one INI text; an empty list leaves no common sections at all.
    if (!commonSections_.empty()) {
        std::string text;
        for (const std::string& line : commonSections_) text += line + "\n";
        commonIni_ = TsIniFile::FromText(text);
    }
    // UpdateSkin returns at once unless this is the active, switched-on manager.
    UpdateSkin();
}

void TsSkinManager::SetSkinDirectory(const std::string& directory) {
    // An empty directory restores the default only while none is set; otherwise it clears the
    // directory, AbsoluteSkinDirectory then gives an empty path, and no folder skin is looked for.
    const std::string value = directory.empty() && skinDirectory_.empty() ? kDefaultSkinDirectory : directory;
    if (value == skinDirectory_) return;
    skinDirectory_ = value;
    if (IsActiveManager()) GlobalSkinData().SkinDirectory = AbsoluteSkinDirectory(skinDirectory_);
}

void TsSkinManager::SetSkinName(const std::string& name) {
    skinName_ = name;
    if (active_ && IsActiveManager()) UpdateSkin();
}

void TsSkinManager::SetSkinnedPopups(bool value) { skinnedPopups_ = value; }

void TsSkinManager::UpdateSkin() {
    if (!IsActiveManager() || !active_) return;
    if (OnBeforeChange) CallHandler([&] { OnBeforeChange(this); });
    TsSkinData& data = GlobalSkinData();
    // Without a skin name no folder is looked for, and the directory stays cleared until set
    // again.
    if (skinName_.empty()) {
        skinDirectory_.clear();
        data.SkinDirectory.clear();
    }
    // The previous file, path and refusal are dropped before a new source is chosen.
    data.Ready = false;
    data.SkinFile.reset();
    data.SkinPath.clear();
    refusal_.clear();

    std::error_code ec;
    // Example: SkinDirectory "/s/skins/" and name "Dark" give the folder "/s/skins/Dark/" and the
    // option file "/s/skins/Dark/Options.dat".
    const std::string folder = data.SkinDirectory.empty() || !PlainFolderName(skinName_)
                                   ? std::string()
                                   : data.SkinDirectory + skinName_ + "/";
    const std::string optionFile = folder.empty() ? std::string() : folder + sOptionFileName;
    // Only an existing regular option file makes a folder skin; otherwise the name is looked up
    // among the stored skins.
    if (!optionFile.empty() && std::filesystem::is_regular_file(PathOf(optionFile), ec)) {
        std::string error;
        auto file = TsIniFile::FromFile(optionFile, &error);
        // A refused file leaves SkinFile empty, so the stored skins are used and the refusal is
        // shown after loading.
        if (!file) {
            refusal_ = error + " " + BuiltInInstead(folder);
        } else if (IsOldFormatSkin(*file)) {
            refusal_ = "The skin \"" + skinName_ +
                       "\" was made for an old version and cannot be used; please get a current version of "
                       "this skin. " + BuiltInInstead(folder);
        } else {
            file->Folder = folder;
            data.SkinFile = std::move(file);
            data.SkinPath = folder;
        }
    }
    // A name that is neither a usable folder nor a stored skin falls back to the first stored
    // skin, changing skinName_; with no stored skins the name stays and only the common sections
    // are loaded.
    if (!data.SkinFile && !FindStoredSkin(internalSkins_, skinName_) && !internalSkins_.empty()) {
        skinName_ = internalSkins_.front().Name;
    }
    // While the component is being read, loading waits for Loaded and OnAfterChange is not called
    // here.
    if (Loading()) return;
    LoadAndApply();
    if (OnAfterChange) CallHandler([&] { OnAfterChange(this); });
}

void TsSkinManager::Loaded() {
    TComponent::Loaded();
    // Does the load that UpdateSkin held back while the component was being read.
    if (IsActiveManager() && active_ && !skinName_.empty()) LoadAndApply();
}

void TsSkinManager::LoadAndApply() {
    TsSkinData& data = GlobalSkinData();
    const TsStoredSkin* stored = data.SkinFile ? nullptr : FindStoredSkin(internalSkins_, skinName_);
    const TsIniFile* common = commonIni_.get();
    // Masks come first: LoadSkinMasks clears MaskTable, to which LoadSkinPatterns then adds small
    // patterns.
    LoadSkinMasks(stored, common);
    LoadSkinPatterns(stored, common);
    LoadSkinSections(stored, common);
    // With SuppressApply the tables are loaded and indexed but the widgets are not told.
    if (data.SuppressApply) {
        RefreshIndexes();
        data.Ready = true;
    } else {
        data.Ready = false;
        data.SkinChanging = true;
        // The cached indexes are rebuilt between the two broadcasts, while Ready is false and
        // SkinChanging is set.
        Broadcast(SM_SETNEWSKIN, 0, reinterpret_cast<std::intptr_t>(this));
        RefreshIndexes();
        data.SkinChanging = false;
        Broadcast(SM_REFRESH);
        data.Ready = true;
    }
    // Told once the windows wear what could be loaded.
    std::string notice = refusal_;
    refusal_.clear();
    // A refusal of the folder takes the place of the list of left-out pictures, and is cleared so
    // it is told only once.
    if (notice.empty()) notice = LeftOutPicturesText(skinName_, data.SkinPath, data.LoadReport);
    if (notice.empty()) return;
    if (data.ShowError) data.ShowError(notice);
    else qWarning("%s", notice.c_str());
}

void TsSkinManager::RemoveSkin() {
    TsSkinData& data = GlobalSkinData();
    data.Ready = false;
    // The controls are told while the tables still hold the old skin; they are cleared only
    // afterwards.
    Broadcast(SM_REMOVESKIN, 0, reinterpret_cast<std::intptr_t>(this));
    ClearSkinTables();
}

void TsSkinManager::RefreshIndexes() {
    TsCachedIndexes& x = indexes_;
    // All indexes start from their defaults, so ones the new skin lacks do not keep a previous
    // skin's value.
    x = TsCachedIndexes();
    auto mask = [](int skinIndex, const char* section, const char* property) {
        // A missing section gives -1 for its masks without asking GetMaskIndex.
        return skinIndex >= 0 ? GetMaskIndex(skinIndex, section, property) : -1;
    };
    x.GlobalInfo = GetSkinIndex("GLOBALINFO");
    // The check box and radio masks are looked up only when GLOBALINFO exists.
    if (x.GlobalInfo >= 0) {
        x.BoxChecked = mask(x.GlobalInfo, "GLOBALINFO", "BOXCHECKED");
        x.BoxUnchecked = mask(x.GlobalInfo, "GLOBALINFO", "BOXUNCHECKED");
        x.BoxGrayed = mask(x.GlobalInfo, "GLOBALINFO", "BOXGRAYED");
        x.RadioChecked = mask(x.GlobalInfo, "GLOBALINFO", "RADIOCHECKED");
        x.RadioUnchecked = mask(x.GlobalInfo, "GLOBALINFO", "RADIOUNCHECKED");
        x.RadioGrayed = mask(x.GlobalInfo, "GLOBALINFO", "RADIOGRAYED");
        x.SmallChecked = mask(x.GlobalInfo, "GLOBALINFO", "SMALLCHECKED");
        x.SmallUnchecked = mask(x.GlobalInfo, "GLOBALINFO", "SMALLUNCHECKED");
        x.SmallGrayed = mask(x.GlobalInfo, "GLOBALINFO", "SMALLGRAYED");
    }
    auto tab = [&](const char* section, int& index, int& border) {
        index = GetSkinIndex(section);
        border = mask(index, section, "BORDERSMASK");
    };
    tab("TABTOP", x.TabTop, x.TabTopMask);
    tab("TABBOTTOM", x.TabBottom, x.TabBottomMask);
    tab("TABLEFT", x.TabLeft, x.TabLeftMask);
    tab("TABRIGHT", x.TabRight, x.TabRightMask);
    auto part = [&](const char* section, TsScrollPartIndexes& p, bool glyph) {
        p.SkinIndex = GetSkinIndex(section);
        p.BorderMask = mask(p.SkinIndex, section, "BORDERSMASK");
        // Only buttons and sliders have a glyph mask; the bars keep the default.
        if (glyph) p.GlyphMask = mask(p.SkinIndex, section, "GLYPHMASK");
        p.Pattern = mask(p.SkinIndex, section, "PATTERN");
        p.HotPattern = mask(p.SkinIndex, section, "HOTPATTERN");
    };
    part("SCROLLBTNTOP", x.ScrollBtnTop, true);
    part("SCROLLBTNBOTTOM", x.ScrollBtnBottom, true);
    part("SCROLLBTNLEFT", x.ScrollBtnLeft, true);
    part("SCROLLBTNRIGHT", x.ScrollBtnRight, true);
    part("SCROLLSLIDERV", x.ScrollSliderV, true);
    part("SCROLLSLIDERH", x.ScrollSliderH, true);
    part("SCROLLBAR1H", x.ScrollBar1H, false);
    part("SCROLLBAR1V", x.ScrollBar1V, false);
    part("SCROLLBAR2H", x.ScrollBar2H, false);
    part("SCROLLBAR2V", x.ScrollBar2V, false);
}

std::vector<std::string> TsSkinManager::SkinList(std::string* initial) const {
    std::vector<std::string> stored, folders;
    for (const TsStoredSkin& s : internalSkins_) stored.push_back(s.Name);
    const std::string dir = AbsoluteSkinDirectory(skinDirectory_);
    std::error_code ec;
    if (!dir.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(PathOf(dir), ec)) {
            std::error_code e2;
            const std::string name = NameOf(entry.path().filename());
            // Names starting with '.' are hidden, and plain files are not skins.
            if (!name.empty() && name[0] != '.' && entry.is_directory(e2)) folders.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end());
    // The initial choice is the first stored skin in stored order, else the alphabetically first
    // folder.
    if (initial) *initial = !stored.empty() ? stored.front() : !folders.empty() ? folders.front() : std::string();
    std::vector<std::string> all = stored;
    all.insert(all.end(), folders.begin(), folders.end());
    // Stored and folder names are merged and sorted by byte value, so a name present in both
    // appears twice and uppercase sorts before lowercase.
    std::sort(all.begin(), all.end());
    return all;
}

void TsSkinManager::Broadcast(unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    // Without a widget application there are no widgets to tell.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A component that is being read, or destroyed, takes no part, nor do
    // the controls inside it.
    auto away = [](QObject* o) {
        const TComponent* c = dynamic_cast<TComponent*>(o);
        return c && (c->Destroying() || c->Loading());
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const QPointer<QWidget> form(top);
        TComponent* formComponent = dynamic_cast<TComponent*>(top);
        // A form being destroyed is passed over together with everything in it.
        if (formComponent && formComponent->Destroying()) continue;

        // The receivers in order: a control, or a component that takes the
        // message itself (a form's frame skinner).
        struct Receiver {
            QPointer<QObject> control;
            TsSkinMessageHandler* handler = nullptr;
            TComponent* component = nullptr;
        };
        std::vector<Receiver> order;
        // The form starts as seen, so addTree never adds it; it receives only SM_REFRESH.
        std::unordered_set<QObject*> seen{top};
        // A control, then the controls inside it.
        std::function<void(QWidget*)> addTree = [&](QWidget* w) {
            // Recursion stops at child windows and at widgets already queued or marked.
            if (away(w) || !seen.insert(w).second) return;
            order.push_back({w, nullptr, nullptr});
            for (QObject* child : w->children()) {
                if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) addTree(cw);
            }
        };
        // The form's own window first: its frame skinner answers there.
        if (msg == SM_REFRESH) order.push_back({top, nullptr, nullptr});
        if (formComponent) {
            // Components are walked over a copy of the list, in the form's component order.
            for (TComponent* c : std::vector<TComponent*>(formComponent->Components())) {
                if (c->Destroying() || c->Loading()) {
                    // Marking the widget as seen keeps the later walk over the form's children
                    // from reaching it or anything below it.
                    if (QWidget* w = c->Widget()) seen.insert(w);  // nor its controls
                    continue;
                }
                if (QWidget* w = c->Widget()) {
                    addTree(w);
                } else if (auto* h = dynamic_cast<TsSkinMessageHandler*>(c)) {
                    // Components without a widget that take skin messages themselves get every
                    // message but SM_REFRESH.
                    if (msg != SM_REFRESH) order.push_back({nullptr, h, c});
                }
            }
        }
        // Controls that no component of the form stands for.
        for (QObject* child : top->children()) {
            if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow()) addTree(cw);
        }
        // The order is built completely before anything is sent; QPointer turns a control deleted
        // by an earlier receiver into null, and it is then skipped.
        for (const Receiver& r : order) {
            if (!form) break;  // the form went away during the broadcast
            try {
                if (r.handler) {
                    // Checked again at sending time, as earlier receivers run before this one.
                    if (r.component->Destroying()) continue;
                    TMessage m{msg, wParam, lParam, 0};
                    r.handler->HandleSkinMessage(m);
                } else if (r.control) {
                    SendSkinMessage(r.control.data(), msg, wParam, lParam);
                }
            } catch (...) {
                // A receiver that fails does not stop the others.
            }
        }
    }
}

}  // namespace tarnlok
