// Loading a skin into the tables: from a stored skin, or from the option
// file of a skin folder, followed in both cases by the common sections.
//
// A skin folder is outside input, so its pictures are taken with care: each
// picture file is read and decoded at most once per loading step and shared
// by every key that names it; a picture's size is read from its header
// before it is decoded; the pictures of a skin together may not exceed a
// pixel budget, nor the keys that name pictures a fixed number; every mask
// rectangle is clipped to the master bitmap. What is left out, and why, is
// noted in the skin data holder's load report for the manager to tell.
#include "skin/load/sSkinLoad.h"

#include "skin/load/sSkinFolder.h"
#include "skin/model/sPictures.h"
#include "skin/model/sSectionProperties.h"
#include "skin/model/sSkinTables.h"
#include "skin/model/sSkinText.h"

#include <QDebug>
#include <QHashFunctions>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tarnlok {

namespace {

bool Contains(const std::string& haystack, const char* needle) {
    return haystack.find(needle) != std::string::npos;
}

std::int32_t To32(long long v) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

std::int16_t To16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(),
                                                           std::numeric_limits<std::int16_t>::max()));
}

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
    std::vector<std::string> words;
    for (const std::string& w : Split(value, "()")) {
        if (!Trim(w).empty()) words.push_back(w);
    }
    if (words.size() < 3) words = Split(value, " ()");
    if (words.size() < 3) return false;
    const std::vector<std::string> rect = Split(words[1], " ,");
    const std::vector<std::string> nums = Split(words[2], " ,");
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
    mask.ImageCount = To16(std::max<long long>(*count, 1));
    mask.MaskType = To16(std::max<long long>(*type, 0));
    mask.BorderWidth = To16(border ? std::max<long long>(*border, 0) : 0);
    return true;
}

// ---- the pictures of one load ----

TsSkinLoadReport& Report() { return GlobalSkinData().LoadReport; }

// What has been reported in this load, so that each picture is named once.
std::unordered_set<std::string>& Reported() {
    static std::unordered_set<std::string> reported;
    return reported;
}

void StartReport() {
    Report() = TsSkinLoadReport();
    Reported().clear();
}

// `key` tells pictures apart: a file's path where there is one.
void LeaveOut(const std::string& name, TsPictureProblem problem, const std::string& key) {
    if (Reported().insert(std::to_string(static_cast<int>(problem)) + ":" + key).second)
        Report().LeftOut.push_back({name, problem});
}

std::string MaskName(const std::string& section, const std::string& key) { return section + "." + key; }

// Counts a key that names a picture or a mask; false once there are more
// than the skin may have.
bool TakePictureKey(const std::string& section, const std::string& key) {
    if (++Report().PictureKeys <= sMaxPictureKeys) return true;
    LeaveOut(MaskName(section, key), TsPictureProblem::TooManyKeys, std::string());
    return false;
}

enum class Kind : char { Bmp = 'B', Jpeg = 'J' };

// A picture as the tables take it: a bitmap, or a big JPEG that stays compressed.
struct Picture {
    QImage Image;
    QByteArray Jpeg;  // set for a big pattern
    TsPictureProblem Problem = TsPictureProblem::None;
};

// Reads the header, charges the budget, then decodes.
Picture Decode(const QByteArray& bytes, Kind kind) {
    Picture p;
    int w = 0, h = 0;
    switch (kind == Kind::Bmp ? BmpHeader(bytes, w, h) : JpegHeader(bytes, w, h)) {
    case TsHeaderCheck::Damaged: p.Problem = TsPictureProblem::Damaged; return p;
    case TsHeaderCheck::TooLarge: p.Problem = TsPictureProblem::TooLarge; return p;
    case TsHeaderCheck::Ok: break;
    }
    const long long pixels = static_cast<long long>(w) * h;
    if (Report().Pixels + pixels > sSkinPixelBudget) {
        p.Problem = TsPictureProblem::OverBudget;
        return p;
    }
    ++Report().Decodes;
    QImage image = kind == Kind::Bmp ? DecodeBmp(bytes) : DecodeJpeg(bytes);
    if (image.isNull() || image.width() == 0) {
        p.Problem = TsPictureProblem::Damaged;
        return p;
    }
    Report().Pixels += pixels;
    // Big patterns stay compressed and are decoded whenever drawn.
    if (kind == Kind::Jpeg && pixels >= sBigPatternPixels) p.Jpeg = bytes;
    else p.Image = std::move(image);
    return p;
}

// The pictures that the keys of an option file name, one entry per file.
class FolderPictures {
public:
    explicit FolderPictures(std::string folder) : folder_(std::move(folder)) {}

    // The picture a key's value names; its Problem says why there is none.
    const Picture& Get(const std::string& value, Kind kind) {
        const std::string name = Trim(value);
        const std::string nameKey = static_cast<char>(kind) + name;
        if (const auto it = byName_.find(nameKey); it != byName_.end()) return *it->second;
        TsPictureProblem why = TsPictureProblem::None;
        const std::string path = ResolveSkinFile(folder_, name, &why);
        // Paths begin with the root, so names that lead nowhere have keys of
        // their own. Windows' file names differ in case alone (MASTER.BMP is
        // master.bmp), and each file is decoded once.
#ifdef _WIN32
        const std::string file = UpperCase(path);
#else
        const std::string& file = path;
#endif
        const std::string fileKey = static_cast<char>(kind) + (path.empty() ? "?" + name : file);
        auto [it, added] = byFile_.try_emplace(fileKey);
        Picture& p = it->second;
        if (added) {
            if (path.empty()) p.Problem = why;
            else p = Load(path, kind);
        }
        byName_.emplace(nameKey, &p);
        if (p.Problem != TsPictureProblem::None) LeaveOut(name, p.Problem, fileKey);
        return p;
    }

private:
    static Picture Load(const std::string& path, Kind kind) {
        Picture p;
        std::error_code ec;
        const auto size = std::filesystem::file_size(PathOf(path), ec);
        QByteArray bytes;
        if (!ec && size > static_cast<std::uintmax_t>(sMaxPictureFileBytes)) p.Problem = TsPictureProblem::TooLarge;
        else if (!ReadPictureFile(path, bytes)) p.Problem = TsPictureProblem::Missing;
        else p = Decode(bytes, kind);
        return p;
    }

    std::string folder_;
    std::unordered_map<std::string, Picture> byFile_;
    std::unordered_map<std::string, const Picture*> byName_;
};

// The pictures of a stored skin, one entry per distinct file content.
class StoredPictures {
public:
    const Picture& Get(const QByteArray& bytes, Kind kind, const std::string& name) {
        auto [it, added] = byContent_.try_emplace(Key{bytes, kind});
        if (added) it->second = Decode(bytes, kind);
        if (it->second.Problem != TsPictureProblem::None) LeaveOut(name, it->second.Problem, name);
        return it->second;
    }

private:
    struct Key {
        QByteArray Bytes;
        Kind K;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return qHash(k.Bytes) ^ static_cast<size_t>(k.K); }
    };
    std::unordered_map<Key, Picture, KeyHash> byContent_;
};

std::string FolderOf(const TsIniFile& ini) {
    return ini.Folder.empty() ? GlobalSkinData().SkinPath : ini.Folder;
}

void LoadMasksFromIni(const TsIniFile& ini, bool withMaster) {
    FolderPictures pictures(FolderOf(ini));
    if (withMaster) {
        if (const std::string* name = ini.Value("GLOBALINFO", "MASTERBITMAP")) {
            ActiveMasterBitmap() = pictures.Get(*name, Kind::Bmp).Image;
        }
    }
    for (const auto& section : ini.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            const std::string upper = UpperCase(value);
            const bool inMaster = Contains(upper, "#");
            if (!inMaster && !Contains(upper, ".BMP")) continue;
            if (!TakePictureKey(section.Name, key)) continue;
            TsMaskInfo mask;
            mask.SectionName = UpperCase(section.Name);
            mask.PropertyName = UpperCase(key);
            if (inMaster) {
                if (ActiveMasterBitmap().isNull() || !ReadMaskValue(value, mask)) continue;
            } else {
                mask.Bmp = pictures.Get(value, Kind::Bmp).Image;
                if (mask.Bmp.isNull()) continue;
                // A picture of its own is laid out as three states of three
                // by three cells, the images above their blending masks.
                mask.ImageCount = 3;
                mask.MaskType = 1;
            }
            MaskTable().push_back(std::move(mask));
        }
    }
}

// Clips every rectangle of the master bitmap to it, so that the painters
// never meet one that is not; a mask left without pixels is removed.
void ClipMasksToMaster() {
    const QImage& master = ActiveMasterBitmap();
    if (master.isNull()) return;  // nothing is drawn from masks without one
    auto& table = MaskTable();
    std::erase_if(table, [&](TsMaskInfo& m) {
        if (!m.Bmp.isNull()) return false;
        TsRect& r = m.R;
        r.Left = std::max(r.Left, 0);
        r.Top = std::max(r.Top, 0);
        r.Right = std::min(r.Right, master.width());
        r.Bottom = std::min(r.Bottom, master.height());
        if (!r.IsEmpty()) return false;
        r = TsRect();
        if (m.ImageCount <= 0) return false;  // an item without images keeps its place
        const std::string name = MaskName(m.SectionName, m.PropertyName);
        LeaveOut(name, TsPictureProblem::OutsideMaster, name);
        return true;
    });
}

void AddPattern(const Picture& p, const std::string& section, const std::string& property) {
    if (!p.Jpeg.isEmpty()) {
        BigPatternTable().push_back({p.Jpeg, UpperCase(property), UpperCase(section)});
    } else if (!p.Image.isNull()) {
        TsMaskInfo mask;
        mask.Bmp = p.Image;
        mask.SectionName = UpperCase(section);
        mask.PropertyName = UpperCase(property);
        MaskTable().push_back(std::move(mask));
    }
}

void LoadPatternsFromIni(const TsIniFile& ini) {
    FolderPictures pictures(FolderOf(ini));
    for (const auto& section : ini.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            const std::string upper = UpperCase(value);
            if (!Contains(upper, ".JPG") && !Contains(upper, ".JPEG")) continue;
            if (!TakePictureKey(section.Name, key)) continue;
            AddPattern(pictures.Get(value, Kind::Jpeg), section.Name, key);
        }
    }
}

// ---- sections ----

void ReportSectionFailure(const std::string& name, const std::exception& e) {
    qWarning("Skin section \"%s\" could not be read completely: %s", name.c_str(), e.what());
}

// The room for the gradients of the sections being loaded.
TsGradientRoom& GradientRoom() {
    static TsGradientRoom room;
    return room;
}

// Fills one section of an option file. ClassName is set first, so that a
// failure later on leaves the name in place.
void FillFromFile(TsSectionInfo& rec, const TsIniFile::Section& section, const TsSectionInfo* parent) {
    rec.ClassName = section.Name;
    try {
        FillSection(rec, [&section](const char* key) { return section.Value(key); }, parent, &GradientRoom());
    } catch (const std::exception& e) {
        ReportSectionFailure(section.Name, e);
    }
}

int SectionPosition(const TsIniFile& ini, const std::string& name) {
    const TsIniFile::Section* s = ini.FindSection(name);
    return s ? static_cast<int>(s - ini.Sections().data()) : -1;
}

// One TsSectionInfo per section of the file, in file order. A section takes
// what it lacks from its PARENTCLASS section, which is therefore filled
// first; each loop of parents is cut once, where it would close.
void LoadSectionsFromIni(const TsIniFile& ini) {
    const auto& sections = ini.Sections();
    const size_t n = sections.size();
    std::vector<int> parents(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (const std::string* parent = sections[i].Value("PARENTCLASS")) parents[i] = SectionPosition(ini, Trim(*parent));
    }
    parents = CutParentLoops(std::move(parents));

    auto& table = SectionTable();
    const size_t first = table.size();
    table.resize(first + n);
    std::vector<bool> filled(n, false);
    std::vector<int> chain;
    for (size_t i = 0; i < n; ++i) {
        chain.clear();
        for (int j = static_cast<int>(i); j >= 0 && !filled[static_cast<size_t>(j)]; j = parents[static_cast<size_t>(j)])
            chain.push_back(j);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const auto j = static_cast<size_t>(*it);
            const int p = parents[j];
            FillFromFile(table[first + j], sections[j], p >= 0 ? &table[first + static_cast<size_t>(p)] : nullptr);
            filled[j] = true;
        }
    }
}

// Common sections inherit from a section already in the table, or from an
// earlier common section.
void AppendCommonSections(const TsIniFile& ini) {
    const auto& sections = ini.Sections();
    auto& table = SectionTable();
    const size_t first = table.size();
    std::vector<int> parents(sections.size(), -1);
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::string* key = sections[i].Value("PARENTCLASS");
        const std::string name = key ? Trim(*key) : std::string();
        if (name.empty()) continue;
        parents[i] = GetSkinIndex(name);
        if (parents[i] < 0) {
            const int j = SectionPosition(ini, name);
            if (j >= 0 && static_cast<size_t>(j) < i) parents[i] = static_cast<int>(first) + j;
        }
    }
    table.resize(first + sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        const int p = parents[i];
        FillFromFile(table[first + i], sections[i], p >= 0 ? &table[static_cast<size_t>(p)] : nullptr);
    }
}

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

}  // namespace

void LoadSkinMasks(const TsStoredSkin* stored, const TsIniFile* common) {
    MaskTable().clear();
    ActiveMasterBitmap() = QImage();
    StartReport();
    if (const auto& file = GlobalSkinData().SkinFile) {
        LoadMasksFromIni(*file, true);
    } else if (stored) {
        StoredPictures pictures;
        if (!stored->MasterBitmap.isEmpty())
            ActiveMasterBitmap() = pictures.Get(stored->MasterBitmap, Kind::Bmp, "MASTER.BMP").Image;
        for (const TsSkinImage& item : stored->Images) {
            TsMaskInfo mask;
            if (item.ImageCount == 0 && !item.Image.isEmpty())
                mask.Bmp = pictures.Get(item.Image, Kind::Bmp, item.Name).Image;
            mask.SectionName = UpperCase(item.SectionName);
            mask.PropertyName = UpperCase(item.PropertyName);
            mask.R = TsRect{item.Left, item.Top, item.Right, item.Bottom};
            mask.ImageCount = item.ImageCount;
            mask.MaskType = item.MaskType;
            mask.BorderWidth = item.BorderWidth;
            MaskTable().push_back(std::move(mask));
        }
    }
    if (common) LoadMasksFromIni(*common, false);
    ClipMasksToMaster();
    InvalidateSkinIndex();
}

void LoadSkinPatterns(const TsStoredSkin* stored, const TsIniFile* common) {
    BigPatternTable().clear();
    if (const auto& file = GlobalSkinData().SkinFile) {
        LoadPatternsFromIni(*file);
    } else if (stored) {
        StoredPictures pictures;
        for (const TsSkinPattern& p : stored->Patterns)
            AddPattern(pictures.Get(p.Image, Kind::Jpeg, p.Name), p.SectionName, p.PropertyName);
    }
    if (common) LoadPatternsFromIni(*common);
    InvalidateSkinIndex();
}

void LoadSkinSections(const TsStoredSkin* stored, const TsIniFile* common) {
    SectionTable().clear();
    InvalidateSkinIndex();
    GradientRoom() = TsGradientRoom{sSkinGradientBytes, false};
    TsSkinData& data = GlobalSkinData();
    if (const auto& file = data.SkinFile) {
        data.Version = 0;
        data.Author.clear();
        data.Description.clear();
        if (const std::string* v = file->Value("GLOBALINFO", "VERSION")) data.Version = ReadVersion(*v);
        if (const std::string* v = file->Value("GLOBALINFO", "AUTHOR")) data.Author = *v;
        if (const std::string* v = file->Value("GLOBALINFO", "DESCRIPTION")) data.Description = *v;
        LoadSectionsFromIni(*file);
    } else if (stored) {
        for (const TsSkinGeneral& g : stored->GeneralData) {
            TsSectionInfo rec;
            try {
                FillSection(rec, g);
            } catch (const std::exception& e) {
                ReportSectionFailure(g.SectionName, e);
            }
            SectionTable().push_back(std::move(rec));
        }
    }
    InvalidateSkinIndex();
    if (common) AppendCommonSections(*common);
    InvalidateSkinIndex();
    if (GradientRoom().Exceeded)
        qWarning("The skin's gradients take more than %zu bytes together; those beyond are left out.",
                 sSkinGradientBytes);
}

}  // namespace tarnlok
