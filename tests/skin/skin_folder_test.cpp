// Skins kept in folders on disk: each test builds its skin directory in a
// temporary folder.
#include "skin/sCommonData.h"
#include "skin/sSkinFolder.h"
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>

using namespace tarnlok;
namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray Master() {
    QImage img(40, 20, QImage::Format_RGB888);
    img.fill(Qt::darkGray);
    return skin_test::BmpBytes(img);
}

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
        GlobalSkinData().ShowError = [this](const std::string& text) { errors.push_back(text); };
    }
    void TearDown() override {
        manager.reset();
        skin_test::ResetSkinState();
    }

    // A manager with the built-in skin "Blue" stored and the skin directory
    // pointing at the temporary folder.
    void Start(const std::string& skinName) {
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
    EXPECT_EQ(GlobalSkinData().SkinPath, (skins / "Blue").string() + "/");
    EXPECT_DOUBLE_EQ(GlobalSkinData().Version, 4.25);
    EXPECT_EQ(GlobalSkinData().Author, "Someone");
    EXPECT_EQ(GlobalSkinData().Description, "A test skin");

    ASSERT_EQ(SectionTable().size(), 4u);  // GLOBALINFO, BUTTON, BIGBUTTON, PLAIN in file order
    EXPECT_EQ(SectionTable()[2].ClassName, "BIGBUTTON");
    const TsSectionInfo& button = Section("BUTTON");
    EXPECT_EQ(button.Color, 255);
    EXPECT_EQ(button.HotColor, 0xFFFFFF);  // -1 counts as missing
    EXPECT_EQ(button.FontColor, (TsFontColors{0xFFFFFF, 0x454545, -1, -1, -1}));
    EXPECT_EQ(button.GradientArray.size(), 2u);
    EXPECT_TRUE(button.FadingEnabled);

    const TsSectionInfo& big = Section("BIGBUTTON");
    EXPECT_EQ(big.ParentClass, "button");
    EXPECT_EQ(big.Color, 255);  // inherited
    EXPECT_EQ(big.Transparency, 40);
    EXPECT_EQ(big.GradientArray.size(), 2u);
    EXPECT_TRUE(big.FadingEnabled);
    EXPECT_EQ(big.ShadowColor, 0);  // the shadow colour is not inherited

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
    const int border = GetMaskIndex(GetSkinIndex("BIGBUTTON"), "BIGBUTTON", "BORDERSMASK");
    ASSERT_GE(border, 0);  // through the parent
    const TsMaskInfo& b = MaskTable()[static_cast<size_t>(border)];
    EXPECT_EQ(b.R, (TsRect{0, 0, 30, 20}));
    EXPECT_EQ(b.ImageCount, 3);
    EXPECT_EQ(b.MaskType, 1);
    EXPECT_EQ(b.BorderWidth, 0);
    const TsMaskInfo& g = MaskTable()[static_cast<size_t>(GetMaskIndex(GetSkinIndex("BUTTON"), "BUTTON", "GLYPHMASK"))];
    EXPECT_EQ(g.ImageCount, 1);  // 0 becomes 1
    EXPECT_EQ(g.MaskType, 0);    // negative becomes 0
    EXPECT_EQ(g.BorderWidth, 2);
    EXPECT_TRUE(errors.empty());
}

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

TEST_F(SkinFolder, OldFormatSkinIsRefusedOnce) {
    QWidget form;
    QWidget* edit = new QWidget(&form);
    TsCommonData link(edit, ckEdit);
    link.Loaded();
    WriteFile(skins / "Blue" / "Options.dat", "[EDIT]\nCOLOR=1\n[TSEDIT]\nCOLOR=2\n");
    Start("Blue");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("old version"), std::string::npos);
    EXPECT_TRUE(SectionTable().empty());
    EXPECT_EQ(link.SkinIndex, -1);
}

TEST_F(SkinFolder, LoopsOfParentsEnd) {
    std::string text;
    // A long chain and a loop: both load without running away.
    for (int i = 0; i < 2000; ++i) text += "[S" + std::to_string(i) + "]\nPARENTCLASS=S" + std::to_string(i + 1) + "\n";
    text += "[S2000]\nPARENTCLASS=S0\nCOLOR=7\n[SELF]\nPARENTCLASS=self\n";
    WriteFile(skins / "Blue" / "Options.dat", text);
    Start("Blue");
    ASSERT_EQ(SectionTable().size(), 2002u);
    EXPECT_EQ(Section("S0").Color, 7);
    EXPECT_EQ(Section("S1999").Color, 7);
    EXPECT_EQ(Section("SELF").Color, 0xFFFFFF);
}

TEST_F(SkinFolder, PicturesOutsideTheFolderAndDamagedPicturesAreLeftOut) {
    WriteBytes(root / "secret.bmp", Master());
    WriteBytes(skins / "Blue" / "master.bmp", Master());
    WriteFile(skins / "Blue" / "broken.bmp", "BM this is not a bitmap at all");
    WriteFile(skins / "Blue" / "broken.jpg", "\xFF\xD8\xFF\xE0 truncated");
    fs::create_symlink(root / "secret.bmp", skins / "Blue" / "link.bmp");
    WriteFile(skins / "Blue" / "Options.dat",
              "[GLOBALINFO]\nMASTERBITMAP=master.bmp\n"
              "[X]\n"
              "A=../../secret.bmp\nB=" + (root / "secret.bmp").string() + "\nC=link.bmp\nD=broken.bmp\n"
              "E=broken.jpg\nF=..\\..\\secret.bmp\nG=master.bmp\n");
    Start("Blue");
    std::vector<std::string> props;
    for (const TsMaskInfo& m : MaskTable()) props.push_back(m.SectionName + "." + m.PropertyName);
    EXPECT_EQ(props, (std::vector<std::string>{"GLOBALINFO.MASTERBITMAP", "X.G"}));
    EXPECT_TRUE(BigPatternTable().empty());
    EXPECT_EQ(ActiveMasterBitmap().size(), QSize(40, 20));
}

TEST(SkinDirectory, MadeAbsolute) {
    qputenv("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(AbsoluteSkinDirectory("c:\\Skins"), "/data/home/tarnlok/skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("C:/skins/"), "/data/home/tarnlok/skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("/opt/skins"), "/opt/skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("./skins"), ProgramFolder() + "skins/");
    EXPECT_EQ(AbsoluteSkinDirectory("skins\\more"), ProgramFolder() + "skins/more/");
    qunsetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/user");
    EXPECT_EQ(DefaultSkinDirectory(), "/home/user/.local/share/tarnlok/skins/");
    qputenv("HOME", home);
}

TEST_F(SkinFolder, OversizedOptionFileIsRefusedWithAMessage) {
    WriteFile(skins / "Blue" / "Options.dat", "[A]\n" + std::string(TsIniFile::MaxFileBytes, ';'));
    Start("Blue");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("too large"), std::string::npos);
    EXPECT_EQ(SectionTable().size(), 2u);  // the stored skin instead
}

TEST_F(SkinFolder, CommonSectionsInheritFromTheLoadedSkin) {
    Start("Blue");
    manager->SetCommonSections({"; extra sections", "[EXTRA]", "PARENTCLASS = BUTTON", "TRANSPARENCY = 30", ""});
    EXPECT_EQ(manager->CommonSections()[2], "PARENTCLASS=BUTTON");
    EXPECT_EQ(manager->CommonSections()[0], "; extra sections");
    ASSERT_EQ(SectionTable().size(), 3u);
    const TsSectionInfo& extra = Section("EXTRA");
    EXPECT_EQ(extra.ParentClass, "BUTTON");
    EXPECT_EQ(extra.Transparency, 30);
    EXPECT_EQ(extra.ShadowTransparency, 60);  // the stored BUTTON's value
    EXPECT_GE(GetMaskIndex(GetSkinIndex("EXTRA"), "EXTRA", "BORDERSMASK"), 0);
}

TEST_F(SkinFolder, SkinListOffersStoredSkinsAndFolders) {
    fs::create_directories(skins / "Zeta");
    fs::create_directories(skins / "Alpha");
    fs::create_directories(skins / ".hidden");
    WriteFile(skins / "notafolder", "x");
    Start("Blue");
    std::string initial;
    EXPECT_EQ(manager->SkinList(&initial), (std::vector<std::string>{"Alpha", "Blue", "Zeta"}));
    EXPECT_EQ(initial, "Blue");
}
