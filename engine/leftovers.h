// What runs that were killed (or lost their power) left in a folder, cleared
// by a later run before it looks at the files.
#pragma once

#include "engine/messages.h"

#include <string>
#include <vector>

namespace tarnlok {

// In the folders of `files`, clears the marked files (see
// engine/workingfile.h) that no live run holds, and tells what it did
// through `messages` (one Information message per folder; nothing where
// nothing was found):
//   - a working file is removed, with the empty reservation of its final
//     name that a file system without a rename that never replaces may
//     have left beside it;
//   - a file moved aside is put back under its name when the name is free
//     (its run was killed before it could prove the file was the one read;
//     the run that finds the file under both of its names finishes it), and
//     removed when it is an empty reservation; else it is left and named.
// A marked name too long to say what it stands for is put back only when it
// belongs to one of `files`.
void ClearLeftovers(const std::vector<std::string>& files, MessageBoxService& messages);

}  // namespace tarnlok
