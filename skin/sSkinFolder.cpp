/*
 * Turns a skin folder's option text into sections and keys through the inih reader, finds where
 * skin folders live, and maps picture names to real files inside a folder. IniEntry is the
 * reader's callback: it fills the section list of a TsIniFile directly, merging sections whose
 * names are equal by SameText and keeping the first value of a repeated key, so FindSection and
 * Value see one entry per name. The directory helpers give absolute paths with a trailing '/', and
 * ResolveSkinFile keeps picture names inside their folder.
 */
#include "skin/sSkinFolder.h"

#include "skin/sSkinManager.h"

#include <ini.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tarnlok {

namespace {

// Carries the section list through the reader's untyped user pointer; FromText points it at the
// TsIniFile being built.
struct IniBuilder {
    std::vector<TsIniFile::Section>* sections;
};

// Called once per name=value entry; returning 1 tells the reader to go on, also for dropped
// entries. Example: "[Button]" with "Color=1" and later "[BUTTON]" with "color=2" give one section
// Button whose Color is 1.
extern "C" int IniEntry(void* user, const char* section, const char* name, const char* value) {
    auto* b = static_cast<IniBuilder*>(user);
    if (!section || !name) return 1;
    const std::string sectionName = section;
    if (sectionName.empty()) return 1;  // keys before the first section
    TsIniFile::Section* target = nullptr;
    // Entries arrive in file order, so the current section is nearly always the last one.
    if (!b->sections->empty() && b->sections->back().Name == sectionName) {
        target = &b->sections->back();
    } else {
        for (auto& s : *b->sections) {
            if (SameText(s.Name, sectionName)) {
                target = &s;
                break;
            }
        }
        // A section name not matched in any case starts a new section at the end, keeping file
        // order.
        if (!target) {
            b->sections->push_back({sectionName, {}});
            target = &b->sections->back();
        }
    }
    const std::string key = name;
    for (const auto& kv : target->Keys) {
        if (SameText(kv.first, key)) return 1;  // the first value wins
    }
    target->Keys.emplace_back(key, value ? value : "");
    return 1;
}

}  // namespace

std::shared_ptr<TsIniFile> TsIniFile::FromText(const std::string& text) {
    auto ini = std::make_shared<TsIniFile>();
    IniBuilder builder{&ini->sections_};
    // Lines that are not entries are skipped; the rest is still read.
    ini_parse_string(text.c_str(), IniEntry, &builder);
    return ini;
}

std::shared_ptr<TsIniFile> TsIniFile::FromFile(const std::string& path, std::string* error) {
    // Opened at the end so that tellg gives the size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "Cannot open the skin's option file \"" + path + "\".";
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1, which is refused like an oversized file.
    if (size < 0 || size > MaxFileBytes) {
        if (error) *error = "The skin's option file \"" + path + "\" is too large.";
        return nullptr;
    }
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(text.data(), size)) {
        if (error) *error = "Cannot read the skin's option file \"" + path + "\".";
        return nullptr;
    }
    // The INI reader stops at a NUL byte; a damaged file reads as far as that.
    return FromText(text);
}

const TsIniFile::Section* TsIniFile::FindSection(const std::string& name) const {
    for (const auto& s : sections_) {
        if (SameText(s.Name, name)) return &s;
    }
    return nullptr;
}

const std::string* TsIniFile::Value(const Section& section, const std::string& key) {
    for (const auto& kv : section.Keys) {
        if (SameText(kv.first, key)) return &kv.second;
    }
    return nullptr;
}

const std::string* TsIniFile::Value(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    return s ? Value(*s, key) : nullptr;
}

// XDG_DATA_HOME counts only when it is an absolute path; without it and without HOME the result is
// "/.local/share/tarnlok/skins/".
std::string DefaultSkinDirectory() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : "") + "/.local/share";
    }
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "tarnlok/skins/";
}

std::string ProgramFolder() {
    std::error_code ec;
    // The link /proc/self/exe names the running program; when it cannot be read, the current
    // directory is used, and when that fails too the result is "/".
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? fs::current_path(ec).string() : exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Example: "Skins\Dark" becomes "Skins/Dark", is relative, and gives ProgramFolder() +
// "Skins/Dark/"; "C:\SKINS\" trims to "C:/SKINS" and gives DefaultSkinDirectory().
std::string AbsoluteSkinDirectory(const std::string& skinDirectory) {
    std::string dir = skinDirectory;
    for (char& c : dir) {
        if (c == '\\') c = '/';
    }
    if (dir.empty()) return std::string();
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (SameText(trimmed, "c:/Skins")) return DefaultSkinDirectory();
    if (dir.rfind("./", 0) == 0) {
        dir = ProgramFolder() + dir.substr(2);
    } else if (dir[0] != '/') {
        dir = ProgramFolder() + dir;
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

namespace {

// True when every component of folder matches the leading components of file and at least one more
// component of file follows.
bool Inside(const fs::path& folder, const fs::path& file) {
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the trailing separator of the folder
        if (p == file.end() || *f != *p) return false;
    }
    return p != file.end();
}

std::string ResolveInside(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty()) return std::string();
    std::string rel = name;
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    // A leading '/' or any ':' marks an absolute name, refused before the folder is touched.
    if (rel[0] == '/' || rel.find(':') != std::string::npos) return std::string();
    fs::path relPath(rel);
    // A ".." step is refused at any position.
    for (const auto& part : relPath) {
        if (part == "..") return std::string();
    }
    std::error_code ec;
    // A canonical base lets the final check compare two resolved paths; a missing folder gives an
    // empty result.
    const fs::path base = fs::canonical(fs::path(folder), ec);
    if (ec) return std::string();

    fs::path candidate = base / relPath;
    if (!fs::exists(candidate, ec)) {
        // Look for a name that differs only in case, one step at a time.
        fs::path walk = base;
        for (const auto& part : relPath) {
            if (part.empty() || part == ".") continue;
            fs::path exact = walk / part;
            if (fs::exists(exact, ec)) {
                walk = exact;
                continue;
            }
            fs::path found;
            // The first entry equal by SameText wins; an unreadable directory leaves found empty.
            for (const auto& entry : fs::directory_iterator(walk, ec)) {
                if (SameText(entry.path().filename().string(), part.string())) {
                    found = entry.path();
                    break;
                }
            }
            if (found.empty()) return std::string();
            walk = found;
        }
        candidate = walk;
    }
    // Resolving links here catches a link inside the folder that points outside it; directories
    // are refused too.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec || !Inside(base, real) || !fs::is_regular_file(real, ec)) return std::string();
    return real.string();
}

}  // namespace

std::string ResolveSkinFile(const std::string& folder, const std::string& name) {
    // Filesystem calls such as the directory walk can throw; any such exception gives an empty
    // result.
    try {
        return ResolveInside(folder, name);
    } catch (const std::exception&) {
        return std::string();  // an unreadable folder: the picture counts as missing
    }
}

}  // namespace tarnlok
