// The background fill of a section and its blending with the parent's
// background, read from tables that each test fills by hand.
#include "paint_fixtures.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/model/sPictures.h"
#include "skin_fixtures.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tarnlok;
using paint_test::At;
using paint_test::Filled;
using paint_test::Grey;

namespace {

class PaintSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSkinTables();
        GlobalSkinData().Ready = true;
    }
    void TearDown() override {
        ClearSkinTables();
        SetOverrideColor(sTransparentColor);
    }

    // Adds a section with plain values and returns its skin index.
    int AddSection(const std::string& name, TsColor color, int transparency = 0) {
        TsSectionInfo s;
        s.ClassName = name;
        s.Color = color;
        s.HotColor = color;
        s.Transparency = transparency;
        s.HotTransparency = transparency;
        SectionTable().push_back(s);
        return static_cast<int>(SectionTable().size()) - 1;
    }
    TsSectionInfo& Section(int index) { return SectionTable()[index]; }

    void AddOwnBitmap(const std::string& section, const std::string& property, const QImage& bmp,
                      int imageCount = 0) {
        TsMaskInfo m;
        m.Bmp = bmp;
        m.ImageCount = static_cast<std::int16_t>(imageCount);
        m.SectionName = section;
        m.PropertyName = property;
        MaskTable().push_back(m);
    }
};

TEST_F(PaintSectionTest, PlainColourAndOverrideColour) {
    const int i = AddSection("EDIT", 0x00FF8040);  // GradientPercent 0, ImagePercent 0
    QImage target = Filled(4, 4, 0);
    PaintSection(i, "EDIT", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(4, 4), 0);
    EXPECT_EQ(At(target, 3, 3), 0x00FF8040);

    {
        TsOverrideColorScope scope(0x123456);
        PaintSection(i, "EDIT", TsParentInfo{}, target, QPoint(0, 0), MakeRect(1, 1, 3, 3), 0);
    }
    EXPECT_EQ(At(target, 1, 1), 0x123456);
    EXPECT_EQ(At(target, 0, 0), 0x00FF8040);
    EXPECT_EQ(OverrideColor(), sTransparentColor);

    // An invalid skin index paints nothing.
    QImage untouched = Filled(2, 2, 0x777777);
    PaintSection(-1, "EDIT", TsParentInfo{}, untouched, QPoint(0, 0), BitmapRect(2, 2), 0);
    PaintSection(5, "EDIT", TsParentInfo{}, untouched, QPoint(0, 0), BitmapRect(2, 2), 0);
    EXPECT_EQ(At(untouched, 1, 1), 0x777777);
}

TEST_F(PaintSectionTest, TransparencyAgainstAReadyParent) {
    QImage parentBmp = Filled(20, 20, 0xFFFFFF);
    FillRect24(parentBmp, MakeRect(5, 6, 6, 7), 0x0000FF);  // one red pixel behind the element
    const TsParentInfo parent{&parentBmp, 1, 2, true};
    const QPoint p(4, 4);  // element at (4, 4) in the parent; with the offsets (5, 6) in parentBmp

    struct Case {
        int transparency;
        TsColor corner;  // what lands on the target's (0, 0)
        TsColor rest;
    };
    const Case cases[] = {
        {100, 0x0000FF, 0xFFFFFF},  // the background alone
        {50, 0x00007F, Grey(127)},  // round(255 * 381 / 768) over a black fill
        {0, 0x000000, 0x000000},    // the fill alone
    };
    for (const Case& c : cases) {
        const int i = AddSection("PANEL", 0x000000, c.transparency);
        QImage target = Filled(4, 4, 0x00FF00);
        PaintSection(i, "PANEL", parent, target, p, BitmapRect(4, 4), 0);
        EXPECT_EQ(At(target, 0, 0), c.corner) << c.transparency;
        EXPECT_EQ(At(target, 3, 3), c.rest) << c.transparency;
    }

    // Without a Ready parent the section is painted as if opaque.
    const int i = AddSection("GLASS", 0x000000, 100);
    QImage target = Filled(4, 4, 0x00FF00);
    PaintSection(i, "GLASS", TsParentInfo{&parentBmp, 0, 0, false}, target, p, BitmapRect(4, 4), 0);
    EXPECT_EQ(At(target, 2, 2), 0x000000);
}

TEST_F(PaintSectionTest, HotStateUsesTheHotLayers) {
    const int i = AddSection("BUTTON", 0x111111);
    Section(i).HotColor = 0x222222;
    Section(i).HotTransparency = 100;
    QImage parentBmp = Filled(8, 8, 0x333333);
    QImage target = Filled(4, 4, 0);
    PaintSection(i, "BUTTON", TsParentInfo{&parentBmp, 0, 0, true}, target, QPoint(0, 0), BitmapRect(4, 4), 0);
    EXPECT_EQ(At(target, 1, 1), 0x111111);
    PaintSection(i, "BUTTON", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(4, 4), 2);
    EXPECT_EQ(At(target, 1, 1), 0x222222);
    PaintSection(i, "BUTTON", TsParentInfo{&parentBmp, 0, 0, true}, target, QPoint(0, 0), BitmapRect(4, 4), 1);
    EXPECT_EQ(At(target, 1, 1), 0x333333);
}

TEST_F(PaintSectionTest, GradientAloneAndTintedByTheColour) {
    const int i = AddSection("PANEL", 0xFFFFFF);
    Section(i).GradientPercent = 100;
    Section(i).GradientData = "0;0;100;0;0;0;0;0;0;0";
    Section(i).GradientArray = ParseGradientData(Section(i).GradientData);
    QImage target = Filled(3, 3, 0x777777);
    PaintSection(i, "PANEL", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(3, 3), 0);
    EXPECT_EQ(At(target, 1, 1), 0x000000);  // 100 %: no colour layer

    Section(i).GradientPercent = 40;  // the colour takes the other 60 %
    PaintSection(i, "PANEL", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(3, 3), 0);
    EXPECT_EQ(At(target, 1, 1), Grey(153));

    Section(i).GradientData.clear();  // a gradient without text is the plain colour
    Section(i).GradientPercent = 100;
    PaintSection(i, "PANEL", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(3, 3), 0);
    EXPECT_EQ(At(target, 1, 1), 0xFFFFFF);
}

TEST_F(PaintSectionTest, DialogMixesPatternAndGradientWithoutColourLayer) {
    // DIALOG: ImagePercent 50 (a small pattern), GradientPercent 50.
    const int i = AddSection("DIALOG", 0x0000FF);
    Section(i).GradientPercent = 50;
    Section(i).ImagePercent = 50;
    Section(i).GradientData = "6579300;6579300;99;0;0;6579300;6579300;0;0;0";  // grey 100 throughout
    Section(i).GradientArray = ParseGradientData(Section(i).GradientData);
    AddOwnBitmap("DIALOG", "PATTERN", Filled(2, 2, Grey(200)));

    QImage target = Filled(5, 5, 0);
    PaintSection(i, "DIALOG", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(5, 5), 0);
    // t = 127: round(100 + (200 - 100) * 381 / 768) = 150; no red from the colour.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(target, x, y), Grey(150)) << x << "," << y;

    // A pattern that does not exist: the colour instead, and no blend.
    Section(i).ImagePercent = 30;
    Section(i).GradientPercent = 0;
    MaskTable().clear();
    PaintSection(i, "DIALOG", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(5, 5), 0);
    EXPECT_EQ(At(target, 2, 2), 0x0000FF);
}

TEST_F(PaintSectionTest, MasterPatternsAreTiledAndBigOnesDecodedWhenDrawn) {
    const int i = AddSection("FORM", 0x000000);
    Section(i).ImagePercent = 100;
    QImage& master = ActiveMasterBitmap();
    master = Filled(8, 8, 0);
    FillRect24(master, MakeRect(2, 2, 4, 4), 0x445566);
    FillRect24(master, MakeRect(3, 2, 4, 4), 0x112233);
    TsMaskInfo pattern;
    pattern.SectionName = "FORM";
    pattern.PropertyName = "PATTERN";
    pattern.R = MakeRect(2, 2, 4, 4);
    pattern.ImageCount = 1;
    MaskTable().push_back(pattern);
    QImage target = Filled(5, 3, 0xFFFFFF);
    PaintSection(i, "FORM", TsParentInfo{}, target, QPoint(0, 0), BitmapRect(5, 3), 0);
    EXPECT_EQ(At(target, 0, 0), 0x445566);
    EXPECT_EQ(At(target, 3, 2), 0x112233);
    EXPECT_EQ(At(target, 4, 1), 0x445566);

    // The hot state's big picture: a JPEG kept compressed in the table.
    QImage picture(6, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) picture.setPixel(x, y, qRgb(40 * x, 50 * y, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG", 95));
    BigPatternTable().push_back(TsBigPatternInfo{jpeg, "HOTPATTERN", "FORM"});
    Section(i).HotImagePercent = 100;
    const QImage decoded = DecodeJpeg(jpeg);
    ASSERT_FALSE(decoded.isNull());

    QImage big = Filled(8, 8, 0xFFFFFF);
    PaintSection(i, "FORM", TsParentInfo{}, big, QPoint(0, 0), BitmapRect(8, 8), 1);
    EXPECT_EQ(At(big, 1, 1), At(decoded, 1, 1));
    EXPECT_EQ(At(big, 7, 6), At(decoded, 1, 1));  // second tile column and row

    // While the skin is being changed big patterns are not looked up: the
    // colour is painted instead.
    GlobalSkinData().Ready = false;
    PaintSection(i, "FORM", TsParentInfo{}, big, QPoint(0, 0), BitmapRect(8, 8), 1);
    EXPECT_EQ(At(big, 1, 1), 0x000000);
}

TEST_F(PaintSectionTest, PaintItemLaysTheBordersMaskWithParentOffsets) {
    const int i = AddSection("EDIT", 0x00FF00);
    // Own-bitmap mask 9 x 6 (cells 1 x 1): images above, all-zero masks below.
    QImage own = Filled(9, 6, 0);
    FillRect24(own, MakeRect(0, 0, 9, 3), 0x0000FF);
    FillRect24(own, MakeRect(0, 0, 1, 1), sTransparentColor);  // state 0's top-left cell
    AddOwnBitmap("EDIT", "BORDERSMASK", own, 3);

    QImage parentBmp = Filled(10, 10, 0x000000);
    FillRect24(parentBmp, MakeRect(3, 4, 4, 5), 0xABCDEF);
    QImage target = Filled(3, 3, 0);
    PaintItem(i, "EDIT", TsParentInfo{&parentBmp, 1, 1, true}, target, QPoint(2, 3), 0, true);
    EXPECT_EQ(At(target, 0, 0), 0xABCDEF);  // transparent corner shows parent (0 + 2 + 1, 0 + 3 + 1)
    EXPECT_EQ(At(target, 1, 1), 0x0000FF);

    // An entry without images (the stored copy of the master bitmap) lays nothing.
    MaskTable().back().ImageCount = 0;
    QImage t1 = Filled(3, 3, 0);
    PaintItem(i, "EDIT", TsParentInfo{}, t1, QPoint(0, 0), 0, true);
    EXPECT_EQ(At(t1, 1, 1), 0x00FF00);

    // A rectangle outside the target: nothing at all.
    QImage t2 = Filled(3, 3, 0x777777);
    PaintItem(i, "EDIT", TsParentInfo{}, t2, QPoint(0, 0), MakeRect(0, 0, 4, 3), 0, true);
    EXPECT_EQ(At(t2, 1, 1), 0x777777);
}

TEST(PaintBuiltInSkin, FormShowsBlueAndDialogMixesItWithItsGradient) {
    skin_test::EnsureApplication();
    skin_test::ResetSkinState();
    auto manager = skin_test::BuiltInManager();
    const int form = GetSkinIndex("FORM"), dialog = GetSkinIndex("DIALOG");
    ASSERT_GE(form, 0);
    ASSERT_GE(dialog, 0);
    const int bi = GetBigPatternIndex(dialog, "DIALOG", "PATTERN");
    ASSERT_GE(bi, 0);
    const QImage blue = DecodeJpeg(BigPatternTable()[bi].Image);
    ASSERT_FALSE(blue.isNull());

    QImage f = Filled(600, 320, 0);  // wider and taller than one tile
    PaintSection(form, "FORM", TsParentInfo{}, f, QPoint(0, 0), BitmapRect(600, 320), 0);
    for (auto [x, y] : {std::pair{0, 0}, {300, 200}, {543, 305}})
        EXPECT_EQ(At(f, x, y), At(blue, x, y)) << x << "," << y;
    EXPECT_EQ(At(f, 550, 310), At(blue, 550 - blue.width(), 310 - blue.height()));

    // DIALOG: half the pattern, half the white-to-grey gradient, no colour.
    const int w = 120, h = 80;
    QImage gradient = Filled(w, h, 0);
    PaintGradient(gradient, BitmapRect(w, h), SectionTable()[dialog].GradientArray);
    QImage d = Filled(w, h, 0);
    PaintSection(dialog, "DIALOG", TsParentInfo{}, d, QPoint(0, 0), BitmapRect(w, h), 0);
    for (auto [x, y] : {std::pair{0, 0}, {60, 40}, {119, 79}})
        for (int c = 0; c < 3; ++c) {
            const long long g = paint_test::Channel(gradient, x, y, c), p = paint_test::Channel(blue, x, y, c);
            EXPECT_EQ(paint_test::Channel(d, x, y, c), RoundDivEven(768 * g + (p - g) * 381, 768)) << x << "," << y;
        }
    manager.reset();
    skin_test::ResetSkinState();
}

}  // namespace
