// What the option-file targets share: a skin folder of their own, made once
// and removed when the program ends, and each input taken as the option
// file of that folder, as the user's skin folder would give it.
#pragma once

#include "skin/load/sSkinFolder.h"
#include "skin/sSkinManager.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fuzz {

// A new folder (its path with a trailing '/'), filled by `fill` with the
// pictures the inputs may name. One per program.
inline std::string MakeSkinFolder(const std::function<void(const std::string& folder)>& fill) {
    static std::string made;
    char pattern[] = "/tmp/tarnlok-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) std::abort();
    made = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    const std::string folder = made + "/";
    fill(folder);
    return folder;
}

// The input as the option file of `folder`, made the skin file.
inline std::shared_ptr<tarnlok::TsIniFile> UseAsOptionFile(const std::uint8_t* data, std::size_t size,
                                                           const std::string& folder) {
    tarnlok::TsSkinData& skin = tarnlok::GlobalSkinData();
    skin.ShowError = [](const std::string&) {};
    auto ini = tarnlok::TsIniFile::FromText(std::string(reinterpret_cast<const char*>(data), size));
    ini->Folder = folder;
    skin.SkinFile = ini;
    skin.SkinPath = folder;
    skin.Ready = true;
    return ini;
}

// Forgets the skin file and the tables loaded from it.
inline void ForgetSkin() { tarnlok::ResetSkinData(); }

}  // namespace fuzz
