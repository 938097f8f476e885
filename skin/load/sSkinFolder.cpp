/*
 * Implements the option-file reader and the folder path rules that the header declares. FromFile
 * reads the whole file, up to MaxFileBytes, and hands the text to FromText. FromText fills
 * sections_ and each section's Keys in file order, while the upper-case index_ maps give
 * case-blind lookup to FindSection and Value. AbsoluteSkinDirectory builds an absolute folder from
 * DefaultSkinDirectory or ProgramFolder. ResolveSkinFile wraps ResolveInside, which does the
 * checks and the case-blind search, and turns any thrown filesystem error into Missing.
 */
#include "skin/load/sSkinFolder.h"

#include "skin/model/sSkinTables.h"
#include "skin/model/sSkinText.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tarnlok {

namespace {

// The same six characters that isspace accepts in the C locale, tested without looking at the
// locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text between b and e without blanks at either end.
std::string TrimmedRange(const char* b, const char* e) {
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    return std::string(b, e);
}

}  // namespace

// Keys keep their written case and only the lookup is upper-cased, so "masterbitmap" finds a key
// written "MasterBitmap".
const std::string* TsIniFile::Section::Value(const std::string& key) const {
    const auto it = index_.find(UpperCase(key));
    return it == index_.end() ? nullptr : &Keys[it->second].second;
}

std::shared_ptr<TsIniFile> TsIniFile::FromText(const std::string& text) {
    auto ini = std::make_shared<TsIniFile>();
    const char* p = text.c_str();  // ends at the first NUL byte
    const char* const end = p + std::strlen(p);
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;  // a byte-order mark
    Section* current = nullptr;
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!eol) eol = end;
        // Trimming also drops the "\r" of a CRLF line, because "\r" counts as blank.
        const std::string line = TrimmedRange(p, eol);
        // When the last line has no "\n", eol is end and p passes it, which ends the loop.
        p = eol + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) continue;  // not a header: skipped
            std::string name = TrimmedRange(line.data() + 1, line.data() + close);
            // Reset before the length check, so that entries under a refused header are not added
            // to the section above it.
            current = nullptr;
            if (name.size() > MaxNameLength) continue;  // skipped with its entries
            // A repeated name keeps its first position, so a later "[Button]" adds its keys to the
            // earlier section. current is taken only after emplace_back, since that push can move
            // the vector's elements.
            const auto [it, added] = ini->index_.try_emplace(UpperCase(name), ini->sections_.size());
            if (added) {
                ini->sections_.emplace_back();
                ini->sections_.back().Name = std::move(name);
            }
            current = &ini->sections_[it->second];
            continue;
        }
        // The first "=" or ":" splits the line: "a=b:c" gives key "a" and value "b:c".
        const size_t delimiter = line.find_first_of("=:");
        if (!current || delimiter == std::string::npos) continue;
        std::string key = TrimmedRange(line.data(), line.data() + delimiter);
        if (key.size() > MaxNameLength) continue;
        // A repeated key fails try_emplace and is dropped, so the first value stays.
        if (current->index_.try_emplace(UpperCase(key), current->Keys.size()).second) {
            current->Keys.emplace_back(std::move(key), TrimmedRange(line.data() + delimiter + 1, line.data() + line.size()));
        }
    }
    return ini;
}

std::shared_ptr<TsIniFile> TsIniFile::FromFile(const std::string& path, std::string* error) {
    // Opening at the end lets tellg give the file size.
    std::ifstream in(PathOf(path), std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "Cannot open the skin's option file \"" + ShownName(path) + "\".";
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    // A negative size means tellg failed.
    if (size < 0 || size > MaxFileBytes) {
        if (error) *error = "The skin's option file \"" + ShownName(path) + "\" is too large.";
        return nullptr;
    }
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    // An empty file skips the read and gives an INI without sections.
    if (size > 0 && !in.read(text.data(), size)) {
        if (error) *error = "Cannot read the skin's option file \"" + ShownName(path) + "\".";
        return nullptr;
    }
    return FromText(text);
}

const TsIniFile::Section* TsIniFile::FindSection(const std::string& name) const {
    const auto it = index_.find(UpperCase(name));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

const std::string* TsIniFile::Value(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    return s ? s->Value(key) : nullptr;
}

bool IsOldFormatSkin(const TsIniFile& file) { return file.FindSection("TSEDIT") != nullptr; }

std::string DefaultSkinDirectory() {
#ifdef _WIN32
    // %APPDATA%\tarnlok\skins\ on Windows.
    if (const QString appData = qEnvironmentVariable("APPDATA"); !appData.isEmpty())
        return QDir::fromNativeSeparators(appData).toStdString() + "/tarnlok/skins/";
#endif
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME is used; a relative one falls back to HOME.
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
#ifdef _WIN32
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString() + '/';
#endif
    std::error_code ec;
    // When the link cannot be read, the current working directory is used instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::string folder = NameOf(ec ? fs::current_path(ec) : exe.parent_path());
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string AbsoluteSkinDirectory(const std::string& skinDirectory) {
    std::string dir = skinDirectory;
    for (char& c : dir) {
        if (c == '\\') c = '/';
    }
    if (dir.empty()) return std::string();
    std::string trimmed = dir;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (SameText(trimmed, "c:/Skins")) return DefaultSkinDirectory();
    // "./x" becomes the program folder followed by "x".
    if (dir.rfind("./", 0) == 0) {
        dir = ProgramFolder() + dir.substr(2);
    } else if (!PathOf(dir).has_root_directory()) {
        dir = ProgramFolder() + dir;
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

namespace {

// Compares path elements one by one. It is true only when file has at least one element past
// folder: /a/b holds /a/b/c.bmp, but not /a/bc or /a/b itself.
bool Inside(const fs::path& folder, const fs::path& file) {
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // the trailing separator of the folder
        if (p == file.end() || *f != *p) return false;
    }
    return p != file.end();
}

std::string ResolveInside(const std::string& folder, const std::string& name, TsPictureProblem& problem) {
    // Each early return leaves a reason in problem, so it is set before every group of checks.
    problem = TsPictureProblem::Missing;
    if (folder.empty() || name.empty()) return std::string();
    std::string rel = name;
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    problem = TsPictureProblem::Outside;
    // A leading "/" or any ":", as in a drive letter like "c:x", counts as Outside without
    // touching the disk.
    if (rel[0] == '/' || rel.find(':') != std::string::npos) return std::string();
    const fs::path relPath = PathOf(rel);
    for (const auto& part : relPath) {
        if (part == "..") return std::string();
    }
    problem = TsPictureProblem::Missing;
    std::error_code ec;
    // The base is made canonical because the candidate is made canonical too, and Inside compares
    // the two element by element.
    const fs::path base = fs::canonical(PathOf(folder), ec);
    if (ec) return std::string();

    fs::path candidate = base / relPath;
    if (!fs::exists(candidate, ec)) {
        // Look for a name that differs only in case, one step at a time.
        fs::path walk = base;
        // Each step tries the exact name first, then the first directory entry whose name matches
        // it ignoring case.
        for (const auto& part : relPath) {
            if (part.empty() || part == ".") continue;
            fs::path exact = walk / part;
            if (fs::exists(exact, ec)) {
                walk = exact;
                continue;
            }
            fs::path found;
            for (const auto& entry : fs::directory_iterator(walk, ec)) {
                if (SameText(NameOf(entry.path().filename()), NameOf(part))) {
                    found = entry.path();
                    break;
                }
            }
            if (found.empty()) return std::string();
            walk = found;
        }
        candidate = walk;
    }
    // Resolving links here means a link inside the folder that points elsewhere is caught by
    // Inside and reported as Outside.
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) return std::string();
    if (!Inside(base, real)) {
        problem = TsPictureProblem::Outside;
        return std::string();
    }
    // A directory or other non-regular file counts as Missing.
    if (!fs::is_regular_file(real, ec)) return std::string();
    problem = TsPictureProblem::None;
    return NameOf(real);
}

}  // namespace

std::string ResolveSkinFile(const std::string& folder, const std::string& name, TsPictureProblem* problem) {
    TsPictureProblem why = TsPictureProblem::Missing;
    std::string path;
    // The range-for increment of directory_iterator takes no error_code and can throw
    // filesystem_error.
    try {
        path = ResolveInside(folder, name, why);
    } catch (const std::exception&) {
        path.clear();  // an unreadable folder: the picture counts as missing
        why = TsPictureProblem::Missing;
    }
    if (problem) *problem = why;
    return path;
}

}  // namespace tarnlok
