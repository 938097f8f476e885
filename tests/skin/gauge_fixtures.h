// Helpers of the gauge, page and group tests: small skins built in code
// whose sections are plain colours (so that every pixel can be predicted),
// a master bitmap with solid-coloured masks, and pixel reads of a widget's
// painted picture in 0x00BBGGRR form.
#pragma once

#include "skin/link/sCommonData.h"
#include "skin/sSkinManager.h"
#include "skin_fixtures.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gauge_test {

using tarnlok::TsColor;

// A section filled with one colour; `transparency` percent of what lies
// behind shows through.
inline tarnlok::TsSkinGeneral Section(const std::string& name, TsColor color, int transparency = 0) {
    tarnlok::TsSkinGeneral g;
    g.SectionName = name;
    g.Color = color;
    g.HotColor = color;
    g.Transparency = transparency;
    g.HotTransparency = transparency;
    g.GradientData = " ";
    g.HotGradientData = " ";
    return g;
}

// A mask of the master bitmap.
inline tarnlok::TsSkinImage Mask(const std::string& section, const std::string& property, int l, int t, int r,
                                 int b, int imageCount = 1, int maskType = 0) {
    tarnlok::TsSkinImage im;
    im.SectionName = section;
    im.PropertyName = property;
    im.Left = l;
    im.Top = t;
    im.Right = r;
    im.Bottom = b;
    im.ImageCount = static_cast<std::int16_t>(imageCount);
    im.MaskType = static_cast<std::int16_t>(maskType);
    return im;
}

inline tarnlok::FormValue Int(long long v) {
    tarnlok::FormValue f;
    f.integer = v;
    return f;
}

inline QColor ToQ(TsColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A 64 x 64 master bitmap, magenta but for the given solid blocks.
struct Block {
    int l, t, r, b;
    TsColor color;
};
inline QImage Master(const std::vector<Block>& blocks) {
    QImage master(64, 64, QImage::Format_RGB888);
    master.fill(ToQ(tarnlok::sTransparentColor));
    for (const Block& bl : blocks)
        for (int y = bl.t; y < bl.b; ++y)
            for (int x = bl.l; x < bl.r; ++x) master.setPixelColor(x, y, ToQ(bl.color));
    return master;
}

// The pixel at (x, y) of a picture as 0x00BBGGRR.
inline TsColor Pixel(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return (qBlue(c) << 16) | (qGreen(c) << 8) | qRed(c);
}

// What a widget shows, painted as it paints itself on screen.
inline QImage Picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// How many pixels of a rectangle have exactly the colour.
inline int CountColor(const QImage& img, const QRect& r, TsColor c) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += Pixel(img, x, y) == c;
    return n;
}

// How many pixels of a rectangle are mostly of one channel (0 blue, 1
// green, 2 red): text drawn in a pure colour, its smoothed edges included.
inline int CountTinted(const QImage& img, const QRect& r, int channel) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const TsColor c = Pixel(img, x, y);
            const int ch[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
            n += ch[channel] > 150 && ch[(channel + 1) % 3] < 100 && ch[(channel + 2) % 3] < 100;
        }
    return n;
}

// Installs a skin made of the sections, masks and master bitmap as the
// active skin, and clears it again at the end of the test.
class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        skin_test::EnsureApplication();
        skin_test::ResetSkinState();
        qputenv(skin_test::kUserDataVariable, "/nonexistent-tarnlok-test");
    }
    void TearDown() override {
        manager.reset();
        skin_test::ResetSkinState();
    }
    void UseSkin(std::vector<tarnlok::TsSkinGeneral> sections, std::vector<tarnlok::TsSkinImage> masks = {},
                 const QImage& master = Master({})) {
        // The first manager made is the active one: the previous one goes first.
        manager.reset();
        skin_test::ResetSkinState();
        tarnlok::TsStoredSkin skin;
        skin.Name = "Test";
        skin.GeneralData = std::move(sections);
        skin.Images = std::move(masks);
        skin.MasterBitmap = skin_test::BmpBytes(master);
        manager = std::make_unique<tarnlok::TsSkinManager>();
        manager->SetInternalSkins({skin});
        manager->SetSkinName("Test");
    }
    std::unique_ptr<tarnlok::TsSkinManager> manager;
};

// A plain widget that stands for a skinned window: it answers the
// request for its painted picture with `Picture`, whose pixels encode
// their own position (red = x, green = y) so that offsets show.
class Backdrop {
public:
    Backdrop(int w, int h, const std::string& section) : link(&widget, tarnlok::ckPanel) {
        widget.resize(w, h);
        link.SetSkinSection(section);
        link.CacheBmp = QImage(w, h, QImage::Format_BGR888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) link.CacheBmp.setPixelColor(x, y, QColor(x * 4 % 256, y * 4 % 256, 200));
    }
    TsColor At(int x, int y) const {
        const QColor c = link.CacheBmp.pixelColor(x, y);
        return (c.blue() << 16) | (c.green() << 8) | c.red();
    }
    QWidget widget;
    tarnlok::TsCommonData link;
};

}  // namespace gauge_test
