// Skins kept in folders on disk: the option file (INI form), where a skin
// folder is looked for, and how its picture names are resolved.
#pragma once

#include "skin/model/sSkinTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnlok {

// An INI text: sections and their keys in file order. Every section header
// counts, also one without keys; a header that repeats an earlier name
// (ignoring case) adds to that section. Of two equal key names in one
// section the first wins. Names are looked up ignoring case, in hash tables.
//
// The reading: lines end at "\n" (a "\r" before it is dropped); blanks
// round names and values are dropped; lines that begin with ";" or "#" are
// comments; "[name]" starts a section; "key=value" (or "key:value") is an
// entry, and the value runs to the end of the line, whatever its length and
// whatever it holds. Other lines, entries before the first section, names
// longer than MaxNameLength and the entries of a section with such a name
// are skipped. The text ends at its first NUL byte.
class TsIniFile {
public:
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
        // The value of a key, or null.
        const std::string* Value(const std::string& key) const;

    private:
        friend class TsIniFile;
        std::unordered_map<std::string, size_t> index_;  // upper-case key -> position in Keys
    };

    // Option files larger than this are refused.
    static constexpr long long MaxFileBytes = 1024 * 1024;
    // Section and key names are at most this long.
    static constexpr size_t MaxNameLength = 1024;

    static std::shared_ptr<TsIniFile> FromText(const std::string& text);
    // Null when the file is missing, unreadable or too large; `error` says why.
    static std::shared_ptr<TsIniFile> FromFile(const std::string& path, std::string* error = nullptr);

    const std::vector<Section>& Sections() const { return sections_; }
    const Section* FindSection(const std::string& name) const;
    // The key's value, or null when the section or the key is missing.
    const std::string* Value(const std::string& section, const std::string& key) const;

    // The folder that picture names are relative to (with a trailing '/'),
    // or empty for text that did not come from a skin folder.
    std::string Folder;

private:
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;  // upper-case name -> position in sections_
};

// A skin made for an older, incompatible format: it has a section "TSEDIT".
bool IsOldFormatSkin(const TsIniFile& file);

// The per-user folder that stands for the skin directory "c:\Skins":
// $XDG_DATA_HOME/tarnlok/skins/, or ~/.local/share/tarnlok/skins/.
std::string DefaultSkinDirectory();
// The manager's SkinDirectory made absolute, with a trailing '/'. "c:\Skins"
// (any case, either slash) is DefaultSkinDirectory(); "./x" and other
// relative paths are taken from the program's own folder; "\" becomes "/".
std::string AbsoluteSkinDirectory(const std::string& skinDirectory);
// The folder of the running program, with a trailing '/'.
std::string ProgramFolder();

// The file that a picture name of an option file stands for, when it exists
// inside `folder` (a skin folder with a trailing '/'). Names are relative to
// the folder; absolute names, ".." steps and links that lead outside the
// folder give an empty result. When the exact name is missing, a name that
// differs only in case is accepted (skins are often made on systems that
// ignore case). `problem`, when given, says why the result is empty
// (Missing or Outside).
std::string ResolveSkinFile(const std::string& folder, const std::string& name,
                            TsPictureProblem* problem = nullptr);

// Name of the option file inside a skin folder.
inline const char* const sOptionFileName = "Options.dat";

}  // namespace tarnlok
