// Loading a skin into the tables: from a stored skin, or from the option
// file of a skin folder, followed in both cases by the common sections.
#include "skin/sPictures.h"
#include "skin/sSectionProperties.h"
#include "skin/sSkinFolder.h"
#include "skin/sSkinManager.h"

#include <QDebug>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace tarnlok {

namespace {

bool Contains(const std::string& haystack, const char* needle) {
    return haystack.find(needle) != std::string::npos;
}

// Strips spaces, tabs and line ends from both ends; an all-blank text gives an empty one.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Saturates rather than wrapping: 3000000000 becomes 2147483647.
std::int32_t To32(long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Example: 70000 becomes 32767 and -70000 becomes -32768.
std::int16_t To16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(),
                                                           std::numeric_limits<std::int16_t>::max()));
}

// A run of separators splits once and empty words are dropped: "1,, 2" with " ," gives "1" and
// "2".
std::vector<std::string> Split(const std::string& text, const std::string& separators) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// "name (l, t, r, b) (count, type, border)": the rectangle and numbers of a
// mask inside the master bitmap. False when they cannot be read.
bool ReadMaskValue(const std::string& value, TsMaskInfo& mask) {
    // Split on parentheses first, keeping non-blank pieces: "Btn (0, 0, 30, 20) (3, 1, 2)" gives
    // "Btn ", "0, 0, 30, 20" and "3, 1, 2"; the blank piece between the groups is dropped.
    std::vector<std::string> words;
    for (const std::string& w : Split(value, "()")) {
        if (!Trim(w).empty()) words.push_back(w);
    }
    // With fewer than three pieces, spaces separate too, so the rectangle and the numbers must
    // then each be one word.
    if (words.size() < 3) words = Split(value, " ()");
    if (words.size() < 3) return false;
    const std::vector<std::string> rect = Split(words[1], " ,");
    const std::vector<std::string> nums = Split(words[2], " ,");
    // Four rectangle numbers and two counts are required; numbers beyond the third are ignored.
    if (rect.size() < 4 || nums.size() < 2) return false;
    long long r[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = ReadFileInteger(rect[static_cast<size_t>(i)]);
        if (!v) return false;
        r[i] = *v;
    }
    const auto count = ReadFileInteger(nums[0]);
    const auto type = ReadFileInteger(nums[1]);
    if (!count || !type) return false;
    std::optional<long long> border;
    if (nums.size() > 2) border = ReadFileInteger(nums[2]);
    mask.R = TsRect{To32(r[0]), To32(r[1]), To32(r[2]), To32(r[3])};
    // The image count is at least 1, type and border at least 0; an unreadable third number counts
    // as no border.
    mask.ImageCount = To16(std::max<long long>(*count, 1));
    mask.MaskType = To16(std::max<long long>(*type, 0));
    mask.BorderWidth = To16(border ? std::max<long long>(*border, 0) : 0);
    return true;
}

// Text without a folder of its own, such as the common sections, takes its pictures from the
// active skin's folder.
std::string FolderOf(const TsIniFile& ini) {
    return ini.Folder.empty() ? GlobalSkinData().SkinPath : ini.Folder;
}

QImage LoadBmpFile(const std::string& folder, const std::string& name) {
    // Blanks around the value are dropped. A missing or out-of-folder name gives a null image
    // silently; only a file that exists but does not decode is warned about.
    const std::string path = ResolveSkinFile(folder, Trim(name));
    QByteArray data;
    if (path.empty() || !ReadPictureFile(path, data)) return QImage();
    QImage image = DecodeBmp(data);
    if (image.isNull()) qWarning("Skin picture \"%s\" is damaged and is left out.", path.c_str());
    return image;
}

void LoadMasksFromIni(const TsIniFile& ini, bool withMaster) {
    const std::string folder = FolderOf(ini);
    // Only the skin's own option file names the master bitmap; for the common sections the skin's
    // master stays in use.
    if (withMaster) {
        if (const std::string* name = ini.Value("GLOBALINFO", "MASTERBITMAP")) {
            ActiveMasterBitmap() = LoadBmpFile(folder, *name);
        }
    }
    for (const auto& section : ini.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            const std::string upper = UpperCase(value);
            TsMaskInfo mask;
            mask.SectionName = UpperCase(section.Name);
            mask.PropertyName = UpperCase(key);
            // The '#' test comes first, so a value holding both '#' and ".BMP" is read as a
            // rectangle in the master bitmap; such masks are dropped when no master bitmap was
            // loaded.
            if (Contains(upper, "#")) {
                if (ActiveMasterBitmap().isNull() || !ReadMaskValue(value, mask)) continue;
            } else if (Contains(upper, ".BMP")) {
                mask.Bmp = LoadBmpFile(folder, value);
                if (mask.Bmp.isNull() || mask.Bmp.width() == 0) continue;
                // Three states of three cells each, the images above their masks.
                mask.ImageCount = 3;
                mask.MaskType = 1;
            } else {
                // Values naming neither kind are not pictures and are skipped.
                continue;
            }
            MaskTable().push_back(std::move(mask));
        }
    }
}

// Adds a JPEG pattern by the size rule. False when the picture is damaged.
bool AddPattern(const QByteArray& jpeg, const std::string& section, const std::string& property) {
    // The picture is decoded even when it is big, to learn its size and to refuse damaged ones.
    QImage decoded = DecodeJpeg(jpeg);
    if (decoded.isNull() || decoded.width() == 0) return false;
    // Pictures of at least sBigPatternPixels pixels keep only their JPEG bytes in BigPatternTable,
    // the decoded image being dropped; smaller ones stay decoded in MaskTable with the default
    // rectangle and counts.
    if (static_cast<long long>(decoded.width()) * decoded.height() >= sBigPatternPixels) {
        BigPatternTable().push_back({jpeg, UpperCase(property), UpperCase(section)});
    } else {
        TsMaskInfo mask;
        mask.Bmp = std::move(decoded);
        mask.SectionName = UpperCase(section);
        mask.PropertyName = UpperCase(property);
        MaskTable().push_back(std::move(mask));
    }
    return true;
}

void LoadPatternsFromIni(const TsIniFile& ini) {
    const std::string folder = FolderOf(ini);
    for (const auto& section : ini.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            const std::string upper = UpperCase(value);
            // A substring test on the uppercased value, so ".JPG" anywhere in it counts.
            if (!Contains(upper, ".JPG") && !Contains(upper, ".JPEG")) continue;
            const std::string path = ResolveSkinFile(folder, Trim(value));
            QByteArray data;
            // Missing, out-of-folder or unreadable files are skipped without a warning.
            if (path.empty() || !ReadPictureFile(path, data)) continue;
            if (!AddPattern(data, section.Name, key)) {
                qWarning("Skin picture \"%s\" is damaged and is left out.", path.c_str());
            }
        }
    }
}

// ---- sections ----

void ReportSectionFailure(const std::string& name, const std::exception& e) {
    qWarning("Skin section \"%s\" could not be read completely: %s", name.c_str(), e.what());
}

// A value is missing when it is absent, empty or -1; such keys come from
// the parent section.
bool Present(const std::string& value) {
    // Example: "", " " and " -1 " are missing; "0" is present.
    const std::string t = Trim(value);
    return !t.empty() && t != "-1";
}

void LoadSectionsFromIni(const TsIniFile& ini) {
    const auto& sections = ini.Sections();
    // The keys of every section merged with those of its parents, each
    // section resolved once, parents first; a loop of parents is cut where
    // it closes.
    std::vector<std::map<std::string, std::string>> merged(sections.size());
    std::vector<int> state(sections.size(), 0);  // 0 new, 1 resolving, 2 done
    auto indexOf = [&](const std::string& name) -> int {
        for (size_t i = 0; i < sections.size(); ++i) {
            if (SameText(sections[i].Name, name)) return static_cast<int>(i);
        }
        return -1;
    };
    auto resolve = [&](size_t i) {
        // Only a new section is resolved; one already resolving or done is left as it is.
        if (state[i] != 0) return;
        state[i] = 1;
        std::map<std::string, std::string> keys;
        if (const std::string* parent = TsIniFile::Value(sections[i], "PARENTCLASS")) {
            const int p = indexOf(Trim(*parent));
            // Parents are resolved first; one that is not yet is where a loop closes.
            if (p >= 0 && static_cast<size_t>(p) != i && state[static_cast<size_t>(p)] == 2) {
                // Parent keys first; the section's own keys then override them.
                keys = merged[static_cast<size_t>(p)];
            }
        }
        for (const auto& [k, v] : sections[i].Keys) {
            // Keys are uppercased in the merged map, so lookups hit only with uppercase names; a
            // missing value leaves the parent's value in place.
            if (Present(v)) keys[UpperCase(k)] = v;
        }
        merged[i] = std::move(keys);
        state[i] = 2;
    };

    for (size_t i = 0; i < sections.size(); ++i) {
        // Resolve iteratively from the deepest unresolved parent so that a
        // long chain does not recurse deeply.
        std::vector<size_t> chain;
        // Walks up PARENTCLASS from section i until a resolved section, an unknown parent or a
        // repeat. Example: A's parent is B and B's parent is A; the chain is A, B, so B is
        // resolved first without A's keys and A then inherits from B.
        for (int j = static_cast<int>(i); j >= 0 && state[static_cast<size_t>(j)] == 0;) {
            if (std::find(chain.begin(), chain.end(), static_cast<size_t>(j)) != chain.end()) break;
            chain.push_back(static_cast<size_t>(j));
            const std::string* parent = TsIniFile::Value(sections[static_cast<size_t>(j)], "PARENTCLASS");
            j = parent ? indexOf(Trim(*parent)) : -1;
        }
        // Deepest first, so each parent in the chain is done before its child.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) resolve(*it);

        const auto& section = sections[i];
        const auto& keys = merged[i];
        // Keys that are not inherited come from the section alone.
        TsKeyLookup lookup = [&](const char* key) -> const std::string* {
            // These two are never inherited.
            if (std::string(key) == "SHADOWCOLOR" || std::string(key) == "PARENTCLASS")
                return TsIniFile::Value(section, key);
            auto it = keys.find(key);
            return it == keys.end() ? nullptr : &it->second;
        };
        TsSectionInfo rec;
        rec.ClassName = section.Name;
        try {
            // A failure is reported and the record is still appended with what was filled, keeping
            // one record per section in file order.
            FillSection(rec, lookup, nullptr);
        } catch (const std::exception& e) {
            ReportSectionFailure(section.Name, e);
        }
        SectionTable().push_back(std::move(rec));
    }
}

// Common sections inherit from sections already in the table.
void AppendCommonSections(const TsIniFile& ini) {
    for (const auto& section : ini.Sections()) {
        const std::string* parentKey = TsIniFile::Value(section, "PARENTCLASS");
        const std::string parent = parentKey ? Trim(*parentKey) : std::string();
        std::optional<TsSectionInfo> base;
        if (!parent.empty()) {
            // The parent is looked up among records already in the table: the skin's sections and
            // common sections appended before this one.
            const int p = GetSkinIndex(parent);
            // Copied out of the table before this section's record is appended to it.
            if (p >= 0) base = SectionTable()[static_cast<size_t>(p)];
        }
        // No merged map here; inheritance comes only through the base record given to FillSection.
        TsKeyLookup lookup = [&](const char* key) { return TsIniFile::Value(section, key); };
        TsSectionInfo rec;
        rec.ClassName = section.Name;
        try {
            FillSection(rec, lookup, base ? &*base : nullptr);
        } catch (const std::exception& e) {
            ReportSectionFailure(section.Name, e);
        }
        SectionTable().push_back(std::move(rec));
    }
}

// Example: "2,15" becomes "2.15" and reads as 2 + 0.1 + 0.05 = 2.15; reading stops at the first
// other character, so "1.2.3" is 1.2 and "v2" is 0.
double ReadVersion(const std::string& text) {
    std::string t = Trim(text);
    std::replace(t.begin(), t.end(), ',', '.');
    // Independent of the locale's decimal separator.
    double whole = 0, fraction = 0, scale = 1;
    size_t i = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, any = true) whole = whole * 10 + (t[i] - '0');
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, any = true) {
            scale /= 10;
            fraction += (t[i] - '0') * scale;
        }
    }
    return any ? whole + fraction : 0;
}

void LoadSectionFromStored(const TsSkinGeneral& g) {
    TsSectionInfo rec;
    try {
        // A failure is reported and the partly filled record is still appended.
        FillSection(rec, g);
    } catch (const std::exception& e) {
        ReportSectionFailure(g.SectionName, e);
    }
    SectionTable().push_back(std::move(rec));
}

}  // namespace

// The masks are rebuilt from nothing: an option file on disk wins over a stored skin, and the
// common sections add theirs after either.
void LoadSkinMasks(const TsStoredSkin* stored, const TsIniFile* common) {
    MaskTable().clear();
    ActiveMasterBitmap() = QImage();
    if (const auto& file = GlobalSkinData().SkinFile) {
        LoadMasksFromIni(*file, true);
    } else if (stored) {
        // Stored images with an ImageCount of 0 carry their own bitmap; the others keep only a
        // rectangle, counts and type, which refer to the master bitmap decoded here.
        ActiveMasterBitmap() = DecodeBmp(stored->MasterBitmap);
        for (const TsSkinImage& item : stored->Images) {
            TsMaskInfo mask;
            if (item.ImageCount == 0) mask.Bmp = DecodeBmp(item.Image);
            mask.SectionName = UpperCase(item.SectionName);
            mask.PropertyName = UpperCase(item.PropertyName);
            mask.R = TsRect{item.Left, item.Top, item.Right, item.Bottom};
            mask.ImageCount = item.ImageCount;
            mask.MaskType = item.MaskType;
            mask.BorderWidth = item.BorderWidth;
            MaskTable().push_back(std::move(mask));
        }
    }
    // Common sections use the master bitmap and folder of the skin just loaded.
    if (common) LoadMasksFromIni(*common, false);
}

// Only big patterns are cleared here; small ones are added to MaskTable, which LoadSkinMasks
// clears, so this has to run after it.
void LoadSkinPatterns(const TsStoredSkin* stored, const TsIniFile* common) {
    BigPatternTable().clear();
    if (const auto& file = GlobalSkinData().SkinFile) {
        LoadPatternsFromIni(*file);
    } else if (stored) {
        for (const TsSkinPattern& p : stored->Patterns) {
            if (!AddPattern(p.Image, p.SectionName, p.PropertyName)) {
                qWarning("Skin picture \"%s\" is damaged and is left out.", p.Name.c_str());
            }
        }
    }
    if (common) LoadPatternsFromIni(*common);
}

void LoadSkinSections(const TsStoredSkin* stored, const TsIniFile* common) {
    SectionTable().clear();
    TsSkinData& data = GlobalSkinData();
    if (const auto& file = data.SkinFile) {
        for (const auto& s : file->Sections()) {
            // A TSEDIT section marks the old format: the message is shown and loading stops,
            // leaving the section table empty and the common sections out.
            if (SameText(s.Name, "TSEDIT")) {
                const std::string text =
                    "The skin \"" + data.SkinPath +
                    "\" was made for an old version and cannot be used. Please get a current "
                    "version of this skin.";
                if (data.ShowError) data.ShowError(text);
                else qWarning("%s", text.c_str());
                return;
            }
        }
        // Reset first, so a previous skin's values do not remain when GLOBALINFO lacks a key.
        data.Version = 0;
        data.Author.clear();
        data.Description.clear();
        if (const std::string* v = file->Value("GLOBALINFO", "VERSION")) data.Version = ReadVersion(*v);
        if (const std::string* v = file->Value("GLOBALINFO", "AUTHOR")) data.Author = *v;
        if (const std::string* v = file->Value("GLOBALINFO", "DESCRIPTION")) data.Description = *v;
        LoadSectionsFromIni(*file);
    } else if (stored) {
        for (const TsSkinGeneral& g : stored->GeneralData) LoadSectionFromStored(g);
    }
    if (common) AppendCommonSections(*common);
}

}  // namespace tarnlok
