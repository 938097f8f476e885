// Files: open, create, read, write, seek, size, status and locks, with the
// error texts the engine reports to the user. The operations on names live
// in platform/folder.h, relative to a folder opened once.
//
// The engine sees only the types declared here and in folder.h: no
// descriptors or handles, no system status records, no system error numbers
// (a FileError carries its number for messages only, and says what kind of
// failure it was through Fault()). Two implementations keep the same
// promises: platform/posix/ and platform/win32/ (see the notes at each
// operation). Paths and names are UTF-8 text on both; on Windows they are
// turned into UTF-16 for the system, and an absolute path goes to it in its
// long form (\\?\), so that no length limit of 260 applies and no name is
// read as a device or loses a dot or a space at its end.
//
// Sharing: what other programs may do with an open file.
//   POSIX has no mandatory sharing modes, so sharing is mapped onto advisory
//   flock() locks, which keep our own processes (the window program and
//   tarnlok-cli) from stepping on each other.
//   Win32 gives the sharing mode to the system, which holds every program
//   to it, and takes the same lock with LockFileEx on one byte far beyond
//   any file's end (a lock there keeps no program from reading or writing
//   the contents, as a lock on them would on Windows).
//   others may do nothing       -> exclusive lock  (Win32: no sharing)
//   others may read             -> shared lock     (Win32: reading shared)
//   others may read and write   -> no lock         (Win32: both shared)
// Our own opens on Win32 always share deletion, so that a file of ours can
// be renamed and removed through its folder while it is open. A lock that
// another process holds makes the open fail at once with the "Cannot open
// file" / "Cannot create file" error; it never waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnlok {

// What kind of failure a FileError is, as far as the engine must tell.
enum class FileFault {
    Other,
    Missing,   // nothing under the name (or a folder on the way)
    Link,      // a symbolic link where links are not followed
    Taken,     // the name is taken
    Busy,      // a lock that another open holds
    Full,      // no space left, a quota or a file size limit reached
    NoMemory,  // the system is out of memory
};

// A failed file operation. The message is what the user sees; Error() is the
// system's error number behind it (0 when there is none), for messages only.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message, int error = 0) : std::runtime_error(message), error_(error) {}
    int Error() const { return error_; }
    FileFault Fault() const;
    // The system's text for the error ("No space left on device"); empty
    // when there is no error number.
    std::string Cause() const;

private:
    int error_;
};

enum class FileShare { None, Read, ReadWrite };

// "Cannot open file "<path>". <system text>" and the like.
std::string FileErrorText(const char* what, const std::string& path, int error);
// The system's text for an error number.
std::string SystemErrorText(int error);

// Which file a name leads to: equal identities are the very same file.
struct FileId {
    uint64_t volume = 0;
    uint64_t node = 0;
    bool operator==(const FileId&) const = default;
};

struct FileTime {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
    bool After(const FileTime& other) const {
        return seconds != other.seconds ? seconds > other.seconds : nanoseconds > other.nanoseconds;
    }
};

enum class FileKind { Regular, Link, Folder, Other };

// The owner and the permissions a file has, as the file system keeps them;
// only the platform looks inside, to give a new file the same.
struct FileOwnership {
#ifdef _WIN32
    uint32_t attributes = 0;        // hidden, system, archive, not indexed
    std::vector<uint8_t> security;  // owner and access list; empty where none is kept
#else
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;
#endif
    bool operator==(const FileOwnership&) const = default;
};

struct FileStatus {
    FileId id;
    FileKind kind = FileKind::Other;
    uint64_t size = 0;
    FileTime modified;
    FileTime changed;  // the status's own change (Win32: the change time NTFS keeps; else the last write)
    uint64_t links = 1;
    FileOwnership ownership;

    // The same file, with the same size and times that have not moved on
    // since `earlier`. A time may come back rounded down: file systems that
    // keep coarser times (FAT: two seconds) give them so once the system's
    // cache of a file just written has expired; a change moves it on.
    bool SameStateAs(const FileStatus& earlier) const {
        return id == earlier.id && size == earlier.size && !modified.After(earlier.modified) &&
               !changed.After(earlier.changed);
    }
};

// The status of what is under `path`, links not followed; empty when
// nothing is there (or it cannot be looked at).
std::optional<FileStatus> StatusOf(const std::string& path);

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

class Folder;

// The message of a read that failed or ended early.
inline constexpr const char* kReadError = "Stream read error";

class File : public Stream {
public:
    enum class Access { Read, ReadWrite };
    enum class Links { Follow, NoFollow };

    // Opens an existing file. Throws FileError "Cannot open file ..."; with
    // Links::NoFollow a symbolic link fails with the fault Link (Win32: a
    // symbolic link or a junction; other reparse points are followed).
    static File Open(const std::string& path, Access access, FileShare share, Links links = Links::Follow);
    // Creates a new file for reading and writing, readable and writable by
    // its owner alone where the file system keeps permissions; fails
    // (FileError "Cannot create file ...") when anything already exists
    // under the name.
    static File CreateNew(const std::string& path, FileShare share);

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
    // Reads exactly `count` bytes or throws "Stream read error".
    void ReadExact(void* buffer, size_t count);
    // Reads up to `count` bytes from `offset` without moving the position;
    // fewer only at the end ("Stream read error" on failure).
    size_t ReadAt(uint64_t offset, void* buffer, size_t count);
    // Flushes contents and metadata to the disk ("Stream write error").
    void Sync();
    // Starts writing bytes [from, to) to the disk and, with `wait`, waits
    // until they are there. A long sequential write that keeps the disk
    // busy this way has little left for its final Sync. False, with nothing
    // done, where the file system offers no such flush; "Stream write error"
    // when the disk reports a failed write (which a later Sync would no
    // longer see).
    bool SyncRange(uint64_t from, uint64_t to, bool wait);
    // Gives the file the owner and permissions of `original` as far as the
    // file system keeps them and the user may give them: where it keeps
    // none (FAT, exFAT) that is no error, and the file never gets wider
    // permissions than the original. Throws "Stream write error" only when
    // the file system refuses a change it keeps.
    void CopyOwnership(const FileOwnership& original);
    void Close();  // also done by the destructor; reports nothing
    // Takes the lock that stands for `share` without waiting; false when
    // another open of the file holds one that conflicts. Other failures
    // throw FileError "Cannot open file".
    bool TryLock(FileShare share);
    FileStatus Status();  // "Stream read error" on failure

    // Whether another program holds the file open for writing, tested at
    // this moment. Unknown where the system cannot tell (a file system
    // without leases, or a file that is not the user's own). POSIX: a read
    // lease taken and given back at once. Win32: a second open of the file
    // that shares reading and deletion only, kept while this File is open,
    // so that no program can begin to write it after the test (nor open it
    // in a way that would keep it from being renamed or removed); Holder
    // when another program has it open without sharing its deletion, which
    // would keep its name from being taken away.
    enum class Writers { None, Present, Unknown, Holder };
    Writers OtherWriters();

    bool IsOpen() const;
    const std::string& Path() const { return path_; }

private:
    friend class Folder;
#ifdef _WIN32
    File(void* handle, std::string path);
    void* handle_ = nullptr;  // HANDLE
    void* guard_ = nullptr;   // the open that keeps writers off (OtherWriters)
    int locked_ = 0;          // the lock taken: 0 none, 1 shared, 2 exclusive
    uint64_t position_ = 0;   // reads and writes give their offsets themselves
    uint32_t volume_ = 0;     // the volume's serial number, as at the open
#else
    File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
#endif
    std::string path_;
};

bool FileExists(const std::string& path);  // anything under the name, dangling links included

// The folder part of a path ("." for a bare name) and the name part. Win32
// takes both "\" and "/" as separators, and keeps a root as it is ("C:\").
std::string ParentDirectory(const std::string& path);
std::string BaseName(const std::string& path);
// A name in a folder: "folder/name" (Win32: "folder\name").
std::string JoinPath(const std::string& folder, const std::string& name);
// The absolute form of a path, from the current folder (Win32: also with
// "/" turned into "\" and "." and ".." resolved, as Windows reads a path
// that a user gives); as given when it has none.
std::string AbsolutePath(const std::string& path);

// The length of a name as file systems count it for their limit: bytes of
// UTF-8 (POSIX), units of UTF-16 (Win32). The longest name that every
// supported file system takes has kMaxNameLength of them.
size_t NameLength(const std::string& name);
inline constexpr size_t kMaxNameLength = 255;

// Why a name cannot be given to a file here, as a clause ("Windows keeps it
// for a device"); empty when it can. POSIX takes every name a folder holds.
// Win32 refuses what Windows programs cannot open or would read as
// something else: the names of devices (CON, NUL, COM1, ... also with an
// extension), a name that ends in a dot or a space, and the characters
// \ / : * ? " < > | and control characters.
std::string NameProblem(const std::string& name);

// The folder that holds the user's settings: $XDG_CONFIG_HOME, else
// ~/.config (POSIX); %APPDATA% (Win32). Empty when there is none.
std::string UserSettingsFolder();

// A read-only view of bytes [0, length) of an open file, read without
// moving the file's own position.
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

// Fills `buffer` with bytes from the system's random source (getrandom;
// Win32: BCryptGenRandom); false when there is none to be had.
bool SystemRandomBytes(void* buffer, size_t count);

}  // namespace tarnlok
