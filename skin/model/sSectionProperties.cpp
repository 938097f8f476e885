/*
 * Describes each section property once in a table of variant kinds and walks that table to set a
 * stored section's defaults, to copy a stored section into a loaded one, and to fill a loaded
 * section from an option file's keys. The option-file path looks up each key through the caller's
 * `own` function. A lacking value falls back to the parent section for inherited properties, else
 * to the file fallback. Gradient costs are charged against an optional shared TsGradientRoom.
 * ReadFileInteger is the number reader behind every integer, colour and bevel key.
 */
#include "skin/model/sSectionProperties.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace tarnlok {

namespace {

using G = TsSkinGeneral;
using S = TsSectionInfo;

// kAny and kAnyMax span all of int32, so clamping to them only keeps a 64-bit read value within 32
// bits: a file value of $1FFFFFFFF becomes 2147483647.
constexpr std::int32_t kAny = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAnyMax = std::numeric_limits<std::int32_t>::max();
// Percentages and transparencies: far beyond any meaningful value, and
// small enough for the painters' arithmetic.
constexpr std::int32_t kPercentMin = -1000;
// Percent properties are kept within -1000 .. 1000, so a file value of 5000 loads as 1000.
constexpr std::int32_t kPercentMax = 1000;

// Colours and plain integers get the full int32 range as their bounds.
TsIntegerProperty Integer(std::int32_t G::*stored, std::int32_t S::*loaded, std::int32_t storedDefault,
                          std::int32_t fileFallback) {
    return {stored, loaded, storedDefault, fileFallback, kAny, kAnyMax};
}

// Percentages default to 0 both when stored and when read from a file.
TsIntegerProperty Percent(std::int32_t G::*stored, std::int32_t S::*loaded) {
    return {stored, loaded, 0, 0, kPercentMin, kPercentMax};
}

// The order here is the order in which both FillSection overloads write fields. Entries with a
// null FileKey (SectionName, ShadowDontUse) are skipped when reading an option file. Entries
// marked false for Inherited never take a value from the parent.
const std::vector<TsSectionProperty> kProperties = {
    {"SectionName", nullptr, false, TsTextProperty{&G::SectionName, &S::ClassName, nullptr, "", ""}},
    {"ParentClass", "PARENTCLASS", false, TsTextProperty{&G::ParentClass, &S::ParentClass, nullptr, "", ""}},
    {"Color", "COLOR", true, Integer(&G::Color, &S::Color, 0xFFFFFF, 0xFFFFFF)},
    {"Bevel", "BEVEL", true, TsBevelProperty{&G::Bevel, &S::Bevel}},
    {"ShadowBlur", "SHADOWBLUR", true, Integer(&G::ShadowBlur, &S::ShadowBlur, 6, 6)},
    {"ShadowColor", "SHADOWCOLOR", false, Integer(&G::ShadowColor, &S::ShadowColor, 0, 0)},
    {"ShadowDontUse", nullptr, false, TsBooleanProperty{&G::ShadowDontUse, nullptr, false}},
    {"ShadowEnabled", "SHADOWENABLED", true, TsBooleanProperty{&G::ShadowEnabled, &S::ShadowEnabled, false}},
    {"ReservedBoolean", "RESERVEDBOOLEAN", true,
     TsBooleanProperty{&G::ReservedBoolean, &S::ReservedBoolean, false}},
    {"ShadowOffset", "SHADOWOFFSET", true, Integer(&G::ShadowOffset, &S::ShadowOffset, 3, 3)},
    {"ShadowTransparency", "SHADOWTRANSPARENCY", true,
     Integer(&G::ShadowTransparency, &S::ShadowTransparency, 60, 50)},
    {"FontColor", "FONTCOLOR", true,
     TsFontColorsProperty{&G::FontColor, &S::FontColor, "0 -1 -1 -1 -1", {"TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM"}}},
    {"HotFontColor", "HOTFONTCOLOR", true,
     TsFontColorsProperty{&G::HotFontColor, &S::HotFontColor, "0 -1 -1 -1 -1",
                          {"HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM"}}},
    {"Transparency", "TRANSPARENCY", true, Percent(&G::Transparency, &S::Transparency)},
    {"GradientPercent", "GRADIENTPERCENT", true, Percent(&G::GradientPercent, &S::GradientPercent)},
    {"GradientData", "GRADIENTDATA", true,
     TsTextProperty{&G::GradientData, &S::GradientData, &S::GradientArray, "", " "}},
    {"ImagePercent", "IMAGEPERCENT", true, Percent(&G::ImagePercent, &S::ImagePercent)},
    {"ShowFocus", "SHOWFOCUS", true, TsBooleanProperty{&G::ShowFocus, &S::ShowFocus, false}},
    {"FadingEnabled", "FADINGENABLED", true, TsBooleanProperty{&G::FadingEnabled, &S::FadingEnabled, false}},
    {"FadingIntervalIn", "FADINGINTERVALIN", true, Integer(&G::FadingIntervalIn, &S::FadingIntervalIn, 5, 5)},
    {"FadingIntervalOut", "FADINGINTERVALOUT", true, Integer(&G::FadingIntervalOut, &S::FadingIntervalOut, 5, 5)},
    {"FadingIterations", "FADINGITERATIONS", true, Integer(&G::FadingIterations, &S::FadingIterations, 5, 5)},
    {"HotColor", "HOTCOLOR", true, Integer(&G::HotColor, &S::HotColor, 0xFFFFFF, 0xFFFFFF)},
    {"HotTransparency", "HOTTRANSPARENCY", true, Percent(&G::HotTransparency, &S::HotTransparency)},
    {"HotBevel", "HOTBEVEL", true, TsBevelProperty{&G::HotBevel, &S::HotBevel}},
    {"HotGradientPercent", "HOTGRADIENTPERCENT", true, Percent(&G::HotGradientPercent, &S::HotGradientPercent)},
    {"HotGradientData", "HOTGRADIENTDATA", true,
     TsTextProperty{&G::HotGradientData, &S::HotGradientData, &S::HotGradientArray, "", ""}},
    {"HotImagePercent", "HOTIMAGEPERCENT", true, Percent(&G::HotImagePercent, &S::HotImagePercent)},
    {"BorderColor1", "BORDERCOLOR1", true, Integer(&G::BorderColor1, &S::BorderColor1, 0, 0)},
    {"BorderColor2", "BORDERCOLOR2", true, Integer(&G::BorderColor2, &S::BorderColor2, 0, 0)},
};

// Clamps in 64 bits before narrowing, so the cast never wraps.
std::int32_t Clamp(long long v, const TsIntegerProperty& p) {
    return static_cast<std::int32_t>(std::clamp<long long>(v, p.Min, p.Max));
}

// Absent, empty and -1 count as lacking.
const std::string* Present(const std::string* value) {
    // Only the trimmed copy is tested; the original, untrimmed pointer is returned. So " -1 "
    // counts as lacking, while "-01" does not.
    if (!value) return nullptr;
    const std::string t = Trim(*value);
    return t.empty() || t == "-1" ? nullptr : value;
}

// A colour or integer key's value; none when lacking or unreadable.
std::optional<long long> IntegerOf(const std::string* value) {
    // Because "-1" counts as lacking, a file can never set -1 explicitly; the property then falls
    // back to the parent or the fallback. Text that cannot be read, such as "abc", also gives
    // none.
    if (!Present(value)) return std::nullopt;
    return ReadFileInteger(*value);
}

}  // namespace

const std::vector<TsSectionProperty>& SectionProperties() { return kProperties; }

const TsSectionProperty* FindSectionProperty(const std::string& formName) {
    // The map is built once, on the first call. Its pointers stay valid because kProperties is a
    // static that is never changed. With duplicate names, emplace keeps the first entry.
    static const std::unordered_map<std::string, const TsSectionProperty*> byName = [] {
        std::unordered_map<std::string, const TsSectionProperty*> map;
        for (const TsSectionProperty& p : kProperties) map.emplace(p.FormName, &p);
        return map;
    }();
    const auto it = byName.find(formName);
    return it == byName.end() ? nullptr : it->second;
}

// Every stored member named in the table gets its default, including stored-only ones such as
// ShadowDontUse.
TsSkinGeneral::TsSkinGeneral() { SetStoredDefaults(*this); }

void SetStoredDefaults(TsSkinGeneral& g) {
    for (const TsSectionProperty& p : kProperties) {
        std::visit(
            [&g](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                // Bevel kinds carry no StoredDefault, so they always start as cbNone.
                if constexpr (std::is_same_v<K, TsBevelProperty>) g.*k.Stored = cbNone;
                else g.*k.Stored = k.StoredDefault;
            },
            p.Kind);
    }
}

void FillSection(TsSectionInfo& target, const TsSkinGeneral& stored) {
    for (const TsSectionProperty& p : kProperties) {
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, TsTextProperty>) {
                    // ParseGradientData may throw, which leaves the fields of later properties
                    // untouched.
                    target.*k.Loaded = stored.*k.Stored;
                    if (k.Parsed) target.*k.Parsed = ParseGradientData(target.*k.Loaded);
                } else if constexpr (std::is_same_v<K, TsIntegerProperty>) {
                    // Stored integers are clamped too: a stored Transparency of 1500 loads as
                    // 1000.
                    target.*k.Loaded = Clamp(stored.*k.Stored, k);
                } else if constexpr (std::is_same_v<K, TsBooleanProperty>) {
                    // A boolean with no Loaded member is stored only and has nothing to copy.
                    if (k.Loaded) target.*k.Loaded = stored.*k.Stored;
                } else if constexpr (std::is_same_v<K, TsBevelProperty>) {
                    target.*k.Loaded = stored.*k.Stored;
                } else {
                    // The stored text holds five words: the colour, then the left, top, right and
                    // bottom contours.
                    target.*k.Loaded = ParseFontColors(stored.*k.Stored);
                }
            },
            p.Kind);
    }
}

void FillSection(TsSectionInfo& target, const TsKeyLookup& own, const TsSectionInfo* parent,
                 TsGradientRoom* room) {
    // Takes the cost of a gradient from the room; false when it does not fit.
    auto fits = [room](const std::string& text, const TsGradArray& segments) {
        // Without a room, gradients are unlimited.
        if (!room) return true;
        // For example, a 20-character text with 3 segments costs 20 + 3 *
        // sizeof(TsGradientSegment) bytes.
        const std::size_t cost = text.size() + segments.size() * sizeof(TsGradientSegment);
        // On refusal nothing is taken from Bytes. Exceeded stays set for every later section that
        // shares this room.
        if (cost > room->Bytes) {
            room->Exceeded = true;
            return false;
        }
        room->Bytes -= cost;
        return true;
    };
    for (const TsSectionProperty& p : kProperties) {
        if (!p.FileKey) continue;
        // For a non-inherited property `from` is null, so every fallback below skips the parent.
        const TsSectionInfo* from = p.Inherited ? parent : nullptr;
        const std::string* value = own(p.FileKey);
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, TsTextProperty>) {
                    if (!k.Parsed) {
                        // A non-inherited plain text, such as ParentClass, takes any value the key
                        // has, even an empty or "-1" one. Only a missing key takes the fallback.
                        if (!p.Inherited) target.*k.Loaded = value ? *value : std::string(k.FileFallback);
                        else if (Present(value)) target.*k.Loaded = *value;
                        else target.*k.Loaded = from ? from->*k.Loaded : std::string(k.FileFallback);
                        return;
                    }
                    // The section's own gradient is parsed before it is charged. If it does not
                    // fit, the code goes to the file fallback, not to the parent's copy.
                    if (Present(value)) {
                        target.*k.Loaded = *value;
                        target.*k.Parsed = ParseGradientData(*value);
                        if (fits(target.*k.Loaded, target.*k.Parsed)) return;
                    } else if (from && fits(from->*k.Loaded, from->*k.Parsed)) {
                        target.*k.Loaded = from->*k.Loaded;
                        target.*k.Parsed = from->*k.Parsed;
                        return;
                    }
                    // This is reached when the own gradient does not fit, or there is no parent,
                    // or the parent's copy does not fit. The fallback text is parsed but not
                    // charged.
                    target.*k.Loaded = k.FileFallback;
                    target.*k.Parsed = ParseGradientData(target.*k.Loaded);
                } else if constexpr (std::is_same_v<K, TsIntegerProperty>) {
                    // Without a parent, a non-inherited integer such as ShadowColor takes its
                    // FileFallback.
                    if (const auto n = IntegerOf(value)) target.*k.Loaded = Clamp(*n, k);
                    else target.*k.Loaded = from ? from->*k.Loaded : k.FileFallback;
                } else if constexpr (std::is_same_v<K, TsBooleanProperty>) {
                    // Any present value other than TRUE (in any case, with blanks trimmed) loads
                    // as false: "yes" gives false. A lacking value defers to the parent.
                    if (Present(value)) target.*k.Loaded = UpperCase(Trim(*value)) == "TRUE";
                    else target.*k.Loaded = from ? from->*k.Loaded : false;
                } else if constexpr (std::is_same_v<K, TsBevelProperty>) {
                    const auto n = IntegerOf(value);
                    // Only values from cbNone to cbLoweredHard are accepted; 7 falls back like a
                    // missing key.
                    if (n && *n >= cbNone && *n <= cbLoweredHard) target.*k.Loaded = static_cast<TsControlBevel>(*n);
                    else target.*k.Loaded = from ? from->*k.Loaded : cbNone;
                } else {
                    const TsFontColors* base = from ? &(from->*k.Loaded) : nullptr;
                    auto one = [&](const std::string* v, TsColor TsFontColors::*field, TsColor fallback) -> TsColor {
                        if (const auto n = IntegerOf(v)) {
                            // Each of the five colours falls back on its own. With only TCLEFT=255
                            // and no parent, the result is {0, 255, -1, -1, -1}.
                            return static_cast<TsColor>(std::clamp<long long>(*n, kAny, kAnyMax));
                        }
                        return base ? base->*field : fallback;
                    };
                    TsFontColors c;
                    c.Color = one(value, &TsFontColors::Color, 0);
                    c.Left = one(own(k.ContourKeys[0]), &TsFontColors::Left, -1);
                    c.Top = one(own(k.ContourKeys[1]), &TsFontColors::Top, -1);
                    c.Right = one(own(k.ContourKeys[2]), &TsFontColors::Right, -1);
                    c.Bottom = one(own(k.ContourKeys[3]), &TsFontColors::Bottom, -1);
                    target.*k.Loaded = c;
                }
            },
            p.Kind);
    }
}

std::optional<long long> ReadFileInteger(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    int base = 10;
    size_t start = 0;
    bool negative = false;
    // At most one sign is accepted, before any hexadecimal prefix: "-$FF" reads as -255.
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        start = 1;
    }
    // compare is also well defined when start equals the size: "-" alone then fails the emptiness
    // check below.
    if (t.compare(start, 1, "$") == 0) {
        base = 16;
        start += 1;
    } else if (t.size() > start + 1 && t[start] == '0' && (t[start + 1] == 'x' || t[start + 1] == 'X')) {
        base = 16;
        start += 2;
    }
    // A prefix with no digits, such as "0x", is refused, and so is anything with more than 18
    // digits after the sign and prefix.
    if (start >= t.size() || t.size() - start > 18) return std::nullopt;
    // kLimit leaves room for one more step of value * 16 + 15 without overflowing.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 16 - 16;
    long long value = 0;
    for (size_t i = start; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Once the value passes kLimit it stays at kLimit, so long hexadecimal numbers saturate
        // instead of overflowing.
        value = value > kLimit ? kLimit : value * base + digit;
    }
    // Negation cannot overflow, because the value never exceeds the long long maximum.
    return negative ? -value : value;
}

}  // namespace tarnlok
