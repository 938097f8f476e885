// Files over POSIX: open, create, read, write, seek, size, delete, rename and
// copy, with the error texts the engine reports to the user.
//
// Sharing: Linux has no mandatory sharing modes, so what other programs may do
// with an open file is mapped onto advisory flock() locks, which keep our own
// processes (the window program and tarnlok-cli) from stepping on each other:
//   others may do nothing       -> exclusive lock
//   others may read             -> shared lock
//   others may read and write   -> no lock
// A lock that another process holds makes the open fail at once with the
// "Cannot open file" / "Cannot create file" error; it never waits.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarnlok {

// A failed file operation. The message is what the user sees; Error() is the
// system's error number behind it, 0 when there is none.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message, int error = 0) : std::runtime_error(message), error_(error) {}
    int Error() const { return error_; }

private:
    int error_;
};

enum class FileShare { None, Read, ReadWrite };

// "Cannot open file "<path>". <system text>" and the like.
std::string FileErrorText(const char* what, const std::string& path, int error);

// The byte streams the engine reads and writes. Read returns how many bytes
// it delivered (fewer only at the end); every failure throws.
class Stream {
public:
    virtual ~Stream() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes all `count` bytes or throws "Stream write error".
    virtual void Write(const void* buffer, size_t count) = 0;
    virtual uint64_t Size() = 0;
    virtual void Seek(uint64_t position) = 0;
};

class File : public Stream {
public:
    enum class Access { Read, ReadWrite };
    enum class Links { Follow, NoFollow };

    // Opens an existing file. Throws FileError "Cannot open file ..."; with
    // Links::NoFollow a symbolic link fails with the error ELOOP.
    static File Open(const std::string& path, Access access, FileShare share, Links links = Links::Follow);
    // Creates a new file for reading and writing; fails (FileError "Cannot
    // create file ...") when anything already exists under the name. `mode`
    // is the permission bits it gets, the umask left aside.
    static File CreateNew(const std::string& path, FileShare share, mode_t mode = 0600);
    // Creates a file in `folder` that has no name until LinkAs gives it one,
    // and that vanishes when closed without one. Empty where the file system
    // cannot make such files; other failures throw FileError "Cannot create
    // file" with `nameForErrors`.
    static std::optional<File> CreateUnnamed(const std::string& folder, const std::string& nameForErrors,
                                             mode_t mode = 0600);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    size_t Read(void* buffer, size_t count) override;   // "Stream read error" on failure
    void Write(const void* buffer, size_t count) override;
    uint64_t Size() override;
    void Seek(uint64_t position) override;
    void SeekToEnd();
    void SetSize(uint64_t size);  // "Stream write error" on failure
    // Reads exactly `count` bytes or throws "Stream read error".
    void ReadExact(void* buffer, size_t count);
    // Flushes contents and metadata to the disk ("Stream write error").
    void Sync();
    // Starts writing bytes [from, to) to the disk and, with `wait`, waits
    // until they are there. A long sequential write that keeps the disk
    // busy this way has little left for its final Sync. False, with nothing
    // done, where the file system offers no such flush; "Stream write error"
    // when the disk reports a failed write (which a later Sync would no
    // longer see).
    bool SyncRange(uint64_t from, uint64_t to, bool wait);
    // Gives the file these permission bits, and owner and group where allowed.
    // Group and other bits are dropped when the group cannot be matched.
    void SetOwnerAndMode(uid_t owner, gid_t group, mode_t mode);
    void Close();  // also done by the destructor; reports nothing
    // Takes the lock that stands for `share` without waiting; false (errno
    // set) when another open of the file holds one that conflicts.
    bool TryLock(FileShare share);
    struct stat Status();  // fstat; "Stream read error" on failure
    // Gives a file made by CreateUnnamed the name `path`. False (errno set)
    // when that failed, EEXIST when the name is taken; nothing is replaced.
    bool LinkAs(const std::string& path);

    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

bool FileExists(const std::string& path);  // anything under the name, dangling links included
bool IsSymbolicLink(const std::string& path);
// Removes the file; false when it could not be removed.
bool DeleteFile(const std::string& path);
// Renames; false when it failed, and also when `to` already exists.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames `from` over `to` in one step: at every moment `to` names either its
// old or its new contents. False when it failed.
bool RenameReplacing(const std::string& from, const std::string& to);
// Copies the contents of `from` to the new file `to` (created with `mode`),
// through copy_file_range so that file systems that share extents copy at
// once. Throws FileError: "Cannot open file", "Cannot create file", "Stream
// read error" or "Stream write error"; a partly written copy is removed.
void CopyFileToNew(const std::string& from, const std::string& to, mode_t mode = 0600);
// Flushes the directory that holds `path`, so that names created, renamed or
// removed in it survive a crash. Reports nothing.
void SyncParentDirectory(const std::string& path);

// The folder part of a path ("." for a bare name) and the name part.
std::string ParentDirectory(const std::string& path);
std::string BaseName(const std::string& path);

// The bytes that the calling user may still write in `folder`; the largest
// count when the file system does not tell.
uint64_t FreeSpace(const std::string& folder);

// A read-only view of bytes [0, length) of an open file, read with pread so
// that it does not move the file's own position.
class FileSection : public Stream {
public:
    FileSection(File& file, uint64_t length) : file_(file), length_(length) {}
    size_t Read(void* buffer, size_t count) override;  // "Stream read error" on failure
    void Write(const void* buffer, size_t count) override;  // always "Stream write error"
    uint64_t Size() override { return length_; }
    void Seek(uint64_t position) override { position_ = position; }

private:
    File& file_;
    uint64_t length_;
    uint64_t position_ = 0;
};

}  // namespace tarnlok
