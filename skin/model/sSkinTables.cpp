// The process-wide skin tables and the look-ups by name.
#include "skin/model/sSkinTables.h"

#include "skin/model/sSkinText.h"

#include <cstdint>
#include <unordered_map>

namespace tarnlok {

// A function-local static, created on first use and shared by every caller for the rest of the
// process.
std::vector<TsSectionInfo>& SectionTable() {
    static std::vector<TsSectionInfo> table;
    return table;
}

std::vector<TsMaskInfo>& MaskTable() {
    static std::vector<TsMaskInfo> table;
    return table;
}

std::vector<TsBigPatternInfo>& BigPatternTable() {
    static std::vector<TsBigPatternInfo> table;
    return table;
}

QImage& ActiveMasterBitmap() {
    static QImage bitmap;
    return bitmap;
}

TsSkinData& GlobalSkinData() {
    static TsSkinData data;
    return data;
}

// Clearing the tables also marks the index stale; the holder then returns to its defaults, with
// Ready true and no manager.
void ResetSkinData() {
    ClearSkinTables();
    GlobalSkinData() = TsSkinData();
}

void ClearSkinTables() {
    MaskTable().clear();
    BigPatternTable().clear();
    ActiveMasterBitmap() = QImage();
    SectionTable().clear();
    // Current also compares table sizes, but a skin loaded with the same counts would pass that
    // check; clearing built_ forces a rebuild.
    InvalidateSkinIndex();
}

bool IsValidSkinIndex(int skinIndex) {
    // The sign is checked before the cast, so a negative index cannot wrap to a huge size_t.
    return skinIndex >= 0 && static_cast<size_t>(skinIndex) < SectionTable().size();
}

bool IsValidMaskIndex(int maskIndex) {
    return maskIndex >= 0 && static_cast<size_t>(maskIndex) < MaskTable().size();
}

// Edits its own copy. Each start walks up the links; a link at or past n becomes -1, and a walk
// stops at -1 or at a position an earlier walk finished.
std::vector<int> CutParentLoops(std::vector<int> parents) {
    const int n = static_cast<int>(parents.size());
    // 0 not yet reached, 1 on the walk under way, 2 finished
    std::vector<std::uint8_t> state(parents.size(), 0);
    std::vector<int> walk;
    for (int start = 0; start < n; ++start) {
        walk.clear();
        for (int i = start; i >= 0 && i < n && state[static_cast<size_t>(i)] == 0;) {
            state[static_cast<size_t>(i)] = 1;
            walk.push_back(i);
            int& next = parents[static_cast<size_t>(i)];
            if (next >= n) next = -1;
            // Example: parents {1, 2, 0}. From 0 the walk reaches 2, whose link 0 is on this walk,
            // so the result is {1, 2, -1}.
            if (next >= 0 && state[static_cast<size_t>(next)] == 1) next = -1;  // the loop closes here
            i = next;
        }
        // Marked finished only after the walk, so a later walk stops here rather than seeing a
        // loop; each position is walked once in all.
        for (int i : walk) state[static_cast<size_t>(i)] = 2;
    }
    return parents;
}

namespace {

// Distinct from -1, which is a settled "no entry"; memo vectors start filled with this value.
constexpr int kUnknown = -2;

// The tables indexed by name. Masks and big patterns are found by section
// and property name; a section's result for a property is its own entry or
// else its parent's, worked out once per section and property and kept.
class SkinIndex {
public:
    // The index of the current tables, rebuilt when they changed.
    static SkinIndex& Current() {
        // Rebuilt when never built, invalidated, or when any table's size differs from the last
        // Build's.
        SkinIndex& index = Instance();
        if (!index.built_ || index.sections_ != SectionTable().size() || index.masks_ != MaskTable().size() ||
            index.patterns_ != BigPatternTable().size())
            index.Build();
        return index;
    }
    static void Invalidate() { Instance().built_ = false; }

    // Upper-casing makes the match ignore ASCII case; a duplicate name gives the first section, as
    // try_emplace keeps the existing entry.
    int Section(const std::string& name) const {
        const auto it = sectionByName_.find(UpperCase(name));
        return it == sectionByName_.end() ? -1 : it->second;
    }
    // The entry for the section at skinIndex (with its own name) or the nearest of its parents.
    int Mask(int skinIndex, const std::string& property) { return Resolve(maskBy_, maskMemo_, skinIndex, property); }
    int Pattern(int skinIndex, const std::string& property) {
        return Resolve(patternBy_, patternMemo_, skinIndex, property);
    }
    // The same for a name other than the section's own, which is searched
    // first; the parents follow as for the section.
    int MaskNamed(int skinIndex, const std::string& name, const std::string& property) {
        return ResolveNamed(maskBy_, maskMemo_, skinIndex, name, property);
    }
    int PatternNamed(int skinIndex, const std::string& name, const std::string& property) {
        return ResolveNamed(patternBy_, patternMemo_, skinIndex, name, property);
    }
    // The painters' masks and patterns of a section, found when the index was built.
    const TsSectionLinks& Links(int skinIndex) const { return links_[static_cast<size_t>(skinIndex)]; }

private:
    static SkinIndex& Instance() {
        static SkinIndex index;
        return index;
    }

    using ByName = std::unordered_map<std::string, int>;
    using Memo = std::unordered_map<std::string, std::vector<int>>;

    // The length prefix keeps the joint unambiguous: section "AB" with property "C" gives "2:ABC",
    // section "A" with "BC" gives "1:ABC".
    static std::string Key(const std::string& section, const std::string& property) {
        std::string key = std::to_string(section.size());
        key += ':';
        key += section;
        key += property;
        return key;
    }

    // A duplicate key keeps the lowest position, since try_emplace does not overwrite.
    template <typename Table>
    static void IndexTable(const Table& table, ByName& by) {
        by.clear();
        by.reserve(table.size());
        for (size_t i = 0; i < table.size(); ++i)
            by.try_emplace(Key(table[i].SectionName, table[i].PropertyName), static_cast<int>(i));
    }

    // Order matters: the name map before the parent links (Section reads it), loops cut before any
    // chain walk, and the memos cleared because their vectors are sized for the old section count.
    void Build() {
        const auto& sections = SectionTable();
        sections_ = sections.size();
        masks_ = MaskTable().size();
        patterns_ = BigPatternTable().size();
        sectionByName_.clear();
        sectionByName_.reserve(sections.size());
        upperNames_.resize(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) {
            upperNames_[i] = UpperCase(sections[i].ClassName);
            sectionByName_.try_emplace(upperNames_[i], static_cast<int>(i));
        }
        // -1 where a section has no parent or names one that no section has.
        std::vector<int> parents(sections.size(), -1);
        for (size_t i = 0; i < sections.size(); ++i) {
            const std::string& parent = sections[i].ParentClass;
            // A section that names itself has no parent.
            if (!parent.empty() && !SameText(parent, sections[i].ClassName)) parents[i] = Section(parent);
        }
        parent_ = CutParentLoops(std::move(parents));
        IndexTable(MaskTable(), maskBy_);
        IndexTable(BigPatternTable(), patternBy_);
        maskMemo_.clear();
        patternMemo_.clear();
        built_ = true;
        links_.assign(sections.size(), TsSectionLinks());
        for (size_t i = 0; i < sections.size(); ++i) {
            TsSectionLinks& l = links_[i];
            const int si = static_cast<int>(i);
            l.BorderMask = Mask(si, "BORDERSMASK");
            l.Pattern = Mask(si, "PATTERN");
            l.HotPattern = Mask(si, "HOTPATTERN");
            l.BigPattern = Pattern(si, "PATTERN");
            l.HotBigPattern = Pattern(si, "HOTPATTERN");
        }
    }

    // Walks up parent_ until a section has a memo answer or its own entry, then stores the result
    // for every section passed. Example: chain 3 -> 1 -> 0 with entry 7 at 0 gives 7 to all three,
    // and a later query for 1 reads it from the memo; with no entry anywhere, all three get -1.
    int Resolve(const ByName& by, Memo& memo, int skinIndex, const std::string& property) {
        auto& known = memo[property];
        if (known.empty()) known.assign(sections_, kUnknown);
        // Up the chain until an answer is known or found, then down again.
        std::vector<int> path;
        int found = -1;
        for (int i = skinIndex; i >= 0; i = parent_[static_cast<size_t>(i)]) {
            if (known[static_cast<size_t>(i)] != kUnknown) {
                found = known[static_cast<size_t>(i)];
                break;
            }
            path.push_back(i);
            // Only the section name is upper-cased; the property must match as given.
            const auto it = by.find(Key(upperNames_[static_cast<size_t>(i)], property));
            if (it != by.end()) {
                found = it->second;
                break;
            }
        }
        for (int i : path) known[static_cast<size_t>(i)] = found;
        return found;
    }

    // The caller's name is searched directly and not memoized; failing that, the search skips the
    // section at skinIndex and resolves from the parent its ParentClass names.
    int ResolveNamed(const ByName& by, Memo& memo, int skinIndex, const std::string& name,
                     const std::string& property) {
        const auto it = by.find(Key(UpperCase(name), property));
        if (it != by.end()) return it->second;
        const std::string& parent = SectionTable()[static_cast<size_t>(skinIndex)].ParentClass;
        // A missing parent, or one bearing the name just searched, gives -1.
        if (parent.empty() || SameText(parent, name)) return -1;
        const int p = Section(parent);
        return p < 0 ? -1 : Resolve(by, memo, p, property);
    }

    bool built_ = false;
    // Table sizes at the last Build, which Current compares with the present ones.
    size_t sections_ = 0, masks_ = 0, patterns_ = 0;
    ByName sectionByName_;           // upper-case name -> first section of that name
    // ClassName upper-cased once per section, used to form keys in Resolve.
    std::vector<std::string> upperNames_;
    std::vector<int> parent_;        // parent section, loops cut; -1 for none
    ByName maskBy_, patternBy_;   // section and property -> first entry
    Memo maskMemo_, patternMemo_;    // property -> result per section (kUnknown until asked)
    std::vector<TsSectionLinks> links_;
};

// Callers check the index first; the name match ignores ASCII case.
bool OwnName(int skinIndex, const std::string& name) {
    return SameText(SectionTable()[static_cast<size_t>(skinIndex)].ClassName, name);
}

}  // namespace

void InvalidateSkinIndex() { SkinIndex::Invalidate(); }

int GetSkinIndex(const std::string& name) {
    // With no sections, -1 comes back without building the index.
    if (SectionTable().empty()) return -1;
    return SkinIndex::Current().Section(name);
}

int GetMaskIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) {
    if (!IsValidSkinIndex(skinIndex) || sectionName.empty()) return -1;
    SkinIndex& index = SkinIndex::Current();
    return OwnName(skinIndex, sectionName) ? index.Mask(skinIndex, propertyName)
                                           : index.MaskNamed(skinIndex, sectionName, propertyName);
}

int GetBigPatternIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) {
    // Only big patterns wait for Ready; masks are found while a skin changes.
    if (!GlobalSkinData().Ready || !IsValidSkinIndex(skinIndex) || sectionName.empty()) return -1;
    SkinIndex& index = SkinIndex::Current();
    return OwnName(skinIndex, sectionName) ? index.Pattern(skinIndex, propertyName)
                                           : index.PatternNamed(skinIndex, sectionName, propertyName);
}

TsSectionLinks SectionLinks(int skinIndex, const std::string& sectionName) {
    TsSectionLinks links;
    if (!IsValidSkinIndex(skinIndex) || sectionName.empty()) return links;
    // Build resolved these without regard to Ready, hence the clearing below; the other branch
    // already gets -1 from GetBigPatternIndex.
    if (OwnName(skinIndex, sectionName)) {
        links = SkinIndex::Current().Links(skinIndex);
    } else {
        links.BorderMask = GetMaskIndex(skinIndex, sectionName, "BORDERSMASK");
        links.Pattern = GetMaskIndex(skinIndex, sectionName, "PATTERN");
        links.HotPattern = GetMaskIndex(skinIndex, sectionName, "HOTPATTERN");
        links.BigPattern = GetBigPatternIndex(skinIndex, sectionName, "PATTERN");
        links.HotBigPattern = GetBigPatternIndex(skinIndex, sectionName, "HOTPATTERN");
    }
    if (!GlobalSkinData().Ready) links.BigPattern = links.HotBigPattern = -1;
    return links;
}

}  // namespace tarnlok
