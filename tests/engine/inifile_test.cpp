#include "engine/inifile.h"

#include <ini.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

// What a reader made of a text: each value as "[section] name=value", and
// the number it returned. A value "bad" is refused, as a handler may.
struct Reading {
    std::vector<std::string> values;
    int result = 0;
    bool operator==(const Reading&) const = default;
};

bool Record(void* user, const char* section, const char* name, const char* value) {
    static_cast<Reading*>(user)->values.push_back(std::string("[") + section + "] " + name + "=" + value);
    return std::strcmp(value, "bad") != 0;
}

void PrintTo(const Reading& r, std::ostream* out) {
    *out << r.result << ":";
    for (const auto& v : r.values) *out << " {" << v << "}";
}

// The project's reader, which the Windows build uses, takes every text as
// Debian's libinih, which the Linux build uses, does.
TEST(IniFileTest, ReadsEveryTextAsLibinihDoes) {
    const std::string longValue(230, 'v');
    const std::string texts[] = {
        "",
        "[Engine]\nEmptyPasswordPassPhrase = palmyre\n",
        "\xEF\xBB\xBF[Engine]\r\nEmptyPasswordPassPhrase=caf\xC3\xA9 noir\r\n",
        "; comment\n# comment\n[ Engine ]\n  name : value ; a comment\nname2 = a;b\n",
        "[Engine]\nname = first\n  second line\n\tthird\n[Other]\n  orphan\n",
        "no section = here\n[Engine\nnonsense\nx = bad\ny = 1\n",
        "[Engine]\nname = " + longValue + "\nafter = 1\n",
        "[" + std::string(70, 's') + "]\n" + std::string(70, 'n') + " = v\n  more\n",
        std::string("[Engine]\nname = a\0hidden\nx = 1\n", 31),  // the text ends at a NUL
        "[Engine]\nempty =\n= no name\nlast = no line end",
    };
    for (const std::string& text : texts) {
        Reading ours;
        ours.result = ParseIniText(text, Record, &ours);
        Reading theirs;
        theirs.result = ini_parse_string(
            text.c_str(),
            [](void* user, const char* section, const char* name, const char* value) {
                return Record(user, section, name, value) ? 1 : 0;
            },
            &theirs);
        EXPECT_EQ(ours, theirs) << text;
    }
}

}  // namespace
}  // namespace tarnlok
