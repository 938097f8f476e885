// The properties of a skin section, each described once: its name in a
// window description (a stored skin), its key in an option file, the member
// it fills in the stored section (TsSkinGeneral) and in the loaded one
// (TsSectionInfo), and its default in each source. The stored section's
// defaults, the copy of a stored section into the section table and the
// reading of an option file's section all come from this one table; the
// window-description reader finds its properties here by name.
#pragma once

#include "skin/model/sSkinText.h"
#include "skin/model/sSkinTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnlok {

// A text. With Parsed set it is a gradient description, parsed into that
// member as well.
struct TsTextProperty {
    std::string TsSkinGeneral::*Stored;
    std::string TsSectionInfo::*Loaded;
    TsGradArray TsSectionInfo::*Parsed;
    const char* StoredDefault;
    const char* FileFallback;
};

// A 32-bit integer or colour. Loaded values are kept within Min .. Max, so
// that the painters' arithmetic on percentages cannot overflow.
struct TsIntegerProperty {
    std::int32_t TsSkinGeneral::*Stored;
    std::int32_t TsSectionInfo::*Loaded;
    std::int32_t StoredDefault;
    std::int32_t FileFallback;
    std::int32_t Min;
    std::int32_t Max;
};

// A boolean; "TRUE" or "FALSE" (any case) in an option file, false when
// missing. Loaded is null for a property that is only stored.
struct TsBooleanProperty {
    bool TsSkinGeneral::*Stored;
    bool TsSectionInfo::*Loaded;
    bool StoredDefault;
};

// A TsControlBevel; 0 to 4 in an option file, cbNone when missing.
struct TsBevelProperty {
    TsControlBevel TsSkinGeneral::*Stored;
    TsControlBevel TsSectionInfo::*Loaded;
};

// The text colour and its four contours: one text of five words in a window
// description, five integer keys in an option file (the property's key for
// the text colour, then ContourKeys for left, top, right and bottom).
struct TsFontColorsProperty {
    std::string TsSkinGeneral::*Stored;
    TsFontColors TsSectionInfo::*Loaded;
    const char* StoredDefault;
    const char* ContourKeys[4];
};

struct TsSectionProperty {
    const char* FormName;  // in a window description
    const char* FileKey;   // in an option file; null when not read from one
    bool Inherited;        // an option file's section without it takes its parent's
    std::variant<TsTextProperty, TsIntegerProperty, TsBooleanProperty, TsBevelProperty, TsFontColorsProperty> Kind;
};

// Every property, in published order; a loaded section is filled in this order.
const std::vector<TsSectionProperty>& SectionProperties();
// The property of that name in a window description, or null.
const TsSectionProperty* FindSectionProperty(const std::string& formName);

// The stored section's defaults.
void SetStoredDefaults(TsSkinGeneral& section);

// Fills a loaded section from a stored one, property by property. A
// gradient that cannot be read throws, leaving the later fields as they were.
void FillSection(TsSectionInfo& target, const TsSkinGeneral& stored);

// Room for the gradients of an option file's sections: the bytes of their
// texts and segments together. A gradient that does not fit is left out
// (the property takes its fallback) and Exceeded is set.
struct TsGradientRoom {
    std::size_t Bytes = 0;
    bool Exceeded = false;
};

// Fills a loaded section from an option file's section. `own` gives the
// section's value for a key, or null. A value that is missing, empty, -1 or
// cannot be read counts as lacking: the property then comes from `parent`
// (the loaded parent section; null when there is none) unless it is not
// inherited, and else takes its fallback. An inherited gradient is taken
// as the parent has it, text and segments. ClassName is left to the caller.
// A gradient of the section's own that cannot be read throws, as above.
using TsKeyLookup = std::function<const std::string*(const char* key)>;
void FillSection(TsSectionInfo& target, const TsKeyLookup& own, const TsSectionInfo* parent,
                 TsGradientRoom* room = nullptr);

// An integer as option files write it: decimal, or hexadecimal after "$" or
// "0x", of at most 18 digits; blanks round it are allowed.
std::optional<long long> ReadFileInteger(const std::string& text);

}  // namespace tarnlok
