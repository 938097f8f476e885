// The texts of a skin: case helpers for section and property names, and the
// parsing of a section's gradient and font colour texts.
#pragma once

#include "skin/model/sSkinTypes.h"

#include <filesystem>
#include <string>

namespace tarnlok {

// "c1;c2;percent;mode;x;..." -> one segment per five words.
TsGradArray ParseGradientData(const std::string& text);
// "text left top right bottom"; anything but five words gives black, no contours.
TsFontColors ParseFontColors(const std::string& text);

// Case helpers for section and property names (ASCII).
std::string UpperCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
// A name or value without the spaces, tabs and line ends round it.
std::string Trim(const std::string& s);

// File names are UTF-8 in the skin engine; these are what the file system
// is given and what it gives back (on Windows, a narrow name would be read
// in the ANSI code page instead).
std::filesystem::path PathOf(const std::string& utf8Name);
std::string NameOf(const std::filesystem::path& path);
// A file name as messages show it: with the system's own separators.
std::string ShownName(std::string name);

}  // namespace tarnlok
