// Helpers shared by the skin tests: the application object that the
// manager's broadcast needs, picture files (picture_files.h), small stored
// skins built in code, the built-in skin read from the main window's
// description (and a fixture that loads it for each test), and a clean
// slate of the process-wide skin state between tests.
#pragma once

#include "paint_fixtures.h"
#include "picture_files.h"
#include "platform/qt/formfile.h"
#include "skin/sSkinManager.h"
#include "tests/support/files.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace skin_test {

using paint_test::EnsureApplication;

// The variable under which the skin engine looks for the user's skin
// folders (.../tarnlok/skins/); tests set it to keep those folders out.
#ifdef _WIN32
inline constexpr const char* kUserDataVariable = "APPDATA";
#else
inline constexpr const char* kUserDataVariable = "XDG_DATA_HOME";
#endif

// Forgets every table and the holder's state left by an earlier test.
inline void ResetSkinState() { tarnlok::ResetSkinData(); }

// A stored skin with the given sections, one mask per section ("BORDERSMASK"
// at (0, 0, 6, 6)) and a 12 x 12 master bitmap.
inline tarnlok::TsStoredSkin SmallSkin(const std::string& name, std::initializer_list<const char*> sections) {
    tarnlok::TsStoredSkin skin;
    skin.Name = name;
    QImage master(12, 12, QImage::Format_RGB888);
    master.fill(Qt::gray);
    skin.MasterBitmap = BmpBytes(master);
    for (const char* s : sections) {
        tarnlok::TsSkinGeneral g;
        g.SectionName = s;
        skin.GeneralData.push_back(g);
        tarnlok::TsSkinImage im;
        im.SectionName = s;
        im.PropertyName = "BORDERSMASK";
        im.Right = 6;
        im.Bottom = 6;
        skin.Images.push_back(im);
    }
    return skin;
}

using tarnlok::test::SourcePath;

// The component node named `name` anywhere below `node`.
inline const tarnlok::FormNode* FindNode(const tarnlok::FormNode& node, const std::string& name) {
    if (node.name == name) return &node;
    for (const auto& child : node.children) {
        if (const tarnlok::FormNode* found = FindNode(child, name)) return found;
    }
    return nullptr;
}

// A manager built from the sSkinManager1 entry of the main window's
// description, as the window reads it: properties while loading, then Loaded.
inline std::unique_ptr<tarnlok::TsSkinManager> BuiltInManager() {
    static const tarnlok::FormNode form =
        tarnlok::ParseFormFile(QString::fromStdString(SourcePath("resources/forms/main.form")));
    const tarnlok::FormNode* node = FindNode(form, "sSkinManager1");
    if (!node) throw std::runtime_error("main.form has no sSkinManager1");
    auto manager = std::make_unique<tarnlok::TsSkinManager>();
    manager->BeginLoading();
    for (const auto& p : node->properties) manager->SetProperty(p.name, p.value);
    manager->EndLoading();
    manager->Loaded();
    return manager;
}

// The built-in skin, loaded afresh for each test; no skin folder of that
// name may take over.
class BuiltInSkin : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        ResetSkinState();
        qputenv(kUserDataVariable, "/nonexistent-tarnlok-test");
        manager = BuiltInManager();
    }
    void TearDown() override {
        manager.reset();
        ResetSkinState();
    }

    std::unique_ptr<tarnlok::TsSkinManager> manager;
};

}  // namespace skin_test
