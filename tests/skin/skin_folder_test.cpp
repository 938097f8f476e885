// Skins kept in folders on disk: each test builds its skin directory in a
// temporary folder.
#include "platform/qt/formfile.h"
#include "skin/link/sCommonData.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/load/sSkinFolder.h"
#include "skin/model/sSkinText.h"
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnlok;
namespace fs = std::filesystem;

namespace {

// The parent folders are made first, so a test can write into a skin folder that does not exist
// yet. Binary mode keeps line endings exactly as the test wrote them.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// The master bitmap is 40 x 20 and filled with Qt::darkGray, which is 0x808080. The painting check
// near the end relies on that colour.
QByteArray Master() {
    QImage img(40, 20, QImage::Format_RGB888);
    img.fill(Qt::darkGray);
    return skin_test::BmpBytes(img);
}

// This throws instead of indexing with a negative value, so a missing section ends the test with
// an error.
const TsSectionInfo& Section(const char* name) {
    const int i = GetSkinIndex(name);
    if (i < 0) throw std::runtime_error(std::string("no section ") + name);
    return SectionTable()[static_cast<size_t>(i)];
}

}  // namespace

class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        ASSERT_TRUE(tmp.isValid());
        root = fs::path(tmp.path().toStdString());
        skins = root / "skins";
        fs::create_directories(skins);
        // Messages the loader would show are collected in errors, so tests can count them and
        // search their text.
        GlobalSkinData().ShowError = [this](const std::string& text) { errors.push_back(text); };
    }
    void TearDown() override {
        manager.reset();
        skin_test::ResetSkinState();
    }

    // A manager with the built-in skin "Blue" stored and the skin directory
    // pointing at the temporary folder.
    void Start(const std::string& skinName) {
        // Each call builds a new manager. A folder named Blue with an option file replaces the
        // stored skin "Blue"; without such a file, the stored BUTTON and FORM come back.
        manager = std::make_unique<TsSkinManager>();
        manager->SetSkinDirectory(skins.string());
        manager->SetInternalSkins({skin_test::SmallSkin("Blue", {"BUTTON", "FORM"})});
        manager->SetSkinName(skinName);
    }

    QTemporaryDir tmp;
    fs::path root, skins;
    std::vector<std::string> errors;
    std::unique_ptr<TsSkinManager> manager;
};

TEST_F(SkinFolder, OptionFileWithInheritanceFallbacksAndMasks) {
    WriteBytes(skins / "Blue" / "master.bmp", Master());
    WriteFile(skins / "Blue" / "Options.dat",
              "[GLOBALINFO]\n"
              "VERSION=4.25\nAUTHOR=Someone\nDESCRIPTION=A test skin\n"
              "MASTERBITMAP=MASTER.BMP\n"           // differs in case from the file
              "[BUTTON]\n"
              "COLOR=255\nHOTCOLOR=-1\nFONTCOLOR=16777215\nTCLEFT=4539717\n"
              "GRADIENTDATA=1;2;50;0;0;3;4;50;0;0\nFADINGENABLED=true\nSHADOWCOLOR=77\n"
              "BORDERSMASK=#master (0, 0, 30, 20) (3, 1)\n"
              "GLYPHMASK=#master(30,0,40,10)(0,-4,2)\n"
              "[BIGBUTTON]\n"
              "PARENTCLASS=button\nTRANSPARENCY=40\nCOLOR=-1\n"
              "[PLAIN]\n"
              "SHOWFOCUS=TRUE\n");
    Start("Blue");
    ASSERT_NE(GlobalSkinData().SkinFile, nullptr);
    // SkinPath is the folder written with forward slashes and ending in a slash.
    EXPECT_EQ(GlobalSkinData().SkinPath, (skins / "Blue").generic_string() + "/");
    EXPECT_DOUBLE_EQ(GlobalSkinData().Version, 4.25);
    EXPECT_EQ(GlobalSkinData().Author, "Someone");
    EXPECT_EQ(GlobalSkinData().Description, "A test skin");

    // The order is GLOBALINFO, BUTTON, BIGBUTTON, PLAIN.
    ASSERT_EQ(SectionTable().size(), 4u);  // GLOBALINFO, BUTTON, BIGBUTTON, PLAIN in file order
    EXPECT_EQ(SectionTable()[2].ClassName, "BIGBUTTON");
    const TsSectionInfo& button = Section("BUTTON");
    EXPECT_EQ(button.Color, 255);
    EXPECT_EQ(button.HotColor, 0xFFFFFF);  // -1 counts as missing
    // FONTCOLOR and TCLEFT fill the first two of the five colours, and the keys left out stay -1.
    EXPECT_EQ(button.FontColor, (TsFontColors{0xFFFFFF, 0x454545, -1, -1, -1}));
    // The ten numbers of GRADIENTDATA make two segments of five.
    EXPECT_EQ(button.GradientArray.size(), 2u);
    EXPECT_TRUE(button.FadingEnabled);

    const TsSectionInfo& big = Section("BIGBUTTON");
    // The parent's name is kept as written in lower case, yet it still finds BUTTON.
    EXPECT_EQ(big.ParentClass, "button");
    EXPECT_EQ(big.Color, 255);  // inherited
    EXPECT_EQ(big.Transparency, 40);
    EXPECT_EQ(big.GradientArray.size(), 2u);
    EXPECT_TRUE(big.FadingEnabled);
    EXPECT_EQ(big.ShadowColor, 0);  // the shadow colour is not inherited

    // PLAIN has no parent and sets only SHOWFOCUS, so its other values show the fallbacks. The
    // gradient text becomes " " with no segments.
    const TsSectionInfo& plain = Section("PLAIN");
    EXPECT_EQ(plain.Color, 0xFFFFFF);
    EXPECT_EQ(plain.ShadowBlur, 6);
    EXPECT_EQ(plain.ShadowTransparency, 50);
    EXPECT_EQ(plain.FadingIterations, 5);
    EXPECT_EQ(plain.FontColor, (TsFontColors{0, -1, -1, -1, -1}));
    EXPECT_TRUE(plain.ShowFocus);
    EXPECT_EQ(plain.GradientData, " ");
    EXPECT_TRUE(plain.GradientArray.empty());

    EXPECT_EQ(ActiveMasterBitmap().size(), QSize(40, 20));
    // BIGBUTTON has no BORDERSMASK key of its own.
    const int border = GetMaskIndex(GetSkinIndex("BIGBUTTON"), "BIGBUTTON", "BORDERSMASK");
    ASSERT_GE(border, 0);  // through the parent
    const TsMaskInfo& b = MaskTable()[static_cast<size_t>(border)];
    // Spaces between the parts of "#master (0, 0, 30, 20) (3, 1)" are allowed. The second group
    // gives image count 3 and mask type 1, and with no third number the border width stays 0.
    EXPECT_EQ(b.R, (TsRect{0, 0, 30, 20}));
    EXPECT_EQ(b.ImageCount, 3);
    EXPECT_EQ(b.MaskType, 1);
    EXPECT_EQ(b.BorderWidth, 0);
    // The second group of GLYPHMASK is read as image count, mask type and border width, so
    // (0,-4,2) ends as 1, 0 and 2.
    const TsMaskInfo& g = MaskTable()[static_cast<size_t>(GetMaskIndex(GetSkinIndex("BUTTON"), "BUTTON", "GLYPHMASK"))];
    EXPECT_EQ(g.ImageCount, 1);  // 0 becomes 1
    EXPECT_EQ(g.MaskType, 0);    // negative becomes 0
    EXPECT_EQ(g.BorderWidth, 2);
    EXPECT_TRUE(errors.empty());
}

// Setting the same name again reloads the skin. With the option file gone, the folder is not used,
// and the stored Blue with its two sections and two masks returns.
TEST_F(SkinFolder, RemovingTheOptionFileBringsBackTheStoredSkin) {
    WriteFile(skins / "Blue" / "Options.dat", "[ONLYONE]\nCOLOR=1\n");
    Start("Blue");
    EXPECT_EQ(SectionTable().size(), 1u);
    fs::remove(skins / "Blue" / "Options.dat");
    manager->SetSkinName("Blue");
    EXPECT_EQ(GlobalSkinData().SkinFile, nullptr);
    EXPECT_EQ(SectionTable().size(), 2u);  // BUTTON and FORM of the stored skin
    EXPECT_EQ(MaskTable().size(), 2u);
}

TEST_F(SkinFolder, OldFormatSkinIsRefusedOnceForTheBuiltInSkin) {
    QWidget form;
    QWidget* edit = new QWidget(&form);
    // The link exists before the manager does. After the folder is refused it must still resolve
    // to index 0, the stored skin's BUTTON.
    TsCommonData link(edit, ckButton);
    link.Loaded();
    // A bare old-format section is enough.
    WriteFile(skins / "Blue" / "Options.dat", "[BUTTON]\nCOLOR=1\n[TSEDIT]\n");
    Start("Blue");
    // Exactly one message is shown, even though a link is waiting for the skin.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The skin \"Blue\" was made for an old version"), std::string::npos);
    EXPECT_NE(errors[0].find("built-in skin is used instead"), std::string::npos);
    // make_preferred gives the folder path with the platform's own separators, as the message
    // writes it.
    EXPECT_NE(errors[0].find("remove the folder \"" + fs::path(skins / "Blue").make_preferred().string() + "\""), std::string::npos);
    EXPECT_EQ(GlobalSkinData().SkinFile, nullptr);
    EXPECT_EQ(SectionTable().size(), 2u);  // the stored skin's BUTTON and FORM
    EXPECT_EQ(link.SkinIndex, 0);
}

TEST_F(SkinFolder, LoopsOfParentsEnd) {
    std::string text;
    // A long chain and a loop: both load without running away.
    for (int i = 0; i < 2000; ++i) text += "[S" + std::to_string(i) + "]\nPARENTCLASS=S" + std::to_string(i + 1) + "\n";
    text += "[S2000]\nPARENTCLASS=S0\nCOLOR=7\n[SELF]\nPARENTCLASS=self\n";
    WriteFile(skins / "Blue" / "Options.dat", text);
    Start("Blue");
    // The count is 2000 chained sections plus S2000 and SELF.
    ASSERT_EQ(SectionTable().size(), 2002u);
    // S0 reaches the colour 7 through a chain 2000 deep, while S1999 is one step from it. SELF,
    // which names itself, falls back to white.
    EXPECT_EQ(Section("S0").Color, 7);
    EXPECT_EQ(Section("S1999").Color, 7);
    EXPECT_EQ(Section("SELF").Color, 0xFFFFFF);
}

TEST_F(SkinFolder, PicturesOutsideTheFolderAndDamagedPicturesAreLeftOut) {
    WriteBytes(root / "secret.bmp", Master());
    WriteBytes(skins / "Blue" / "master.bmp", Master());
    WriteFile(skins / "Blue" / "broken.bmp", "BM this is not a bitmap at all");
    WriteFile(skins / "Blue" / "broken.jpg", "\xFF\xD8\xFF\xE0 truncated");
    // Windows makes symbolic links only for administrators and developers.
    std::error_code linkError;
    // The error code lets the test continue where links cannot be made; the expectation is then
    // adjusted below.
    fs::create_symlink(root / "secret.bmp", skins / "Blue" / "link.bmp", linkError);
    WriteFile(skins / "Blue" / "Options.dat",
              "[GLOBALINFO]\nMASTERBITMAP=master.bmp\n"
              "[X]\n"
              "A=../../secret.bmp\nB=" + (root / "secret.bmp").string() + "\nC=link.bmp\nD=broken.bmp\n"
              "E=broken.jpg\nF=..\\..\\secret.bmp\nG=master.bmp\nH=gone.bmp\nI=broken.bmp\n");
    Start("Blue");
    std::vector<std::string> props;
    for (const TsMaskInfo& m : MaskTable()) props.push_back(m.SectionName + "." + m.PropertyName);
    // Only the master bitmap and X.G survive.
    EXPECT_EQ(props, (std::vector<std::string>{"GLOBALINFO.MASTERBITMAP", "X.G"}));
    EXPECT_TRUE(BigPatternTable().empty());
    EXPECT_EQ(ActiveMasterBitmap().size(), QSize(40, 20));

    // Each picture is named once, with the reason, in one message.
    using P = TsPictureProblem;
    std::vector<TsLeftOutPicture> expected = {
        {"../../secret.bmp", P::Outside}, {(root / "secret.bmp").string(), P::Outside}, {"link.bmp", P::Outside},
        {"broken.bmp", P::Damaged},       {"..\\..\\secret.bmp", P::Outside},             {"gone.bmp", P::Missing},
        {"broken.jpg", P::Damaged},
    };
    // Without the link, the file link.bmp does not exist, so it is reported as missing instead of
    // outside.
    if (linkError) expected[2].Problem = P::Missing;
    EXPECT_EQ(GlobalSkinData().LoadReport.LeftOut, expected);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Some pictures of the skin \"Blue\" were left out"), std::string::npos);
    EXPECT_NE(errors[0].find("\"gone.bmp\": the file is missing."), std::string::npos);
    EXPECT_NE(errors[0].find("\"broken.jpg\": the file is damaged."), std::string::npos);
    if (!linkError) {
        EXPECT_NE(errors[0].find("\"link.bmp\": the name leads outside the skin's folder."), std::string::npos);
    }
}

TEST_F(SkinFolder, EachPictureIsDecodedOnceAndSharedByTheKeysThatNameIt) {
    WriteBytes(skins / "Blue" / "master.bmp", Master());
    WriteBytes(skins / "Blue" / "small.jpg", skin_test::JpegBytes(QImage(64, 64, QImage::Format_RGB32)));
    WriteBytes(skins / "Blue" / "big.jpg", skin_test::JpegBytes(QImage(400, 300, QImage::Format_RGB32)));
    std::string text = "[GLOBALINFO]\nMASTERBITMAP=MASTER.BMP\n[X]\n";
    for (int i = 0; i < 10; ++i) text += "M" + std::to_string(i) + "=master.bmp\n";
    for (int i = 0; i < 50; ++i) text += "S" + std::to_string(i) + "=small.jpg\n";
    for (int i = 0; i < 20; ++i) text += "B" + std::to_string(i) + "=Big.JPG\n";
    WriteFile(skins / "Blue" / "Options.dat", text);
    Start("Blue");
    const TsSkinLoadReport& report = GlobalSkinData().LoadReport;
    // Three files are decoded although the master bitmap is named eleven times, small.jpg fifty
    // times and big.jpg twenty times in a different case.
    EXPECT_EQ(report.Decodes, 3);
    // That is 800 + 4096 + 120000 = 124896 pixels.
    EXPECT_EQ(report.Pixels, 40 * 20 + 64 * 64 + 400 * 300);
    EXPECT_TRUE(report.LeftOut.empty());
    // The 20 keys for the 400 x 300 picture go to the big-pattern table instead.
    ASSERT_EQ(MaskTable().size(), 1u + 10u + 50u);  // with GLOBALINFO's MASTERBITMAP
    for (const TsMaskInfo& m : MaskTable()) {
        // Masks 40 pixels wide must share the master bitmap's data, and all others the data of the
        // last mask, one of the small.jpg entries. Equal cacheKey values mean one shared QImage.
        const QImage& first = m.Bmp.width() == 40 ? ActiveMasterBitmap() : MaskTable().back().Bmp;
        EXPECT_EQ(m.Bmp.cacheKey(), first.cacheKey()) << m.PropertyName;
    }
    ASSERT_EQ(BigPatternTable().size(), 20u);
    for (const TsBigPatternInfo& p : BigPatternTable())
        EXPECT_EQ(p.Image.constData(), BigPatternTable()[0].Image.constData());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SkinFolder, HostilePicturesAreLeftOutBeforeTheyAreDecoded) {
    using skin_test::BmpFile;
    using P = TsPictureProblem;
    const QByteArray jpeg = skin_test::JpegBytes(QImage(200, 200, QImage::Format_RGB32));
    QByteArray offsetPastEnd = Master();
    // Byte 12 lies inside the little-endian pixel-data offset of the BMP file header (bytes 10 to
    // 13), so 0x7F there puts the offset megabytes past the file's end.
    offsetPastEnd[12] = '\x7F';
    struct Case {
        const char* file;
        QByteArray bytes;
        P problem;
    };
    // Each picture is judged by its header before decoding. lying.bmp claims 16384 x 2048 pixels
    // at 24 bits yet carries only 900 bytes. The two JPEG sizes fall over the pixel budget and
    // over the size limit respectively.
    const Case cases[] = {
        // 60 bytes that unpack to 16384 x 2048 pixels
        {"rle.bmp", BmpFile(16384, 2048, 8, 1, QByteArray("\x00\x01", 2)), P::OverBudget},
        {"lying.bmp", BmpFile(16384, 2048, 24, 0, QByteArray(900, '\0')), P::Damaged},
        {"offset.bmp", offsetPastEnd, P::Damaged},
        {"claims.jpg", skin_test::WithJpegSize(jpeg, 16384, 2048), P::OverBudget},
        {"giant.jpg", skin_test::WithJpegSize(jpeg, 60000, 60000), P::TooLarge},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), P::Damaged},
    };
    std::string text = "[X]\n";
    std::vector<TsLeftOutPicture> expected;
    for (const Case& c : cases) {
        WriteBytes(skins / "Blue" / c.file, c.bytes);
        // Ten keys name each file, yet each is expected once in the report.
        for (int i = 0; i < 10; ++i) text += std::string(c.file) + std::to_string(i) + "=" + c.file + "\n";
        expected.push_back({c.file, c.problem});
    }
    WriteFile(skins / "Blue" / "Options.dat", text);
    Start("Blue");
    const TsSkinLoadReport& report = GlobalSkinData().LoadReport;
    EXPECT_EQ(report.LeftOut, expected);
    EXPECT_EQ(report.Decodes, 1);  // only the cut JPEG, whose header is whole
    EXPECT_TRUE(MaskTable().empty());
    EXPECT_TRUE(BigPatternTable().empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SkinFolder, MaskRectanglesAreClippedToTheMasterBitmap) {
    WriteBytes(skins / "Blue" / "master.bmp", Master());  // 40 x 20
    std::string text =
        "[GLOBALINFO]\nMASTERBITMAP=master.bmp\n"
        "[BUTTON]\nBORDERSMASK=M#(97,220,155555555555555551,256) (3,1,0)\n"
        "[EDIT]\nBORDERSMASK=M#(10,-5,999999999999,30) (1,0)\n"
        "[MANY]\n";
    // The key limit also counts MASTERBITMAP, BUTTON and EDIT, so MANY.K4093 is the first key over
    // it. It is the only TooManyKeys entry although more keys follow.
    for (int i = 0; i < sMaxPictureKeys + 10; ++i) text += "K" + std::to_string(i) + "=#m(0,0,6,6)(1,0)\n";
    WriteFile(skins / "Blue" / "Options.dat", text);
    Start("Blue");
    EXPECT_LT(GetMaskIndex(GetSkinIndex("BUTTON"), "BUTTON", "BORDERSMASK"), 0);
    const int edit = GetMaskIndex(GetSkinIndex("EDIT"), "EDIT", "BORDERSMASK");
    ASSERT_GE(edit, 0);
    EXPECT_EQ(MaskTable()[static_cast<size_t>(edit)].R, (TsRect{10, 0, 40, 20}));
    // Keys beyond the limit are left out too.
    EXPECT_EQ(MaskTable().size(), static_cast<size_t>(sMaxPictureKeys) - 1);  // less the BUTTON mask
    using P = TsPictureProblem;
    EXPECT_EQ(GlobalSkinData().LoadReport.LeftOut,
              (std::vector<TsLeftOutPicture>{{"MANY.K4093", P::TooManyKeys}, {"BUTTON.BORDERSMASK", P::OutsideMaster}}));

    // The edit's border is laid from the clipped rectangle.
    QImage target = paint_test::Filled(30, 12, 0);
    PaintItem(GetSkinIndex("EDIT"), "EDIT", TsParentInfo{}, target, QPoint(0, 0), 0, true);
    // The border's corner pixel is the master bitmap's darkGray, so the clipped rectangle is laid
    // on the black target.
    EXPECT_EQ(paint_test::At(target, 0, 0), 0x808080);
}

TEST_F(SkinFolder, OptionFileKeepsEverySectionAndWholeValues) {
    std::string gradient;
    for (int i = 0; i < 40; ++i) gradient += std::to_string(1000000 + i) + ";2000000;2;0;0;";
    // The gradient text is longer than 199 characters, so 40 parsed segments show that a long
    // value is kept whole.
    ASSERT_GT(gradient.size(), 199u);
    // The file starts with a byte-order mark and a comment. It has a semicolon inside a value,
    // spaces around keys, a CRLF line end, a repeated key and a header repeated in lower case.
    WriteFile(skins / "Blue" / "Options.dat",
              "\xEF\xBB\xBF; a comment\n"
              "[GLOBALINFO]\nAUTHOR = Me ; and you\n"
              "[PANEL]\n"
              "[BUTTON]\n  COLOR = 12\nGRADIENTDATA=" + gradient + "\r\nCOLOR=13\n"
              "[panel]\nHOTCOLOR=5\n");
    Start("Blue");
    EXPECT_EQ(GlobalSkinData().Author, "Me ; and you");
    // The three sections are GLOBALINFO, PANEL and BUTTON; [panel] adds to PANEL instead of making
    // a fourth section.
    ASSERT_EQ(SectionTable().size(), 3u);
    EXPECT_EQ(SectionTable()[1].ClassName, "PANEL");
    EXPECT_EQ(SectionTable()[1].Color, 0xFFFFFF);
    EXPECT_EQ(SectionTable()[1].HotColor, 5);  // a repeated header adds to its section
    const TsSectionInfo& button = Section("BUTTON");
    EXPECT_EQ(button.Color, 12);  // the first of two values
    ASSERT_EQ(button.GradientArray.size(), 40u);
    // The last segment's Color1 is 1000000 + 39.
    EXPECT_EQ(button.GradientArray[39].Color1, 1000039);
}

TEST_F(SkinFolder, ASectionReadsAlikeFromAWindowDescriptionAndAnOptionFile) {
    // Every property with a value that is neither default nor fallback.
    const FormNode node = ParseForm(
        "M: TsSkinManager { InternalSkins = [{ Name = \"Blue\" GeneralData = [{\n"
        "  SectionName = \"PANEL\" ParentClass = \"NONE\" Color = 1 Bevel = cbRaisedHard ShadowBlur = 2\n"
        "  ShadowColor = 3 ShadowDontUse = true ShadowEnabled = true ReservedBoolean = true ShadowOffset = 4\n"
        "  ShadowTransparency = 5 FontColor = \"6 7 8 9 10\" HotFontColor = \"11 12 13 14 15\"\n"
        "  Transparency = 16 GradientPercent = 17 GradientData = \"18;19;20;1;0\" ImagePercent = 21\n"
        "  ShowFocus = true FadingEnabled = true FadingIntervalIn = 22 FadingIntervalOut = 23\n"
        "  FadingIterations = 24 HotColor = 25 HotTransparency = 26 HotBevel = cbLoweredSoft\n"
        "  HotGradientPercent = 27 HotGradientData = \"28;29;30;0;0\" HotImagePercent = 31\n"
        "  BorderColor1 = 32 BorderColor2 = 33 }] }] }",
        "test", [](const std::string&) -> std::vector<uint8_t> { throw EFormError("no files"); });
    manager = std::make_unique<TsSkinManager>();
    manager->SetSkinDirectory(skins.string());
    // The description's InternalSkins value goes straight to SetProperty, as reading a window
    // would pass it.
    manager->SetProperty("InternalSkins", node.properties.at(0).value);
    manager->SetSkinName("Blue");
    ASSERT_EQ(SectionTable().size(), 1u);
    // The section is copied because the next SetSkinName loads the tables again.
    const TsSectionInfo stored = SectionTable()[0];

    // Each property is spelled as its option key. FontColor's five numbers become FONTCOLOR and
    // the four TC keys, and the bevels appear in their numeric form.
    WriteFile(skins / "Blue" / "Options.dat",
              "[PANEL]\nPARENTCLASS=NONE\nCOLOR=1\nBEVEL=3\nSHADOWBLUR=2\nSHADOWCOLOR=3\nSHADOWENABLED=TRUE\n"
              "RESERVEDBOOLEAN=true\nSHADOWOFFSET=4\nSHADOWTRANSPARENCY=5\nFONTCOLOR=6\nTCLEFT=7\nTCTOP=8\n"
              "TCRIGHT=9\nTCBOTTOM=10\nHOTFONTCOLOR=11\nHOTTCLEFT=12\nHOTTCTOP=13\nHOTTCRIGHT=14\nHOTTCBOTTOM=15\n"
              "TRANSPARENCY=16\nGRADIENTPERCENT=17\nGRADIENTDATA=18;19;20;1;0\nIMAGEPERCENT=21\nSHOWFOCUS=True\n"
              "FADINGENABLED=TRUE\nFADINGINTERVALIN=22\nFADINGINTERVALOUT=23\nFADINGITERATIONS=24\nHOTCOLOR=25\n"
              "HOTTRANSPARENCY=26\nHOTBEVEL=2\nHOTGRADIENTPERCENT=27\nHOTGRADIENTDATA=28;29;30;0;0\n"
              "HOTIMAGEPERCENT=31\nBORDERCOLOR1=32\nBORDERCOLOR2=33\n");
    // Setting the same name again now finds the folder, which replaces the stored skin.
    manager->SetSkinName("Blue");
    ASSERT_NE(GlobalSkinData().SkinFile, nullptr);
    ASSERT_EQ(SectionTable().size(), 1u);
    EXPECT_TRUE(SectionTable()[0] == stored);
    EXPECT_EQ(stored.HotFontColor, (TsFontColors{11, 12, 13, 14, 15}));
    EXPECT_EQ(stored.HotBevel, cbLoweredSoft);
    // The five numbers "18;19;20;1;0" make one segment.
    EXPECT_EQ(stored.GradientArray.size(), 1u);
}

TEST(SkinDirectory, MadeAbsolute) {
#ifdef _WIN32
    // The old default stands for %APPDATA%\tarnlok\skins\ there.
    const QByteArray appData = qgetenv("APPDATA");
    qputenv("APPDATA", "D:\\Data\\Roaming");
    const std::string userSkins = "D:/Data/Roaming/tarnlok/skins/";
    EXPECT_EQ(DefaultSkinDirectory(), userSkins);
    EXPECT_EQ(AbsoluteSkinDirectory("E:\\skins"), "E:/skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("\\\\server\\share\\skins"), "//server/share/skins/");
#else
    qputenv("XDG_DATA_HOME", "/data/home");
    const std::string userSkins = "/data/home/tarnlok/skins/";
#endif
    // Both spellings of the old default, whatever their case or slashes, become the user's skin
    // folder on each platform.
    EXPECT_EQ(AbsoluteSkinDirectory("c:\\Skins"), userSkins);
    EXPECT_EQ(AbsoluteSkinDirectory("C:/skins/"), userSkins);
    EXPECT_EQ(AbsoluteSkinDirectory("/opt/skins"), "/opt/skins/");
    // Relative names are taken from ProgramFolder, backslashes become slashes, and a trailing
    // slash is added.
    EXPECT_EQ(AbsoluteSkinDirectory("./skins"), ProgramFolder() + "skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("skins\\more"), ProgramFolder() + "skins/more/");
#ifdef _WIN32
    qputenv("APPDATA", appData);
#else
    qunsetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/user");
    // With XDG_DATA_HOME unset, the default falls back to .local/share under HOME.
    EXPECT_EQ(DefaultSkinDirectory(), "/home/user/.local/share/tarnlok/skins/");
    qputenv("HOME", home);
#endif
}

TEST_F(SkinFolder, OversizedOptionFileIsRefusedWithAMessage) {
    // The header adds four bytes to MaxFileBytes semicolons, so the file is just over the limit.
    WriteFile(skins / "Blue" / "Options.dat", "[A]\n" + std::string(TsIniFile::MaxFileBytes, ';'));
    Start("Blue");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too large"), std::string::npos);
    EXPECT_EQ(SectionTable().size(), 2u);  // the stored skin instead
}

TEST_F(SkinFolder, CommonSectionsInheritFromTheLoadedSkin) {
    Start("Blue");
    // The lines are a comment, a header, a key with spaces around its equals sign, another key and
    // an empty line.
    manager->SetCommonSections({"; extra sections", "[EXTRA]", "PARENTCLASS = BUTTON", "TRANSPARENCY = 30", ""});
    // Spaces around the equals sign are removed, and comment lines are kept as they were.
    EXPECT_EQ(manager->CommonSections()[2], "PARENTCLASS=BUTTON");
    EXPECT_EQ(manager->CommonSections()[0], "; extra sections");
    // The sections are the stored BUTTON and FORM plus EXTRA.
    ASSERT_EQ(SectionTable().size(), 3u);
    const TsSectionInfo& extra = Section("EXTRA");
    EXPECT_EQ(extra.ParentClass, "BUTTON");
    EXPECT_EQ(extra.Transparency, 30);
    // The stored BUTTON's value is 60, not the 50 an option file falls back to.
    EXPECT_EQ(extra.ShadowTransparency, 60);  // the stored BUTTON's value
    // EXTRA finds BUTTON's BORDERSMASK through its parent.
    EXPECT_GE(GetMaskIndex(GetSkinIndex("EXTRA"), "EXTRA", "BORDERSMASK"), 0);
}

TEST_F(SkinFolder, SkinListOffersStoredSkinsAndFolders) {
    fs::create_directories(skins / "Zeta");
    fs::create_directories(skins / "Alpha");
    fs::create_directories(skins / ".hidden");
    WriteFile(skins / "notafolder", "x");
    Start("Blue");
    std::string initial;
    // The hidden folder and the plain file are left out. The stored Blue is listed among the
    // folders in sorted order, and the initial name is the current skin.
    EXPECT_EQ(manager->SkinList(&initial), (std::vector<std::string>{"Alpha", "Blue", "Zeta"}));
    EXPECT_EQ(initial, "Blue");
}

// A user's folder (and so the skin directory under it) may have any name:
// names are UTF-8 throughout, and on Windows not read in the ANSI code page.
TEST_F(SkinFolder, FoldersNamedBeyondAsciiAreFoundListedAndRead) {
    // The u8 literals build the path from UTF-8 text with non-ASCII folder names.
    const fs::path dir = root / fs::path(u8"J\u00fcrgen \u00c5\u0161a \u4e00") / "skins";
    const fs::path folder = dir / fs::path(u8"Bl\u00e4ulich");
    WriteBytes(folder / "master.bmp", Master());
    WriteFile(folder / "Options.dat", "[GLOBALINFO]\nMASTERBITMAP=master.bmp\n[BUTTON]\nCOLOR=255\n");
    manager = std::make_unique<TsSkinManager>();
    // The directory is passed as the UTF-8 name NameOf yields for the path.
    manager->SetSkinDirectory(NameOf(dir));
    manager->SetInternalSkins({skin_test::SmallSkin("Blue", {"BUTTON", "FORM"})});
    const std::string name = NameOf(folder.filename());
    // The stored Blue comes first, followed by the folder's name.
    EXPECT_EQ(manager->SkinList(), (std::vector<std::string>{"Blue", name}));
    manager->SetSkinName(name);
    ASSERT_NE(GlobalSkinData().SkinFile, nullptr);
    EXPECT_EQ(GlobalSkinData().SkinPath, NameOf(folder.generic_u8string()) + "/");
    EXPECT_EQ(Section("BUTTON").Color, 255);
    EXPECT_EQ(ActiveMasterBitmap().size(), QSize(40, 20));
    EXPECT_TRUE(errors.empty());
}
