#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace tarnlok {

namespace {

constexpr const char* kWriteError = "Stream write error";

// Takes the advisory lock that stands for the sharing mode; false (errno set)
// when another open of the file holds a lock that conflicts.
bool Lock(int fd, FileShare share) {
    int operation = 0;
    switch (share) {
    case FileShare::None: operation = LOCK_EX; break;
    case FileShare::Read: operation = LOCK_SH; break;
    case FileShare::ReadWrite: return true;
    }
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

FileTime TimeOf(const timespec& t) { return FileTime{t.tv_sec, t.tv_nsec}; }

}  // namespace

// openat(), retried when a signal interrupts it. A file opened for reading
// alone keeps its access time where the system lets the user say so (the
// user's own files): reading a file to test or check it is no use of it.
int OpenAt(int folder, const char* path, int flags) {
    int fd;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        do fd = ::openat(folder, path, flags | O_NOATIME);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EPERM) return fd;
    }
    do fd = ::openat(folder, path, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

FileStatus StatusFromSystem(const struct stat& st) {
    FileStatus status;
    status.id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    status.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
                  : S_ISLNK(st.st_mode) ? FileKind::Link
                  : S_ISDIR(st.st_mode) ? FileKind::Folder
                                        : FileKind::Other;
    status.size = static_cast<uint64_t>(st.st_size);
    status.modified = TimeOf(st.st_mtim);
    status.changed = TimeOf(st.st_ctim);
    status.links = static_cast<uint64_t>(st.st_nlink);
    status.ownership = FileOwnership{st.st_uid, st.st_gid, static_cast<uint32_t>(st.st_mode & 07777)};
    return status;
}

FileFault FileError::Fault() const {
    switch (error_) {
    case ENOENT:
    case ENOTDIR: return FileFault::Missing;
    case ELOOP: return FileFault::Link;
    case EEXIST: return FileFault::Taken;
    case EWOULDBLOCK: return FileFault::Busy;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFault::Full;
    case ENOMEM: return FileFault::NoMemory;
    default: return FileFault::Other;
    }
}

std::string FileError::Cause() const { return error_ != 0 ? SystemErrorText(error_) : std::string(); }

std::string SystemErrorText(int error) { return strerror(error); }

std::string ParentDirectory(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

size_t NameLength(const std::string& name) { return name.size(); }

std::string NameProblem(const std::string&) { return {}; }

std::string UserSettingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config";
    return {};
}

std::string FileErrorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\". " + SystemErrorText(error);
}

std::optional<FileStatus> StatusOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    return StatusFromSystem(st);
}

File File::Open(const std::string& path, Access access, FileShare share, Links links) {
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC |
                      (links == Links::NoFollow ? O_NOFOLLOW | O_NONBLOCK | O_NOCTTY : 0);
    const int fd = OpenAt(AT_FDCWD, path.c_str(), flags);
    if (fd < 0) throw FileError(FileErrorText("Cannot open file", path, errno), errno);
    if (!Lock(fd, share)) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileErrorText("Cannot open file", path, error), error);
    }
    return File(fd, path);
}

File File::CreateNew(const std::string& path, FileShare share) {
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(FileErrorText("Cannot create file", path, errno), errno);
    if (!Lock(fd, share)) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw FileError(FileErrorText("Cannot create file", path, error), error);
    }
    // Exactly owner-only, whatever the umask: a umask that takes the owner's
    // own rights away would keep us from finishing the file. File systems
    // without permissions (FAT: ENOSYS, exFAT, ...) give what they give.
    (void)fchmod(fd, 0600);
    return File(fd, path);
}

bool File::TryLock(FileShare share) {
    if (Lock(fd_, share)) return true;
    if (errno == EWOULDBLOCK) return false;
    throw FileError(FileErrorText("Cannot open file", path_, errno), errno);
}

FileStatus File::Status() {
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw FileError(kReadError, errno);
    return StatusFromSystem(st);
}

File::Writers File::OtherWriters() {
    // A lease break (a writer's open while the lease is held) would send
    // SIGIO, which ends a process by default: the break is sent as SIGURG
    // instead, which is ignored unless someone asked for it.
    if (fcntl(fd_, F_SETSIG, SIGURG) != 0) return Writers::Unknown;
    if (fcntl(fd_, F_SETLEASE, F_RDLCK) == 0) {
        (void)fcntl(fd_, F_SETLEASE, F_UNLCK);
        return Writers::None;
    }
    // EAGAIN: open for writing elsewhere. EACCES: not the user's file;
    // EINVAL: a file system without leases.
    return errno == EAGAIN ? Writers::Present : Writers::Unknown;
}

bool File::IsOpen() const { return fd_ >= 0; }

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File() { Close(); }

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing also drops the advisory lock
        fd_ = -1;
    }
}

size_t File::Read(void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(kReadError, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(kReadError, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::Write(const void* buffer, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(kWriteError, errno);
        }
        if (n == 0) throw FileError(kWriteError, ENOSPC);
        done += static_cast<size_t>(n);
    }
}

uint64_t File::Size() { return Status().size; }

void File::Seek(uint64_t position) {
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) throw FileError(kReadError, errno);
}

void File::SeekToEnd() {
    if (lseek(fd_, 0, SEEK_END) < 0) throw FileError(kReadError, errno);
}

void File::Sync() {
    if (fsync(fd_) != 0) throw FileError(kWriteError, errno);
}

bool File::SyncRange(uint64_t from, uint64_t to, bool wait) {
    if (to <= from) return true;
    const unsigned flags =
        wait ? SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER : SYNC_FILE_RANGE_WRITE;
    int result;
    do result = sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from), flags);
    while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    if (errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == ESPIPE) return false;
    throw FileError(kWriteError, errno);
}

namespace {

// The answers of file systems that keep no owners or permissions.
bool NotKept(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EINVAL; }

}  // namespace

void File::CopyOwnership(const FileOwnership& original) {
    const gid_t group = original.group;
    // Only root may give a file away; anyone may pick one of their own groups.
    if (fchown(fd_, original.owner, group) != 0) (void)!fchown(fd_, static_cast<uid_t>(-1), group);
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw FileError(kWriteError, errno);
    mode_t mode = original.mode & 0777;
    // In a group other than the original's, the group's members get no more
    // than everybody else had.
    if (st.st_gid != group) mode = (mode & ~mode_t{070}) | ((mode & 07) << 3);
    if ((st.st_mode & 0777) == mode) return;
    if (fchmod(fd_, mode) != 0 && !NotKept(errno)) throw FileError(kWriteError, errno);
}

void FileSection::Write(const void*, size_t) { throw FileError(kWriteError, EBADF); }

bool SystemRandomBytes(void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = getrandom(bytes + done, count - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace tarnlok
