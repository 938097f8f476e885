#include "engine/leftovers.h"

#include "engine/workingfile.h"
#include "platform/file.h"
#include "platform/folder.h"

#include <map>
#include <optional>
#include <set>

namespace tarnlok {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string List(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + Quoted(name);
    return list;
}

// Opens a marked file and takes the lock that a live run holds on it; empty
// when a live run holds it, or when it is not a plain file of ours to take.
std::optional<File> TakeDead(const Folder& folder, const std::string& name) {
    try {
        File file = folder.Open(name, File::Access::Read, FileShare::ReadWrite, File::Links::NoFollow);
        if (!file.TryLock(FileShare::None)) return std::nullopt;
        if (file.Status().kind != FileKind::Regular) return std::nullopt;
        return file;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

bool Remove(const Folder& folder, const std::string& name) {
    try {
        folder.Remove(name);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

void ClearFolder(const std::string& path, const std::map<std::string, std::string>& longNames,
                 MessageBoxService& messages) {
    std::optional<Folder> opened;
    try {
        opened.emplace(Folder::Open(path));
    } catch (const FileError&) {
        return;
    }
    const Folder& folder = *opened;
    std::vector<std::string> removed, putBack, left;
    for (const std::string& name : folder.Names()) {
        const std::optional<MarkedName> marked = ParseMarkedName(name);
        if (!marked) continue;
        std::optional<std::string> meant = marked->name;
        if (!meant) {
            const auto known = longNames.find(name);
            if (known != longNames.end()) meant = known->second;
        }
        std::optional<File> dead = TakeDead(folder, name);
        if (!dead) continue;
        const FileStatus status = dead->Status();
        // Closed before any change: FUSE file systems keep a removed open
        // file under a hidden name of their own.
        dead->Close();
        if (marked->kind == MarkedName::Kind::Working) {
            // A reservation of the final name: empty, another file, unheld.
            if (meant) {
                const auto final = folder.Status(*meant);
                if (final && final->kind == FileKind::Regular && final->size == 0 && !(final->id == status.id) &&
                    TakeDead(folder, *meant) && Remove(folder, *meant)) {
                    removed.push_back(*meant);
                }
            }
            if (Remove(folder, name)) removed.push_back(name);
            continue;
        }
        const auto original = meant ? folder.Status(*meant) : std::nullopt;
        // A second name of the file under its own: a move by a hard link
        // that was killed before it removed the old name.
        if (original && original->id == status.id) {
            if (Remove(folder, name)) removed.push_back(name);
            continue;
        }
        if (meant && !original) {
            try {
                if (folder.Move(name, *meant)) {
                    putBack.push_back(*meant);
                    continue;
                }
            } catch (const FileError&) {
            }
        }
        if (status.size == 0 && meant && Remove(folder, name)) {
            removed.push_back(name);
        } else {
            left.push_back(name);
        }
    }
    if (!removed.empty() || !putBack.empty()) folder.Sync();

    std::string text;
    if (!removed.empty()) {
        text += "Removed what an interrupted run of Tarnlok left in " + Quoted(path) + ": " + List(removed) + ".";
    }
    if (!putBack.empty()) {
        text += std::string(text.empty() ? "" : "\n") + "Put back under " +
                (putBack.size() == 1 ? "its name" : "their names") + ", in " + Quoted(path) +
                ", what an interrupted run of Tarnlok had moved aside: " + List(putBack) + ".";
    }
    if (!left.empty()) {
        text += std::string(text.empty() ? "" : "\n") + "Left as " + (left.size() == 1 ? "it is" : "they are") +
                ", in " + Quoted(path) + ", what an interrupted run of Tarnlok had moved aside, since " +
                (left.size() == 1 ? "its name is" : "their names are") + " taken again: " + List(left) + ".";
    }
    if (!text.empty()) messages.ShowMessageBox(text, MessageKind::Information, ButtonSet(mbOK), 0);
}

}  // namespace

void ClearLeftovers(const std::vector<std::string>& files, MessageBoxService& messages) {
    // Folders in the order they first come, each once; the long marked names
    // of the files in each.
    std::vector<std::string> folders;
    std::map<std::string, std::map<std::string, std::string>> longNames;
    for (const auto& file : files) {
        const std::string folder = ParentDirectory(file);
        if (longNames.find(folder) == longNames.end()) folders.push_back(folder);
        auto& names = longNames[folder];
        const std::string name = BaseName(file);
        for (const std::string& meant : {name, name + ".tlk"}) {
            if (!ParseMarkedName(AsideName(meant))->name) names[AsideName(meant)] = meant;
            if (!ParseMarkedName(WorkingName(meant))->name) names[WorkingName(meant)] = meant;
        }
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tlk") == 0) {
            const std::string plain = name.substr(0, name.size() - 4);
            if (!ParseMarkedName(AsideName(plain))->name) names[AsideName(plain)] = plain;
            if (!ParseMarkedName(WorkingName(plain))->name) names[WorkingName(plain)] = plain;
        }
    }
    for (const auto& folder : folders) ClearFolder(folder, longNames[folder], messages);
}

}  // namespace tarnlok
