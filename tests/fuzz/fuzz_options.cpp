// Feeds arbitrary text as a skin folder's option file through the three
// loading steps and the look-ups. The folder holds a small master bitmap
// and pattern picture so that picture keys lead somewhere.
#include "fuzz_skin_folder.h"
#include "skin/sSkinManager.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using namespace tarnlok;

namespace {

void FillFolder(const std::string& folder) {
    QImage master(24, 24, QImage::Format_RGB888);
    master.fill(Qt::magenta);
    master.save(QString::fromStdString(folder + "MASTER.BMP"), "BMP");
    // A tiny valid JPEG is not needed byte for byte: the decoder refuses
    // anything else, which is also worth exercising.
    std::ofstream(folder + "P.JPG", std::ios::binary) << "\xFF\xD8\xFF\xD9";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string folder = fuzz::MakeSkinFolder(FillFolder);
    const auto ini = fuzz::UseAsOptionFile(data, size, folder);
    LoadSkinMasks(nullptr, ini.get());
    LoadSkinPatterns(nullptr, ini.get());
    LoadSkinSections(nullptr, ini.get());
    for (size_t i = 0; i < SectionTable().size(); ++i) {
        const std::string& name = SectionTable()[i].ClassName;
        GetMaskIndex(static_cast<int>(i), name, "BORDERSMASK");
        GetBigPatternIndex(static_cast<int>(i), name, "PATTERN");
    }
    fuzz::ForgetSkin();
    return 0;
}
