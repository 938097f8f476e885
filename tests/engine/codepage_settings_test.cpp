/*
 * Tests the conversion of UTF-8 text to Windows-1252 bytes and the loading of engine settings from
 * a config file. The conversion test runs a table of inputs, each with the bytes it should give or
 * no result where it must refuse. The settings tests write small config files into a temporary
 * folder, and they change XDG_CONFIG_HOME and HOME to see where the default settings path points.
 */
#include "engine/codepage.h"
#include "engine/settings.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarnlok {
namespace {

TEST(CodePageTest, MapsToWindows1252OrRefuses) {
    struct Case {
        std::string utf8;
        std::optional<std::string> bytes;
    };
    // An empty optional means the conversion refuses. That covers malformed UTF-8 (cut short,
    // overlong, surrogate, a stray 0xFF) and code points with no 1252 byte, such as U+0081.
    const Case cases[] = {
        {"", std::string()},
        {"plain ASCII 123", std::string("plain ASCII 123")},
        {"\xC3\xA9t\xC3\xA9", std::string("\xE9t\xE9")},              // été
        {"\xE2\x82\xAC", std::string("\x80")},                          // euro sign
        {"\xC5\xB8", std::string("\x9F")},                              // Y with diaeresis
        {"\xC2\xA0\xC3\xBF", std::string("\xA0\xFF")},                  // edges of the Latin-1 half
        {"\xC2\x81", std::nullopt},                                     // U+0081: no byte in 1252
        {"\xCE\xA9", std::nullopt},                                     // Greek omega
        {"\xF0\x9F\x94\x91", std::nullopt},                             // emoji
        {"\xC3", std::nullopt},                                         // cut short
        {"\xC0\xAF", std::nullopt},                                     // overlong
        {"\xED\xA0\x80", std::nullopt},                                 // surrogate
        {"\xFF", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
}

TEST(SettingsTest, ReadsThePassPhraseAndDefaultsWithoutAFile) {
    test::TempDir dir;
    EXPECT_EQ(LoadEngineSettings(dir / "missing.conf").emptyPasswordPassPhrase, "palmyre");

    // Only the key under [Engine] counts; the same key under [Other] is ignored, and the UTF-8 é
    // is stored as the single byte 0xE9.
    test::WriteAll(dir / "a.conf", "[Other]\nEmptyPasswordPassPhrase = no\n[Engine]\nEmptyPasswordPassPhrase = caf\xC3\xA9 noir\n");
    EXPECT_EQ(LoadEngineSettings(dir / "a.conf").emptyPasswordPassPhrase, "caf\xE9 noir");

    // Omega has no 1252 byte, so loading throws rather than keeping the phrase.
    test::WriteAll(dir / "b.conf", "[Engine]\nEmptyPasswordPassPhrase = \xCE\xA9\n");
    EXPECT_THROW(LoadEngineSettings(dir / "b.conf"), SettingsError);
    test::WriteAll(dir / "c.conf", "[Engine\nnonsense\n");
    EXPECT_THROW(LoadEngineSettings(dir / "c.conf"), SettingsError);
}

TEST(SettingsTest, LooksUnderTheUsersConfigFolder) {
    // The values are copied into strings first, because setenv may invalidate pointers that getenv
    // returned.
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/cfg/tarnlok/tarnlok.conf");
    unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset, the path falls back to $HOME/.config.
    EXPECT_EQ(DefaultSettingsPath(), "/home/u/.config/tarnlok/tarnlok.conf");
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace tarnlok
