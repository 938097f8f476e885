// The skinned controls of the window layer carry their skin links.
#include "platform/qt/forms.h"
#include "skin/controls/sButton.h"
#include "skin/sComponents.h"
#include "skin/controls/sGroupBox.h"
#include "skin_fixtures.h"

#include <gtest/gtest.h>

using namespace tarnlok;

// The internal skin "S" lists BUTTON, GROUPBOX and SPECIAL in that order, so their section indices
// are 0, 1 and 2, the numbers the tests expect.
class SkinnedControls : public ::testing::Test {
protected:
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        RegisterSkinComponents();
        // Pointing the user data variable at a path that does not exist keeps any real folder
        // named "S" from replacing the internal skin.
        qputenv(skin_test::kUserDataVariable, "/nonexistent-tarnlok-test");
        manager = std::make_unique<TsSkinManager>();
        manager->SetInternalSkins({skin_test::SmallSkin("S", {"BUTTON", "GROUPBOX", "SPECIAL"})});
        manager->SetSkinName("S");
    }
    void TearDown() override {
        // The manager is destroyed before the process-wide state is cleared, so the next test
        // starts from empty tables.
        manager.reset();
        skin_test::ResetSkinState();
    }
    std::unique_ptr<TsSkinManager> manager;
};

TEST_F(SkinnedControls, DescribedControlsResolveTheirSectionsWhenRead) {
    TForm form;
    const FormNode node = ParseForm(
        "Form1: TForm {\n"
        "  sButton1: TsButton { Caption = \"Go\" }\n"
        "  sButton2: TsButton { SkinData.SkinSection = \"SPECIAL\" }\n"
        "  sGroupBox1: TsGroupBox { Caption = \"Action\" }\n"
        "}\n",
        "test", [](const std::string&) { return std::vector<uint8_t>(); });
    // Reading the form resolves each link. sButton1, with no section given, takes BUTTON from its
    // class, sButton2 takes the SPECIAL it names, and the group box takes GROUPBOX.
    ReadForm(form, node, {});
    auto* b1 = dynamic_cast<TsButton*>(form.FindComponent("sButton1"));
    auto* b2 = dynamic_cast<TsButton*>(form.FindComponent("sButton2"));
    auto* g = dynamic_cast<TsGroupBox*>(form.FindComponent("sGroupBox1"));
    ASSERT_TRUE(b1 && b2 && g);
    EXPECT_EQ(b1->SkinData.SkinSection(), "BUTTON");
    EXPECT_EQ(b1->SkinData.SkinIndex, 0);
    EXPECT_GE(b1->SkinData.BorderIndex, 0);
    EXPECT_EQ(b1->SkinData.ControlKind, ckButton);
    EXPECT_EQ(b2->SkinData.SkinIndex, 2);
    EXPECT_EQ(g->SkinData.SkinIndex, 1);
    EXPECT_EQ(g->SkinData.ControlKind, ckGroupBox);

    // Skin removal and a new skin reach the controls of the form.
    manager->SetActive(false);
    // Switching the manager off sets every link's index to -1. Switching it on again restores the
    // same indices without reading the form again.
    EXPECT_EQ(b1->SkinData.SkinIndex, -1);
    EXPECT_EQ(g->SkinData.SkinIndex, -1);
    manager->SetActive(true);
    EXPECT_EQ(b1->SkinData.SkinIndex, 0);
    EXPECT_EQ(g->SkinData.SkinIndex, 1);
}

TEST_F(SkinnedControls, ControlMadeInCodeResolvesWhenFirstPolished) {
    TsButton button;
    EXPECT_EQ(button.SkinData.SkinIndex, -1);
    // A control built in code has no section until ensurePolished, which is when its link first
    // resolves.
    button.ensurePolished();
    EXPECT_EQ(button.SkinData.SkinIndex, 0);
    EXPECT_EQ(button.SkinSection(), "BUTTON");
}

namespace {

// The description without its event handlers and without components that
// live outside the skin library, read into a plain form.
void Strip(FormNode& node) {
    // Handlers are dropped, and children whose class is not registered are left out together with
    // everything below them. Kept children are stripped in turn before they are moved into the new
    // list.
    node.handlers.clear();
    std::vector<FormNode> kept;
    for (FormNode& child : node.children) {
        if (!IsComponentClassRegistered(child.className)) continue;
        Strip(child);
        kept.push_back(std::move(child));
    }
    node.children = std::move(kept);
}

}  // namespace

TEST(MainWindowSkin, EverySkinnedControlOfTheMainWindowResolvesItsSection) {
    skin_test::EnsureApplication();
    skin_test::ResetSkinState();
    RegisterSkinComponents();
    qputenv(skin_test::kUserDataVariable, "/nonexistent-tarnlok-test");
    // The class name is set to TForm so that the main window's description reads into a plain
    // form.
    FormNode node = ParseFormFile(QString::fromStdString(skin_test::SourcePath("resources/forms/main.form")));
    node.className = "TForm";
    Strip(node);
    {
        TForm form;
        ReadForm(form, node, {});
        // Reading the form runs the description's sSkinManager1, which loads the built-in skin
        // with its 57 sections.
        EXPECT_EQ(SectionTable().size(), 57u);
        auto* manager = dynamic_cast<TsSkinManager*>(form.FindComponent("sSkinManager1"));
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsActiveManager());
        int skinned = 0;
        for (TComponent* c : form.Components()) {
            // Only components whose widget carries a TsCommonData link are counted; all others are
            // skipped.
            TsCommonData* link = c->Widget() ? TsCommonData::Of(c->Widget()) : nullptr;
            if (!link) continue;
            SCOPED_TRACE(c->Name() + " " + link->SkinSection());
            EXPECT_TRUE(link->Skinned());
            // No link may still be marked as updating once reading has ended.
            EXPECT_FALSE(link->Updating);
            ++skinned;
        }
        // The page control, three pages, three buttons, the group box with
        // its two radio buttons, the edit and the gauge.
        EXPECT_GE(skinned, 10);
    }
    // The window's manager took the skin with it.
    EXPECT_TRUE(SectionTable().empty());
    // The state is cleared again so that later tests in the process start from empty tables.
    skin_test::ResetSkinState();
}
