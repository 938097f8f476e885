// Helpers shared by the skin tests: the application object that the
// manager's broadcast needs, small stored skins built in code, the built-in
// skin read from the main window's description (and a fixture that loads it
// for each test), and a clean slate of the process-wide skin state between
// tests.
#pragma once

#include "paint_fixtures.h"
#include "platform/qt/formfile.h"
#include "skin/sSkinManager.h"
#include "tests/support/files.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace skin_test {

using paint_test::EnsureApplication;

// Forgets every table and the holder's state left by an earlier test.
inline void ResetSkinState() {
    tarnlok::ClearSkinTables();
    tarnlok::TsSkinData& d = tarnlok::GlobalSkinData();
    d.ActiveManager = nullptr;
    d.SkinFile.reset();
    d.SkinPath.clear();
    d.SkinDirectory.clear();
    d.Version = 0;
    d.Author.clear();
    d.Description.clear();
    d.Ready = true;
    d.SkinChanging = false;
    d.SuppressApply = false;
    d.ShowError = nullptr;
}

inline QByteArray BmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

inline QByteArray JpegBytes(const QImage& image, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// The JPEG with the frame size in its start-of-frame header replaced.
inline QByteArray WithJpegSize(QByteArray jpeg, int w, int h) {
    for (qsizetype i = 0; i + 8 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpeg[i + 5] = static_cast<char>(h >> 8);
            jpeg[i + 6] = static_cast<char>(h & 255);
            jpeg[i + 7] = static_cast<char>(w >> 8);
            jpeg[i + 8] = static_cast<char>(w & 255);
            break;
        }
    }
    return jpeg;
}

// The headers of a BMP file of w x h pixels at `bits` per pixel (one
// palette entry below 16 bits), followed by `pixels` as its pixel data.
// compression: 0 none, 1 and 2 run-length coded at 8 and 4 bits.
inline QByteArray BmpFile(int w, int h, int bits, int compression, const QByteArray& pixels) {
    QByteArray b;
    auto u16 = [&b](unsigned v) {
        b.append(static_cast<char>(v & 255));
        b.append(static_cast<char>((v >> 8) & 255));
    };
    auto u32 = [&](unsigned v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const unsigned palette = bits < 16 ? 4 : 0;
    const unsigned offset = 14 + 40 + palette;
    b.append("BM");
    u32(offset + static_cast<unsigned>(pixels.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<unsigned>(w));
    u32(static_cast<unsigned>(h));
    u16(1);
    u16(static_cast<unsigned>(bits));
    u32(static_cast<unsigned>(compression));
    u32(static_cast<unsigned>(pixels.size()));
    u32(2835);
    u32(2835);
    u32(palette ? 1 : 0);
    u32(0);
    if (palette) u32(0x00FF00FF);
    b.append(pixels);
    return b;
}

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
        qputenv("XDG_DATA_HOME", "/nonexistent-tarnlok-test");
        manager = BuiltInManager();
    }
    void TearDown() override {
        manager.reset();
        ResetSkinState();
    }

    std::unique_ptr<tarnlok::TsSkinManager> manager;
};

}  // namespace skin_test
