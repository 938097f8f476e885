// The built-in skin as the main window's description carries it.
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tarnlok;

using skin_test::BuiltInSkin;

TEST_F(BuiltInSkin, LoadsEveryTableWithTheStatedCounts) {
    EXPECT_EQ(manager->SkinName(), "TLblueish (internal)");
    // The 57 sections include a last entry whose class name is empty, checked below, so the named
    // sections number 56.
    ASSERT_EQ(SectionTable().size(), 57u);
    EXPECT_EQ(SectionTable().front().ClassName, "SPLITTER");
    EXPECT_EQ(SectionTable()[42].ClassName, "TabSheet");
    EXPECT_EQ(SectionTable()[53].ClassName, "SPEEDBUTTON_SMALL");
    EXPECT_EQ(SectionTable().back().ClassName, "");
    // 87 masks, the master-bitmap item and 7 small BKGND.JPG patterns.
    EXPECT_EQ(MaskTable().size(), 88u + 7u);
    EXPECT_EQ(BigPatternTable().size(), 4u);
    EXPECT_TRUE(GlobalSkinData().Ready);

    // The mask rectangles point into this master bitmap, so its 192 x 256 size bounds every
    // rectangle checked in the loop below.
    const QImage& master = ActiveMasterBitmap();
    EXPECT_EQ(master.size(), QSize(192, 256));
    EXPECT_EQ(master.format(), QImage::Format_BGR888);

    // Masks with a picture of their own (the master-bitmap item and the seven small patterns) are
    // counted, and only their pixel format is checked; the rectangle checks below apply to the
    // masks without one.
    int ownBitmaps = 0;
    for (const TsMaskInfo& m : MaskTable()) {
        if (!m.Bmp.isNull()) {
            ++ownBitmaps;
            EXPECT_EQ(m.Bmp.format(), QImage::Format_BGR888);
            continue;
        }
        // The trace names the mask by section and property, so a failure among the 87 masks shows
        // which one broke the rule.
        SCOPED_TRACE(m.SectionName + " " + m.PropertyName);
        // Every mask lies inside the master bitmap and splits evenly into
        // its state images (and, for type 1, image and blending halves).
        EXPECT_GE(m.R.Left, 0);
        EXPECT_GE(m.R.Top, 0);
        EXPECT_LE(m.R.Right, 192);
        EXPECT_LE(m.R.Bottom, 256);
        EXPECT_FALSE(m.R.IsEmpty());
        // This is an ASSERT rather than an EXPECT because an ImageCount of zero would make the
        // modulo on the next line divide by zero.
        ASSERT_GE(m.ImageCount, 1);
        // For example, BUTTON's BORDERSMASK tested below is 151 - 97 = 54 pixels wide with three
        // images, which gives three state images 18 pixels wide.
        EXPECT_EQ(m.R.Width() % m.ImageCount, 0);
        // For example, FORM's BORDERSMASK is 216 - 168 = 48 pixels high with type 1, so it splits
        // into two halves of 24.
        if (m.MaskType == 1) {
            EXPECT_EQ(m.R.Height() % 2, 0);
        }
    }
    // These are the master-bitmap item plus the seven small patterns that the table size above
    // counts.
    EXPECT_EQ(ownBitmaps, 1 + 7);
    for (const TsBigPatternInfo& p : BigPatternTable()) {
        EXPECT_TRUE(p.SectionName == "FORM" || p.SectionName == "DIALOG");
        EXPECT_TRUE(p.PropertyName == "PATTERN" || p.PropertyName == "HOTPATTERN");
    }
}

// Each section is found by name through GetSkinIndex and then read from the table at that index.
TEST_F(BuiltInSkin, SectionsCarryTheStatedValues) {
    const TsSectionInfo& form = SectionTable()[static_cast<size_t>(GetSkinIndex("FORM"))];
    EXPECT_EQ(form.Color, 0xD3B587);
    EXPECT_EQ(form.HotColor, 0xE8D8C6);
    EXPECT_TRUE(form.ReservedBoolean);
    EXPECT_EQ(form.ImagePercent, 100);
    EXPECT_TRUE(form.GradientArray.empty());

    const TsSectionInfo& title = SectionTable()[static_cast<size_t>(GetSkinIndex("FORMTITLE"))];
    // The text is kept as written. Five numbers make one segment (a folder skin reads ten numbers
    // as two), so these fifteen numbers hold three.
    EXPECT_EQ(title.GradientData, "12632256;7763316;25;0;0;7763316;12829635;74;0;0;12829635;12829635;0;0;0");
    // The five colours are the font colour and then the values an option file gives as TCLEFT,
    // TCTOP, TCRIGHT and TCBOTTOM; -1 marks one that is not set.
    EXPECT_EQ(title.FontColor, (TsFontColors{0x454545, -1, -1, -1, -1}));
    EXPECT_EQ(title.HotFontColor, (TsFontColors{0xFFFFFF, 0x454545, 0x454545, -1, -1}));

    const TsSectionInfo& button = SectionTable()[static_cast<size_t>(GetSkinIndex("BUTTON"))];
    EXPECT_EQ(button.GradientArray.size(), 4u);
    EXPECT_EQ(button.HotGradientArray.size(), 5u);
    EXPECT_EQ(button.HotTransparency, 20);
    EXPECT_TRUE(button.FadingEnabled);
    EXPECT_TRUE(button.ShowFocus);
    EXPECT_EQ(button.FadingIterations, 5);

    const TsSectionInfo& page = SectionTable()[static_cast<size_t>(GetSkinIndex("PAGECONTROL"))];
    // This is an ASSERT so that the index read on the next line stays inside the array.
    ASSERT_EQ(page.GradientArray.size(), 2u);
    // A Percent of 110 is kept as stored and is not cut down to 100.
    EXPECT_EQ(page.GradientArray[0].Percent, 110);

    const TsSectionInfo& group = SectionTable()[static_cast<size_t>(GetSkinIndex("GROUPBOX"))];
    EXPECT_EQ(group.Bevel, cbLoweredHard);
    EXPECT_EQ(group.Transparency, 100);

    // The last entry is the one with the empty class name, and its values stay at zero.
    const TsSectionInfo& last = SectionTable().back();
    EXPECT_EQ(last.Color, 0);
    EXPECT_EQ(last.ShadowBlur, 0);
    EXPECT_EQ(last.FadingIterations, 0);
}

// Each case names a mask by section and property and gives its rectangle in master-bitmap pixels
// as left, top, right, bottom, followed by its image count and mask type.
TEST_F(BuiltInSkin, MasksOfTheWindowsHaveTheStatedRectangles) {
    struct Case {
        const char* section;
        const char* property;
        TsRect r;
        int count, type;
    };
    const Case cases[] = {
        {"FORM", "BORDERSMASK", {168, 168, 192, 216}, 1, 1},
        {"FORM", "BICONCLOSE", {105, 126, 159, 144}, 3, 0},
        {"FORMTITLE", "BORDERSMASK", {117, 0, 141, 48}, 1, 1},
        {"BUTTON", "BORDERSMASK", {97, 220, 151, 256}, 3, 1},
        {"EDIT", "BORDERSMASK", {117, 180, 168, 218}, 1, 0},
        {"GAUGE", "BORDERSMASK", {0, 102, 45, 192}, 1, 1},
        {"PROGRESSH", "BORDERSMASK", {126, 48, 150, 96}, 1, 1},
        {"GROUPBOX", "BORDERSMASK", {97, 220, 115, 256}, 1, 1},
        {"PAGECONTROL", "BORDERSMASK", {12, 90, 24, 102}, 1, 0},
        {"TABSHEET", "ACTIVETABBORDERSMASK", {106, 96, 133, 126}, 1, 0},
        {"RADIOBUTTON", "GLYPHCHECKED", {48, 241, 96, 254}, 3, 0},
        {"RADIOBUTTON", "GLYPHUNCHECKED", {0, 241, 48, 254}, 3, 0},
        {"SCROLLSLIDERV", "GLYPHMASK", {147, 31, 168, 47}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.property);
        // GetMaskIndex takes the section's index as well as its names; a negative result means the
        // mask is not found.
        const int i = GetMaskIndex(GetSkinIndex(c.section), c.section, c.property);
        ASSERT_GE(i, 0);
        const TsMaskInfo& m = MaskTable()[static_cast<size_t>(i)];
        EXPECT_EQ(m.R, c.r);
        EXPECT_EQ(m.ImageCount, c.count);
        EXPECT_EQ(m.MaskType, c.type);
    }
    // The client area of every window is the tiled blue picture.
    EXPECT_GE(GetBigPatternIndex(GetSkinIndex("FORM"), "FORM", "PATTERN"), 0);
    // TABCONTROL's pattern is looked up in the mask table, where the small patterns are kept,
    // while FORM's pattern is among the big patterns.
    EXPECT_GE(GetMaskIndex(GetSkinIndex("TABCONTROL"), "TABCONTROL", "PATTERN"), 0);
}

TEST_F(BuiltInSkin, ArtworkMarksTransparencyAndStatesDiffer) {
    const QImage& master = ActiveMasterBitmap();
    auto pixel = [&](int x, int y) {
        // Format_BGR888 stores three bytes per pixel with blue first. The pixel address is
        // therefore the scan line plus 3 * x, and the blue byte ends up highest, as in a
        // 0x00BBGGRR colour value.
        const uchar* p = master.constScanLine(y) + 3 * x;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // Rounded button corners are transparent; the three states are distinct.
    EXPECT_EQ(pixel(97, 220), sTransparentColor);
    // The button mask starts at x = 97 with three states 18 pixels wide, so the offsets 9, 27 and
    // 45 sample the middle of each state on its top row.
    EXPECT_NE(pixel(97 + 9, 220), pixel(97 + 18 + 9, 220));
    EXPECT_NE(pixel(97 + 18 + 9, 220), pixel(97 + 36 + 9, 220));
    // The close button's hot state is not its normal state.
    EXPECT_NE(pixel(105 + 9, 126 + 9), pixel(105 + 18 + 9, 126 + 9));
}
