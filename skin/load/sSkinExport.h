// A stored skin written out as a skin folder: its option file and the
// picture files it names. A skin author starts from the built-in skin this
// way, and a folder written so must wear exactly like the stored skin.
#pragma once

#include "skin/model/sStoredSkin.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace tarnlok {

struct TsSkinFolderFile {
    std::string Name;  // relative to the skin's folder
    QByteArray Bytes;
};

// The option file's text and the picture files, one per distinct name (the
// first picture stored under a name is taken). Sections come in stored
// order, each with its properties, then the masks and patterns stored for
// it; masks and patterns of a section that the skin lacks get a section of
// their own at the end (so does the master bitmap, which GLOBALINFO names).
// Properties that hold nothing (an empty text) are left out: a missing key
// reads the same, but for a gradient, which an option file cannot leave
// empty: it reads as " " (no segments), which draws alike unless the
// section gives the gradient a share.
struct TsSkinFolderContents {
    std::string OptionText;
    std::vector<TsSkinFolderFile> Files;
};
TsSkinFolderContents SkinFolderContents(const TsStoredSkin& skin);

// Writes the contents into `folder` (created when missing); throws
// std::runtime_error naming the file that cannot be written.
void WriteSkinFolder(const TsStoredSkin& skin, const std::string& folder);

}  // namespace tarnlok
