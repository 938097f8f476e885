// Group boxes and radio buttons: the caption's place, the frame that stops
// behind the caption, and the radio glyph for each state.
#include "gauge_fixtures.h"
#include "skin/controls/sGroupBox.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace tarnlok;
using namespace gauge_test;

namespace {

// SkinTest unchanged: each test installs its own colour-only skin through UseSkin.
class GroupsTest : public SkinTest {};

// Face and frame-line colours are distinct, so a single pixel read tells the section fill from the
// border line.
constexpr TsColor kFace = 0x808080;
constexpr TsColor kLine = 0x302010;

}  // namespace

// The caption box is tw + 8 wide. It sits 6 from the left or right edge, or at (width - tw - 10) /
// 2 when centred; for a title 40 pixels wide in a 283-pixel box that is 116 to 164. It runs from
// the top down one font height.
TEST_F(GroupsTest, CaptionRectangleFollowsTheLayout) {
    TsGroupBox group;
    group.setTitle("Result");
    const QFontMetrics fm(group.font());
    const int tw = fm.horizontalAdvance("Result");
    struct Case {
        TsCaptionLayout layout;
        int width;
        int left, right;
    } const cases[] = {
        {clTopLeft, 283, 6, 6 + tw + 8},
        {clTopCenter, 283, (283 - tw - 10) / 2, (283 - tw - 10) / 2 + tw + 8},
        {clTopRight, 283, 283 - tw - 14, 283 - 6},
        {clTopRight, tw + 5, 0, tw + 5},  // never left of the box, never past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        group.resize(c.width, 100);
        group.SetCaptionLayout(c.layout);
        // TsRect is built from left, top, right, bottom, not from a width and height.
        EXPECT_EQ(group.CaptionRect(), (TsRect{c.left, 0, c.right, fm.height()}));
    }
}

TEST_F(GroupsTest, FrameLineStopsBehindTheCaption) {
    for (bool reserved : {false, true}) {
        SCOPED_TRACE(reserved);
        TsSkinGeneral face = Section("GROUPBOX", kFace);
        face.FontColor = "255 -1 -1 -1 -1";
        face.ReservedBoolean = reserved;
        // BORDERSMASK is a single 6 x 6 block of kLine at the master bitmap's origin, so every
        // border pixel drawn from it is kLine.
        UseSkin({face}, {Mask("GROUPBOX", "BORDERSMASK", 0, 0, 6, 6)}, Master({{0, 0, 6, 6, kLine}}));
        TsGroupBox group;
        group.setTitle("Result");
        group.resize(160, 80);
        // Polishing applies the skin; before it, Skinned() cannot be relied on.
        group.ensurePolished();
        ASSERT_TRUE(group.SkinData.Skinned());
        const TsRect caption = group.CaptionRect();
        // The top frame line runs through the middle of the caption row, at half the font height.
        const int lineY = QFontMetrics(group.font()).height() / 2;
        const QImage img = Picture(group);
        // One pixel inside the caption box the line is broken and shows the face colour, while
        // just outside it on either side the line continues.
        EXPECT_EQ(Pixel(img, caption.Left + 1, lineY), kFace);
        EXPECT_EQ(Pixel(img, caption.Right + 1, lineY), kLine);
        EXPECT_EQ(Pixel(img, caption.Left - 1, lineY), kLine);
        EXPECT_EQ(Pixel(img, 0, 79), kLine);
        // The centre keeps the section's plain face: the border mask adds no fill of its own.
        EXPECT_EQ(Pixel(img, 80, 50), kFace);  // no centre fill
        // A section with ReservedBoolean set shows no caption text.
        const int red = CountTinted(img, QRect(caption.Left, caption.Top, caption.Width(), caption.Height()), 2);
        if (reserved) EXPECT_EQ(red, 0);
        else EXPECT_GT(red, 5);
    }
}

TEST_F(GroupsTest, RadioGlyphShowsTheButtonsCheckAndState) {
    // Three 4 x 4 state images per glyph mask, each a solid colour.
    const TsColor unchecked[3] = {0x000010, 0x000020, 0x000030};
    const TsColor checked[3] = {0x001000, 0x002000, 0x003000};
    std::vector<Block> blocks;
    for (int s = 0; s < 3; ++s) {
        // Unchecked state images lie at y 10..14 and checked ones at y 20..24, with state s at x
        // 4s .. 4s + 4.
        blocks.push_back({4 * s, 10, 4 * s + 4, 14, unchecked[s]});
        blocks.push_back({4 * s, 20, 4 * s + 4, 24, checked[s]});
    }
    UseSkin({Section("RADIOBUTTON", 0xFFFFFF)},
            {Mask("RADIOBUTTON", "GLYPHUNCHECKED", 0, 10, 12, 14, 3), Mask("RADIOBUTTON", "GLYPHCHECKED", 0, 20, 12, 24, 3)},
            Master(blocks));
    // The checked flag chooses the mask, and the state image is 0 normal, 1 hovered, 2 pressed;
    // read-only ignores the hover and stays at state 0.
    struct Case {
        const char* name;
        bool isChecked, hovered, down, readOnly;
        TsColor glyph;
    } const cases[] = {
        {"unchecked", false, false, false, false, unchecked[0]},
        {"checked", true, false, false, false, checked[0]},
        {"hovered", true, true, false, false, checked[1]},
        {"pressed", false, true, true, false, unchecked[2]},
        {"hovered, read-only", false, true, false, true, unchecked[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsRadioButton button;
        button.ensurePolished();
        button.resize(95, 18);
        button.setText("Encrypt");
        button.setChecked(c.isChecked);
        button.SetReadOnly(c.readOnly);
        // The hover is set on the skin data directly instead of through mouse events.
        button.SkinData.MouseAbove = c.hovered;
        button.setDown(c.down);
        // The glyph sits at the margin, centred in the height.
        EXPECT_EQ(button.GlyphRect(), QRect(2, 7, 4, 4));
        EXPECT_EQ(button.TextRect(), (TsRect{9, 2, 91, 16}));
        const QImage img = Picture(button);
        // All 16 glyph pixels must be that state's solid colour, so the choice of mask and state
        // is exact.
        EXPECT_EQ(CountColor(img, QRect(2, 7, 4, 4), c.glyph), 16);
    }
}

TEST_F(GroupsTest, RadioWithoutGlyphMasksKeepsRoomAndTakesItsParentsColour) {
    UseSkin({Section("RADIOBUTTON", 0xFFFFFF)});
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    parent.setPalette(palette);
    TsRadioButton button;
    button.setParent(&parent);
    button.resize(95, 18);
    button.setChecked(true);
    button.show();
    button.ensurePolished();
    // Without glyph masks a 16 x 16 space is still kept, at y = (18 - 16) / 2 = 1, and the text
    // starts at 21.
    EXPECT_EQ(button.GlyphRect(), QRect(2, 1, 16, 16));
    EXPECT_EQ(button.TextRect().Left, 21);
    const QImage img = Picture(button);
    // The section's plain fill gives way to the parent's colour, and no
    // glyph is drawn in the room kept for it.
    EXPECT_EQ(CountColor(img, QRect(0, 0, 20, 18), 0x996633), 20 * 18);
    // The override colour is back to the transparent colour after painting.
    EXPECT_EQ(OverrideColor(), sTransparentColor);
}

TEST_F(GroupsTest, OwnGlyphPicturesTakeThePlaceOfTheSkins) {
    UseSkin({Section("RADIOBUTTON", 0xFFFFFF)},
            {Mask("RADIOBUTTON", "GLYPHCHECKED", 0, 20, 12, 24, 3)}, Master({{0, 20, 12, 24, 0x003000}}));
    QImage checked(6, 6, QImage::Format_RGB32);
    checked.fill(QColor(0, 0, 255));
    checked.setPixelColor(0, 0, ToQ(sTransparentColor));
    TsRadioButton button;
    button.ensurePolished();
    button.resize(95, 18);
    button.setChecked(true);
    button.SetGlyphs(checked, QImage());
    // The button's own 6 x 6 picture sets the glyph size: y = (18 - 6) / 2 = 6.
    EXPECT_EQ(button.GlyphRect(), QRect(2, 6, 6, 6));
    const QImage img = Picture(button);
    // 35 of the picture's 36 pixels show its blue (0xFF0000 as BBGGRR); the one magenta pixel
    // shows the section's white instead, and the skin's checked colour appears nowhere.
    EXPECT_EQ(CountColor(img, QRect(2, 6, 6, 6), 0xFF0000), 35);
    EXPECT_EQ(Pixel(img, 2, 6), 0xFFFFFFu);  // magenta leaves the background
    EXPECT_EQ(CountColor(img, QRect(0, 0, 95, 18), 0x003000), 0);
}

TEST_F(GroupsTest, ActionGroupPlacesItsTwoItemsAsTheMainWindowShowsThem) {
    // The main window's "Action": 105 x 54, two items, a font 13 pixels high.
    QFont font;
    // Pixel sizes 8 to 16 are tried until the font is 13 pixels high; the test is skipped on
    // systems with no such size.
    for (int px = 8; px <= 16 && QFontMetrics(font).height() != 13; ++px) font.setPixelSize(px);
    if (QFontMetrics(font).height() != 13) GTEST_SKIP() << "no font of height 13 here";
    TsRadioGroup group;
    group.setFont(font);
    group.resize(105, 54);
    group.SetItems({"Encrypt", "Decrypt"});
    // Both items are 95 x 18 at x = 8, stacked with no gap: the first starts at y = 16 and the
    // second at 16 + 18 = 34.
    EXPECT_EQ(group.Button(0)->geometry(), QRect(8, 16, 95, 18));
    EXPECT_EQ(group.Button(1)->geometry(), QRect(8, 34, 95, 18));
}
