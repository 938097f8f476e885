/*
 * Turns a stored skin into an option text of bracketed sections with key=value lines plus a list
 * of picture files, then writes both into a folder. Master-bitmap references and separate pictures
 * are gathered per section, case-insensitively. Every picture goes through FolderFiles, which
 * gives identical bytes under the same name a single file and renames clashing names. Sections
 * with general data are written first, each followed by its picture lines. Picture-only sections
 * follow in the order first met.
 */
#include "skin/load/sSkinExport.h"

#include "skin/load/sSkinFolder.h"
#include "skin/model/sSectionProperties.h"
#include "skin/model/sSkinTables.h"
#include "skin/model/sSkinText.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tarnlok {

namespace {

bool Contains(const std::string& upper, const char* needle) { return upper.find(needle) != std::string::npos; }

// The picture files of the folder: one per name, a name taken twice for
// different pictures made unique.
class FolderFiles {
public:
    // The name under which `bytes` is written. `name` is kept when it is a
    // plain file name that the option file reads as a picture of `kind`
    // (".BMP" or ".JPG"); otherwise `fallback` stands in.
    std::string Add(const std::string& name, const QByteArray& bytes, const char* kind, const std::string& fallback) {
        // An unusable name becomes the fallback plus the kind, such as "MASTER.BMP". The name
        // always has a dot here, so it splits into stem and extension.
        std::string n = Usable(name, kind) ? name : fallback + kind;
        const size_t dot = n.rfind('.');
        const std::string stem = n.substr(0, dot), ext = n.substr(dot);
        for (int i = 2;; ++i) {
            // Names are compared upper-case. An equal name with equal bytes reuses the existing
            // file; with other bytes the loop tries "A-2.BMP", then "A-3.BMP", and so on until one
            // is free.
            const auto [it, added] = byName_.try_emplace(UpperCase(n), files_.size());
            if (added) {
                files_.push_back({n, bytes});
                return n;
            }
            if (files_[it->second].Bytes == bytes) return files_[it->second].Name;
            n = stem + "-" + std::to_string(i) + ext;
        }
    }
    std::vector<TsSkinFolderFile> Take() { return std::move(files_); }

private:
    static bool Usable(const std::string& name, const char* kind) {
        // Empty names, names starting with a dot, and names holding path, colon, '#', ';' or
        // line-break characters are refused. The extension test looks for the kind's extension
        // anywhere in the upper-case name, and refuses the name if the other kind's extension also
        // appears.
        if (name.empty() || name[0] == '.' || name.find_first_of("/\\:#;\r\n") != std::string::npos) return false;
        const std::string upper = UpperCase(name);
        const bool jpeg = Contains(upper, ".JPG") || Contains(upper, ".JPEG");
        const bool bmp = Contains(upper, ".BMP");
        return std::string(kind) == ".BMP" ? bmp && !jpeg : jpeg && !bmp;
    }

    std::vector<TsSkinFolderFile> files_;
    std::map<std::string, size_t> byName_;  // upper-case name -> position in files_
};

// A key's line when its value holds something.
void Key(std::ostringstream& out, const char* key, const std::string& value) {
    // An empty value writes no line at all, while an integer 0 is still written as "0".
    if (!value.empty()) out << key << '=' << value << '\n';
}

void Properties(std::ostringstream& out, const TsSkinGeneral& g) {
    for (const TsSectionProperty& p : SectionProperties()) {
        // Properties without a file key are never written.
        if (!p.FileKey) continue;
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, TsTextProperty>) {
                    Key(out, p.FileKey, g.*k.Stored);
                } else if constexpr (std::is_same_v<K, TsIntegerProperty>) {
                    Key(out, p.FileKey, std::to_string(g.*k.Stored));
                } else if constexpr (std::is_same_v<K, TsBooleanProperty>) {
                    Key(out, p.FileKey, g.*k.Stored ? "TRUE" : "FALSE");
                } else if constexpr (std::is_same_v<K, TsBevelProperty>) {
                    Key(out, p.FileKey, std::to_string(static_cast<int>(g.*k.Stored)));
                } else {
                    // Five integer keys: the text colour, then its contours.
                    const TsFontColors c = ParseFontColors(g.*k.Stored);
                    Key(out, p.FileKey, std::to_string(c.Color));
                    const TsColor contours[4] = {c.Left, c.Top, c.Right, c.Bottom};
                    for (int i = 0; i < 4; ++i) Key(out, k.ContourKeys[i], std::to_string(contours[i]));
                }
            },
            p.Kind);
    }
}

}  // namespace

TsSkinFolderContents SkinFolderContents(const TsStoredSkin& skin) {
    FolderFiles files;
    // The lines of each section's masks and patterns, by upper-case name;
    // `order` keeps the sections that the skin lacks in the order met.
    std::map<std::string, std::string> pictureLines;
    std::vector<std::string> order;
    // Sections are grouped case-insensitively, and `order` keeps the first spelling seen.
    auto lines = [&](const std::string& section) -> std::string& {
        const std::string upper = UpperCase(section);
        auto [it, added] = pictureLines.try_emplace(upper);
        if (added) order.push_back(section);
        return it->second;
    };

    std::string masterName = "MASTER.BMP";
    for (const TsSkinImage& item : skin.Images) {
        // The last non-empty GLOBALINFO/MASTERBITMAP name wins; MASTER.BMP is used when there is
        // none.
        if (SameText(item.SectionName, "GLOBALINFO") && SameText(item.PropertyName, "MASTERBITMAP") && !item.Name.empty())
            masterName = item.Name;
    }
    if (!skin.MasterBitmap.isEmpty())
        lines("GLOBALINFO") += "MASTERBITMAP=" + files.Add(masterName, skin.MasterBitmap, ".BMP", "MASTER") + "\n";
    for (const TsSkinImage& item : skin.Images) {
        const std::string property = UpperCase(item.PropertyName);
        // The master entry was written above from skin.MasterBitmap.
        if (SameText(item.SectionName, "GLOBALINFO") && property == "MASTERBITMAP") continue;
        std::string& to = lines(item.SectionName);
        // An image count of 0 means a picture stored on its own, and an empty one is skipped. Any
        // other count refers to a rectangle of the master bitmap, written with the count, mask
        // type and border width.
        if (item.ImageCount == 0) {
            if (item.Image.isEmpty()) continue;
            to += property + "=" +
                  files.Add(item.Name, item.Image, ".BMP", UpperCase(item.SectionName) + "_" + property) + "\n";
        } else {
            to += property + "=#master(" + std::to_string(item.Left) + "," + std::to_string(item.Top) + "," +
                  std::to_string(item.Right) + "," + std::to_string(item.Bottom) + ")(" +
                  std::to_string(item.ImageCount) + "," + std::to_string(item.MaskType) + "," +
                  std::to_string(item.BorderWidth) + ")\n";
        }
    }
    for (const TsSkinPattern& p : skin.Patterns) {
        if (p.Image.isEmpty()) continue;
        const std::string property = UpperCase(p.PropertyName);
        lines(p.SectionName) +=
            property + "=" + files.Add(p.Name, p.Image, ".JPG", UpperCase(p.SectionName) + "_" + property) + "\n";
    }

    std::ostringstream out;
    for (const TsSkinGeneral& g : skin.GeneralData) {
        out << '[' << g.SectionName << "]\n";
        Properties(out, g);
        if (auto it = pictureLines.find(UpperCase(g.SectionName)); it != pictureLines.end()) {
            out << it->second;
            // The entry is erased, so the loop below does not write the section a second time.
            pictureLines.erase(it);
        }
    }
    for (const std::string& section : order) {
        const auto it = pictureLines.find(UpperCase(section));
        if (it == pictureLines.end()) continue;
        out << '[' << section << "]\n" << it->second;
        pictureLines.erase(it);
    }
    return {out.str(), files.Take()};
}

void WriteSkinFolder(const TsStoredSkin& skin, const std::string& folder) {
    namespace fs = std::filesystem;
    const TsSkinFolderContents contents = SkinFolderContents(skin);
    std::error_code ec;
    // A failure to create the folder is not reported here; it shows up as the first failed write.
    fs::create_directories(PathOf(folder), ec);
    auto write = [&](const std::string& name, const char* data, size_t size) {
        const fs::path path = PathOf(folder) / PathOf(name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // Existing files are overwritten. A failed write or flush throws, naming the file, and the
        // files written before it stay.
        if (!file.write(data, static_cast<std::streamsize>(size)) || !file.flush())
            throw std::runtime_error("Cannot write the file \"" + NameOf(path) + "\".");
    };
    write(sOptionFileName, contents.OptionText.data(), contents.OptionText.size());
    for (const TsSkinFolderFile& f : contents.Files) write(f.Name, f.Bytes.constData(), static_cast<size_t>(f.Bytes.size()));
}

}  // namespace tarnlok
