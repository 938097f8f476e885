// The texts of a skin: case helpers and the parsing of the colour and
// gradient texts of a section.
#include "skin/model/sSkinText.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace tarnlok {

// Only ASCII a to z change; other bytes, UTF-8 ones included, pass through.
std::string UpperCase(const std::string& s) {
    std::string r = s;
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

// All blanks give an empty string; "  ab \n" gives "ab".
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool SameText(const std::string& a, const std::string& b) {
    // Differing lengths fail at once; bytes are then compared with a to z folded to upper case.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

namespace {

// Runs of separators count as one and the ends are ignored: "1;;2;" gives "1" and "2".
std::vector<std::string> SplitWords(const std::string& text, const std::string& separators) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && separators.find(text[i]) != std::string::npos) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && separators.find(text[j]) == std::string::npos) ++j;
        words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// A decimal 32-bit integer, blanks round it allowed; throws otherwise.
std::int32_t ToInt(const std::string& word) {
    size_t b = word.find_first_not_of(" \t");
    size_t e = word.find_last_not_of(" \t");
    if (b == std::string::npos) throw std::invalid_argument("'' is not a valid integer value");
    const char* first = word.data() + b;
    const char* last = word.data() + e + 1;
    // from_chars takes no leading '+', so it is skipped; the whole trimmed word must then parse,
    // and an empty word, an out-of-range value or stray characters throw.
    if (*first == '+') ++first;
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) {
        throw std::invalid_argument("'" + word + "' is not a valid integer value");
    }
    return value;
}

}  // namespace

TsGradArray ParseGradientData(const std::string& text) {
    const std::vector<std::string> words = SplitWords(text, ";");
    // Whole groups of five only: twelve words give two segments and the last two words go unused;
    // each group's fifth word is never read. A bad number throws out of this function.
    TsGradArray segments(words.size() / 5);
    for (size_t i = 0; i < segments.size(); ++i) {
        TsGradientSegment& s = segments[i];
        s.Color1 = ToInt(words[i * 5]);
        s.Color2 = ToInt(words[i * 5 + 1]);
        // Narrowed to eight bits, so 300 becomes 44.
        s.Percent = static_cast<std::uint8_t>(ToInt(words[i * 5 + 2]));
        s.Mode = ToInt(words[i * 5 + 3]);
        s.Reserved = 0;
    }
    return segments;
}

TsFontColors ParseFontColors(const std::string& text) {
    const TsFontColors plain{0, -1, -1, -1, -1};
    const std::vector<std::string> words = SplitWords(text, " ");
    if (words.size() != 5) return plain;
    try {
        // A word that is not an integer also gives the plain colours.
        return TsFontColors{ToInt(words[0]), ToInt(words[1]), ToInt(words[2]), ToInt(words[3]), ToInt(words[4])};
    } catch (const std::invalid_argument&) {
        return plain;
    }
}

std::filesystem::path PathOf(const std::string& utf8Name) {
    // Built from a u8string so the bytes are taken as UTF-8, not as the narrow code page.
    return std::filesystem::path(std::u8string(utf8Name.begin(), utf8Name.end()));
}

std::string NameOf(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::string ShownName(std::string name) {
#ifdef _WIN32
    for (char& c : name) {
        // Only on Windows; elsewhere the name is returned unchanged.
        if (c == '/') c = '\\';
    }
#endif
    return name;
}

}  // namespace tarnlok
