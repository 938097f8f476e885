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
//   Win32: a rename through the file's handle with ReplaceIfExists = FALSE,
//   the target named relative to the folder's handle.
// Win32 opens, creates, renames and removes every name relative to the
// folder's handle too (NtCreateFile with a root directory), and compares
// names without case, as Windows does.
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
    // file system allows (Win32: an access list for its owner alone; a name
    // that begins with a dot is made hidden, as such names are elsewhere);
    // fault Taken when the name is taken.
    File CreateNew(const std::string& name, FileShare share) const;
    // A file in the folder that has no name until Publish gives it one,
    // and that vanishes when closed without one. Empty where the file
    // system cannot make such files (Win32: always; the engine then takes a
    // named working file, locked while it lives).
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
    // system cannot (nothing is done then; Win32: always); other failures
    // throw FileError.
    bool Exchange(const std::string& a, const std::string& b) const;
    // Renames `from` over the existing `to` in one step: at every moment
    // `to` names either its old or its new contents. Throws FileError.
    // (Win32: with POSIX semantics where the system offers them, so that a
    // program that reads `to` at that moment does not make it fail.)
    void Replace(const std::string& from, const std::string& to) const;
    // Removes the name; throws FileError when it cannot be removed (Win32:
    // also a read-only file, as Windows keeps such files from deletion).
    void Remove(const std::string& name) const;
    // Flushes the folder, so that names created, renamed or removed in it
    // survive a crash. Reports nothing.
    void Sync() const;

    // The bytes that the calling user may still write here; empty when the
    // file system does not tell (no size at all counts as not telling).
    std::optional<uint64_t> FreeSpace() const;
    // The names in it, "." and ".." left out.
    std::vector<std::string> Names() const;
    // The name as the folder holds it: where names that differ only in
    // case are one name (Win32), the one that is there; else `name`.
    std::string NameAsStored(const std::string& name) const;

private:
#ifdef _WIN32
    Folder(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_ = nullptr;  // HANDLE
#else
    Folder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    bool Reserve(const std::string& from, const std::string& to) const;
    int fd_ = -1;
#endif
    std::string path_;
};

}  // namespace tarnlok
