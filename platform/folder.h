// A folder opened once, and the operations on names in it. Every name is a
// bare name inside the folder; the folder is the one that was opened, even
// when it is renamed or another one is put under its path meanwhile.
//
// New names never replace anything: a file is put under a name that must
// be free (Move, Publish), by whichever way the file system answers:
//   POSIX: renameat2 with RENAME_NOREPLACE; where that is not offered, a
//   hard link and the removal of the old name; where there are no hard
//   links either (FAT, exFAT), the name is reserved by an exclusive
//   create and the file renamed over that reservation, which is checked
//   to be still ours right before. A kill between the two leaves an empty
//   file under the name beside the marked file that was to take it.
//   Win32: MoveFileEx without MOVEFILE_REPLACE_EXISTING (or
//   SetFileInformationByHandle FileRenameInfo, ReplaceIfExists = FALSE).
#pragma once

#include "platform/file.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnlok {

class Folder {
public:
    // Throws FileError "Cannot open folder "<path>". <system text>".
    static Folder Open(const std::string& path);

    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    const std::string& Path() const { return path_; }
    // The full path of a name in it, for messages.
    std::string PathOf(const std::string& name) const;

    // As File::Open, relative to the folder.
    File Open(const std::string& name, File::Access access, FileShare share,
              File::Links links = File::Links::Follow) const;
    // A new file under a free name, readable by its owner alone where the
    // file system allows; fault Taken when the name is taken.
    File CreateNew(const std::string& name, FileShare share) const;
    // A file in the folder that has no name until Publish gives it one,
    // and that vanishes when closed without one. Empty where the file
    // system cannot make such files (Win32: never; it takes a named file
    // with delete-on-close until it is complete).
    std::optional<File> CreateUnnamed() const;

    std::optional<FileStatus> Status(const std::string& name) const;  // links not followed
    bool Exists(const std::string& name) const { return Status(name).has_value(); }
    // The status of the opened folder itself.
    FileStatus Self() const;
    // True while the path it was opened by still leads to this folder.
    bool StillAtItsPath() const;

    // Gives a file made by CreateUnnamed the name `name`. False when the
    // name is taken; nothing is replaced. Other failures throw FileError.
    bool Publish(File& unnamed, const std::string& name) const;
    // Renames `from` to `to`, which must be free. False when `to` is taken;
    // nothing is replaced. Other failures throw FileError.
    bool Move(const std::string& from, const std::string& to) const;
    // Swaps the files under two names in one step. False where the file
    // system cannot (nothing is done then); other failures throw FileError.
    bool Exchange(const std::string& a, const std::string& b) const;
    // Renames `from` over the existing `to` in one step: at every moment
    // `to` names either its old or its new contents. Throws FileError.
    void Replace(const std::string& from, const std::string& to) const;
    // Removes the name; throws FileError when it cannot be removed.
    void Remove(const std::string& name) const;
    // Flushes the folder, so that names created, renamed or removed in it
    // survive a crash. Reports nothing.
    void Sync() const;

    // The bytes that the calling user may still write here; empty when the
    // file system does not tell (no size at all counts as not telling).
    std::optional<uint64_t> FreeSpace() const;
    // The names in it, "." and ".." left out.
    std::vector<std::string> Names() const;

private:
    Folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    bool Reserve(const std::string& from, const std::string& to) const;
    int fd_ = -1;
    std::string path_;
};

}  // namespace tarnlok
