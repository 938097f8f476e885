// Feeds arbitrary text as a skin folder's option file through the three
// loading steps and the look-ups. The folder holds a small master bitmap
// and pattern picture so that picture keys lead somewhere.
#include "skin/sSkinFolder.h"
#include "skin/sSkinManager.h"

#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tarnlok;

namespace {

std::string folderToRemove;

std::string MakeFolder() {
    char pattern[] = "/tmp/tarnlok-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    const std::string folder = std::string(dir) + "/";
    folderToRemove = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folderToRemove, ec);
    });
    QImage master(24, 24, QImage::Format_RGB888);
    master.fill(Qt::magenta);
    master.save(QString::fromStdString(folder + "MASTER.BMP"), "BMP");
    // A tiny valid JPEG is not needed byte for byte: the decoder refuses
    // anything else, which is also worth exercising.
    std::ofstream(folder + "P.JPG", std::ios::binary) << "\xFF\xD8\xFF\xD9";
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string folder = MakeFolder();
    TsSkinData& skin = GlobalSkinData();
    skin.ShowError = [](const std::string&) {};
    auto ini = TsIniFile::FromText(std::string(reinterpret_cast<const char*>(data), size));
    ini->Folder = folder;
    skin.SkinFile = ini;
    skin.SkinPath = folder;
    skin.Ready = true;
    LoadSkinMasks(nullptr, ini.get());
    LoadSkinPatterns(nullptr, ini.get());
    LoadSkinSections(nullptr, ini.get());
    for (size_t i = 0; i < SectionTable().size(); ++i) {
        const std::string& name = SectionTable()[i].ClassName;
        GetMaskIndex(static_cast<int>(i), name, "BORDERSMASK");
        GetBigPatternIndex(static_cast<int>(i), name, "PATTERN");
    }
    skin.SkinFile.reset();
    ClearSkinTables();
    return 0;
}
