// Parsing of the section texts and the look-ups by name.
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tarnlok;

// Words are split on ';' with empty words skipped and taken in groups of five; a trailing group
// shorter than five is dropped, so 14 words make 2 segments and 15 make 3.
TEST(ParseGradientData, SplitsWordsIntoSegmentsOfFive) {
    struct Case {
        const char* text;
        size_t segments;
    };
    const Case cases[] = {
        {"", 0},
        {" ", 0},
        {"N/A", 0},
        {"1;2;3;0;0", 1},
        {";;;1;2;;3;0;0;;", 1},                     // runs and leading separators count once
        {"1;2;3;0;0;4;5;6;0;0;7;8;9;0", 2},         // 14 words: the surplus is ignored
        {"1;2;3;0;0;4;5;6;0;0;7;8;9;0;0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGradientData(c.text).size(), c.segments);
    }
    const TsGradArray g = ParseGradientData("12632256;7763316;25;0;0;7763316;12829635;110;1;0");
    ASSERT_EQ(g.size(), 2u);
    // 12632256 is 0xC0C0C0 and 7763316 is 0x767574; the colours are kept as read.
    EXPECT_EQ(g[0], (TsGradientSegment{0xC0C0C0, 0x767574, 25, 0, 0}));
    EXPECT_EQ(g[1].Percent, 110);  // not clamped
    EXPECT_EQ(g[1].Mode, 1);
}

TEST(ParseGradientData, NonNumericUsedWordFails) {
    EXPECT_THROW(ParseGradientData("1;2;x;0;0"), std::invalid_argument);
    // 99999999999 does not fit an int, and that too is reported as invalid_argument.
    EXPECT_THROW(ParseGradientData("1;99999999999;3;0;0"), std::invalid_argument);
    // Only the first four words of each group are converted, so neither the fifth word nor a
    // surplus word can cause a failure.
    EXPECT_NO_THROW(ParseGradientData("1;2;3;0;x;junk"));  // the fifth and surplus words are not read
}

TEST(ParseFontColors, NeedsExactlyFiveWords) {
    // Anything other than exactly five whole numbers separated by spaces gives this default: 0 and
    // then four -1 values.
    const TsFontColors plain{0, -1, -1, -1, -1};
    EXPECT_EQ(ParseFontColors("0 -1 -1 -1 -1"), plain);
    EXPECT_EQ(ParseFontColors("16777215"), plain);
    EXPECT_EQ(ParseFontColors("1 2 3 4 5 6"), plain);
    EXPECT_EQ(ParseFontColors("1 2 x 4 5"), plain);
    EXPECT_EQ(ParseFontColors("16777215 4539717 4539717 -1 -1"),
              (TsFontColors{0xFFFFFF, 0x454545, 0x454545, -1, -1}));
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        skin_test::ResetSkinState();
        auto section = [](const char* name, const char* parent) {
            TsSectionInfo s;
            s.ClassName = name;
            s.ParentClass = parent;
            return s;
        };
        // Indexes follow this order: TabSheet 0, CHILD 1, LOOPA 2, LOOPB 3, SELF 4, ORPHAN 5.
        // CHILD's parent is named in a different case than TabSheet, and the last three entries
        // give loops, a self-reference and a missing parent.
        SectionTable() = {section("TabSheet", ""), section("CHILD", "TABSHEET"), section("LOOPA", "LOOPB"),
                          section("LOOPB", "LOOPA"), section("SELF", "self"), section("ORPHAN", "MISSING")};
        auto mask = [](const char* section, const char* property) {
            TsMaskInfo m;
            m.SectionName = section;
            m.PropertyName = property;
            return m;
        };
        MaskTable() = {mask("TABSHEET", "BORDERSMASK"), mask("CHILD", "GLYPHMASK")};
        // The big pattern is filed under TABSHEET, so CHILD can only reach it through its parent.
        BigPatternTable() = {{QByteArray("x"), "PATTERN", "TABSHEET"}};
    }
    void TearDown() override { skin_test::ResetSkinState(); }
};

TEST_F(Lookups, SectionNamesIgnoreCase) {
    EXPECT_EQ(GetSkinIndex("tabsheet"), 0);
    EXPECT_EQ(GetSkinIndex("TABSHEET"), 0);
    EXPECT_EQ(GetSkinIndex("UNKNOWN"), -1);
    SectionTable().clear();
    // With an empty table every name misses.
    EXPECT_EQ(GetSkinIndex("TABSHEET"), -1);
}

TEST_F(Lookups, MasksFallBackOnTheParentSection) {
    // The first argument is the section's index in SectionTable; the section name is matched
    // without regard to case, but property names must match exactly.
    EXPECT_EQ(GetMaskIndex(0, "TabSheet", "BORDERSMASK"), 0);
    EXPECT_EQ(GetMaskIndex(1, "CHILD", "GLYPHMASK"), 1);
    // CHILD has no BORDERSMASK of its own, so the look-up climbs to its parent TABSHEET and
    // returns that mask, index 0.
    EXPECT_EQ(GetMaskIndex(1, "CHILD", "BORDERSMASK"), 0);  // from TabSheet
    EXPECT_EQ(GetMaskIndex(1, "CHILD", "bordersmask"), -1); // property names are exact
    EXPECT_EQ(GetMaskIndex(-1, "CHILD", "BORDERSMASK"), -1);
    // An index outside the table or an empty section name gives -1, as does a parent that no
    // section is named after.
    EXPECT_EQ(GetMaskIndex(99, "CHILD", "BORDERSMASK"), -1);
    EXPECT_EQ(GetMaskIndex(1, "", "BORDERSMASK"), -1);
    EXPECT_EQ(GetMaskIndex(5, "ORPHAN", "BORDERSMASK"), -1);
    // Parent chains that loop or name the section itself end.
    EXPECT_EQ(GetMaskIndex(2, "LOOPA", "BORDERSMASK"), -1);
    EXPECT_EQ(GetMaskIndex(4, "SELF", "BORDERSMASK"), -1);
}

TEST_F(Lookups, BigPatternsOnlyWhileTheSkinIsReady) {
    EXPECT_EQ(GetBigPatternIndex(1, "CHILD", "PATTERN"), 0);
    GlobalSkinData().Ready = false;
    // The same look-up gives -1 once the global Ready flag is cleared, even though the table is
    // unchanged.
    EXPECT_EQ(GetBigPatternIndex(1, "CHILD", "PATTERN"), -1);
}

TEST(LoadSkinSections, ABadGradientZeroesTheRestOfThatSectionOnly) {
    // This test has no fixture, so it resets the global tables itself at the start and again at
    // the end.
    skin_test::ResetSkinState();
    TsStoredSkin skin;
    TsSkinGeneral bad;
    bad.SectionName = "BAD";
    bad.ImagePercent = 40;
    bad.GradientData = "1;2;x;0;0";
    TsSkinGeneral good;
    good.SectionName = "GOOD";
    good.ImagePercent = 40;
    skin.GeneralData = {bad, good};
    LoadSkinSections(&skin);
    ASSERT_EQ(SectionTable().size(), 2u);
    EXPECT_EQ(SectionTable()[0].ClassName, "BAD");
    // A gradient that fails to parse keeps its raw text, but its section's ImagePercent and
    // FadingIterations fall to 0; the next section keeps its 40 and gets 5 fading iterations.
    EXPECT_EQ(SectionTable()[0].GradientData, "1;2;x;0;0");
    EXPECT_EQ(SectionTable()[0].ImagePercent, 0);
    EXPECT_EQ(SectionTable()[0].FadingIterations, 0);
    EXPECT_EQ(SectionTable()[1].ImagePercent, 40);
    EXPECT_EQ(SectionTable()[1].FadingIterations, 5);
    skin_test::ResetSkinState();
}
