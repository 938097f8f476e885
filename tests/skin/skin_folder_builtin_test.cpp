// A stored skin written out as a skin folder: the built-in skin so written
// wears exactly like the built-in skin (the same sections, the same painted
// frame and caption in both looks), and every picture of a stored skin is
// found again in the folder.
#include "platform/qt/forms.h"
#include "skin/load/sSkinExport.h"
#include "skin/frame/sSkinProvider.h"
#include "skin_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tarnlok;

namespace {

// The frame of a form as the main window (FORM) or a message box (DIALOG)
// has it, active and inactive.
struct Frames {
    QImage Active, Inactive;
};

Frames PaintFrames(const char* section) {
    TForm form;
    form.SetBorderStyle(TFormBorderStyle::bsDialog);
    form.SetClientSize(232, 83);
    form.setWindowTitle("Tarnlok");
    auto* provider = new TsSkinProvider(&form);
    provider->BorderIcons = biSystemMenu;
    provider->SetSkinSection(section);
    provider->Loaded();
    Frames f;
    f.Active = provider->FramePicture().copy();
    QEvent activation(QEvent::ActivationChange);  // the form is not shown, so not active
    QCoreApplication::sendEvent(&form, &activation);
    f.Inactive = provider->FramePicture().copy();
    return f;
}

// Pixels that differ, and the first of them.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int n = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (n++ == 0) first = QPoint(x, y);
        }
    }
    if (n == 0) return std::string();
    return std::to_string(n) + " pixels, the first at (" + std::to_string(first.x()) + ", " +
           std::to_string(first.y()) + ")";
}

class BuiltInAsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        ASSERT_TRUE(tmp.isValid());
        hadDataHome = qEnvironmentVariableIsSet(skin_test::kUserDataVariable);
        dataHome = qgetenv(skin_test::kUserDataVariable);
        qputenv(skin_test::kUserDataVariable, "/nonexistent-tarnlok-test");
    }
    void TearDown() override {
        manager.reset();
        skin_test::ResetSkinState();
        if (hadDataHome) qputenv(skin_test::kUserDataVariable, dataHome);
        else qunsetenv(skin_test::kUserDataVariable);
    }

    // Loads the built-in skin, writes it out as the folder named after it
    // and makes that folder the one the next manager finds.
    void WriteFolder() {
        manager = skin_test::BuiltInManager();
        ASSERT_EQ(GlobalSkinData().SkinFile, nullptr);
        const TsStoredSkin& stored = manager->InternalSkins().front();
        WriteSkinFolder(stored, tmp.path().toStdString() + "/tarnlok/skins/" + stored.Name);
        manager.reset();
        skin_test::ResetSkinState();
        qputenv(skin_test::kUserDataVariable, tmp.path().toLocal8Bit());
    }
    void LoadFolder() {
        manager = skin_test::BuiltInManager();
        ASSERT_NE(GlobalSkinData().SkinFile, nullptr);
        EXPECT_TRUE(GlobalSkinData().LoadReport.LeftOut.empty());
    }

    QTemporaryDir tmp;
    bool hadDataHome = false;
    QByteArray dataHome;
    std::unique_ptr<TsSkinManager> manager;
};

TEST_F(BuiltInAsFolder, LoadsTheSameSections) {
    manager = skin_test::BuiltInManager();
    std::vector<TsSectionInfo> builtIn = SectionTable();
    WriteFolder();
    LoadFolder();
    // An option file cannot hold an empty gradient text: a missing key
    // reads as " " (no segments). Where the built-in skin leaves the text
    // empty, the gradient has no share, so the two draw alike.
    for (TsSectionInfo& s : builtIn) {
        if (s.GradientData.empty()) s.GradientData = " ";
    }
    ASSERT_EQ(SectionTable().size(), builtIn.size());
    for (size_t i = 0; i < builtIn.size(); ++i) EXPECT_TRUE(SectionTable()[i] == builtIn[i]) << builtIn[i].ClassName;
}

TEST_F(BuiltInAsFolder, PaintsTheSameFrameAndCaption) {
    manager = skin_test::BuiltInManager();
    const Frames form = PaintFrames("FORM"), dialog = PaintFrames("DIALOG");
    WriteFolder();
    LoadFolder();
    const Frames folderForm = PaintFrames("FORM"), folderDialog = PaintFrames("DIALOG");
    EXPECT_EQ(Differences(folderForm.Active, form.Active), "");
    EXPECT_EQ(Differences(folderForm.Inactive, form.Inactive), "");
    EXPECT_EQ(Differences(folderDialog.Active, dialog.Active), "");
    EXPECT_EQ(Differences(folderDialog.Inactive, dialog.Inactive), "");
}

TEST(StoredSkinAsFolder, EveryPictureIsFoundAgain) {
    skin_test::EnsureApplication();
    skin_test::ResetSkinState();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A mask of a section the skin lacks, a picture of its own whose name
    // does not say BMP, and two patterns stored under one name.
    TsStoredSkin stored = skin_test::SmallSkin("Blue", {"BUTTON"});
    TsSkinImage extra;
    extra.SectionName = "EXTRA";
    extra.PropertyName = "BORDERSMASK";
    extra.Left = 2;
    extra.Right = 8;
    extra.Bottom = 4;
    extra.ImageCount = 2;
    extra.MaskType = 1;
    extra.BorderWidth = 3;
    stored.Images.push_back(extra);
    TsSkinImage own;
    own.SectionName = "BUTTON";
    own.PropertyName = "GLYPHMASK";
    own.Name = "glyph";
    own.ImageCount = 0;
    QImage glyph(9, 6, QImage::Format_RGB888);
    glyph.fill(Qt::red);
    own.Image = skin_test::BmpBytes(glyph);
    stored.Images.push_back(own);
    auto pattern = [](const char* property, int size) {
        QImage picture(size, size, QImage::Format_RGB888);
        picture.fill(Qt::blue);
        return TsSkinPattern{"BUTTON", skin_test::JpegBytes(picture), "P.JPG", property};
    };
    stored.Patterns = {pattern("PATTERN", 8), pattern("HOTPATTERN", 10)};

    const std::string skins = tmp.path().toStdString() + "/skins";
    WriteSkinFolder(stored, skins + "/Blue");
    TsSkinManager manager;
    manager.SetSkinDirectory(skins);
    manager.SetInternalSkins({skin_test::SmallSkin("Blue", {"FORM"})});
    manager.SetSkinName("Blue");
    ASSERT_NE(GlobalSkinData().SkinFile, nullptr);
    EXPECT_TRUE(GlobalSkinData().LoadReport.LeftOut.empty());

    // BUTTON, then GLOBALINFO for the master bitmap and EXTRA for its mask.
    ASSERT_EQ(SectionTable().size(), 3u);
    const int e = GetMaskIndex(GetSkinIndex("EXTRA"), "EXTRA", "BORDERSMASK");
    ASSERT_GE(e, 0);
    const TsMaskInfo& m = MaskTable()[static_cast<size_t>(e)];
    EXPECT_EQ(m.R, (TsRect{2, 0, 8, 4}));
    EXPECT_EQ(m.ImageCount, 2);
    EXPECT_EQ(m.MaskType, 1);
    EXPECT_EQ(m.BorderWidth, 3);
    const int button = GetSkinIndex("BUTTON");
    const int g = GetMaskIndex(button, "BUTTON", "GLYPHMASK");
    ASSERT_GE(g, 0);
    EXPECT_EQ(MaskTable()[static_cast<size_t>(g)].Bmp.size(), QSize(9, 6));
    const int p = GetMaskIndex(button, "BUTTON", "PATTERN"), h = GetMaskIndex(button, "BUTTON", "HOTPATTERN");
    ASSERT_GE(p, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(MaskTable()[static_cast<size_t>(p)].Bmp.size(), QSize(8, 8));
    EXPECT_EQ(MaskTable()[static_cast<size_t>(h)].Bmp.size(), QSize(10, 10));
    skin_test::ResetSkinState();
}

}  // namespace
