// Feeds arbitrary text as a skin folder's option file through the three
// loading steps, then paints every section and every mask and pattern into
// a small bitmap, over a parent background, in each state. The folder holds
// a small master bitmap with transparent corners, a picture of its own for
// ".BMP" keys and two patterns, a small and a big one.
#include "fuzz_skin_folder.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/sSkinManager.h"

#include <QImage>
#include <QRegion>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tarnlok;

namespace {

void Save(const QImage& image, const std::string& path, const char* format) {
    if (!image.save(QString::fromStdString(path), format)) std::abort();
}

void FillFolder(const std::string& folder) {
    QImage master(48, 36, QImage::Format_RGB888);
    for (int y = 0; y < master.height(); ++y)
        for (int x = 0; x < master.width(); ++x) master.setPixel(x, y, qRgb(x * 5, y * 7, (x ^ y) * 3));
    for (int i = 0; i < 3; ++i) master.setPixel(i, 0, qRgb(255, 0, 255));
    Save(master, folder + "MASTER.BMP", "BMP");
    Save(master.copy(0, 0, 18, 12), folder + "OWN.BMP", "BMP");
    Save(master.copy(0, 0, 10, 8), folder + "P.JPG", "JPG");
    Save(master.scaled(320, 300), folder + "BIG.JPG", "JPG");  // 96,000 pixels: stays compressed
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string folder = fuzz::MakeSkinFolder(FillFolder);
    fuzz::UseAsOptionFile(data, size, folder);
    LoadSkinMasks(nullptr);
    LoadSkinPatterns(nullptr);
    LoadSkinSections(nullptr);

    QImage target = MakeBitmap24(24, 16);
    QImage background = MakeBitmap24(30, 20);
    FillRect24(background, BitmapRect(30, 20), 0x336699);
    const TsParentInfo parents[] = {TsParentInfo{}, TsParentInfo{&background, 4, -3, true}};
    for (size_t i = 0; i < SectionTable().size(); ++i) {
        const std::string& name = SectionTable()[i].ClassName;
        for (int state = 0; state < 3; ++state) {
            PaintItem(static_cast<int>(i), name, parents[state & 1], target, QPoint(3, 2), state, state != 1);
            PaintSection(static_cast<int>(i), name, parents[1], background, QPoint(-5, 7), MakeRect(-2, 3, 12, 40),
                         state);
        }
    }
    for (size_t i = 0; i < MaskTable().size(); ++i) {
        const TsMaskInfo& mask = MaskTable()[i];
        for (int state = 0; state < 4; ++state) {
            PaintBorders(target, MakeRect(1, 1, 23, 15), state != 0, state, mask, parents[state & 1]);
            QRegion region(0, 0, target.width(), target.height());
            PaintBordersWithRegion(target, region, state == 2, state, mask);
            DrawSkinGlyph(target, QPoint(state - 2, 3), state, mask, state & 1 ? 1 : 2);
        }
        TileImage(target, MakeRect(-3, 2, 30, 11), mask.Bmp.isNull() ? nullptr : &mask.Bmp, mask);
    }
    // Big patterns are decoded at every draw; one is enough.
    if (!BigPatternTable().empty()) TileImage(target, MakeRect(0, 0, 24, 16), BigPatternTable().front());

    fuzz::ForgetSkin();
    return 0;
}
