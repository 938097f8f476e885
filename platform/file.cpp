#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace tarnlok {

namespace {

constexpr const char* kReadError = "Stream read error";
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

}  // namespace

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

std::string FileErrorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\". " + strerror(error);
}

File File::Open(const std::string& path, Access access, FileShare share, Links links) {
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC |
                      (links == Links::NoFollow ? O_NOFOLLOW | O_NONBLOCK | O_NOCTTY : 0);
    int fd;
    do fd = ::open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(FileErrorText("Cannot open file", path, errno), errno);
    if (!Lock(fd, share)) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileErrorText("Cannot open file", path, error), error);
    }
    return File(fd, path);
}

File File::CreateNew(const std::string& path, FileShare share, mode_t mode) {
    int fd;
    do fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(FileErrorText("Cannot create file", path, errno), errno);
    // Exactly `mode`, whatever the umask: a umask that takes the owner's own
    // rights away would keep us from finishing the file.
    if (!Lock(fd, share) || fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        throw FileError(FileErrorText("Cannot create file", path, error), error);
    }
    return File(fd, path);
}

std::optional<File> File::CreateUnnamed(const std::string& folder, const std::string& nameForErrors, mode_t mode) {
    int fd;
    do fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The kernel or the file system knows no unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
        throw FileError(FileErrorText("Cannot create file", nameForErrors, errno), errno);
    }
    if (fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(FileErrorText("Cannot create file", nameForErrors, error), error);
    }
    return File(fd, std::string());
}

bool File::TryLock(FileShare share) { return Lock(fd_, share); }

struct stat File::Status() {
    struct stat st{};
    if (fstat(fd_, &st) != 0) throw FileError(kReadError, errno);
    return st;
}

bool File::LinkAs(const std::string& path) {
    // Linking a descriptor by itself needs a privilege; its entry under
    // /proc does not.
    if (linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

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

void File::ReadExact(void* buffer, size_t count) {
    if (Read(buffer, count) != count) throw FileError(kReadError);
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

uint64_t File::Size() { return static_cast<uint64_t>(Status().st_size); }

void File::Seek(uint64_t position) {
    if (lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) throw FileError(kReadError);
}

void File::SeekToEnd() {
    if (lseek(fd_, 0, SEEK_END) < 0) throw FileError(kReadError);
}

void File::SetSize(uint64_t size) {
    int result;
    do result = ftruncate(fd_, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0) throw FileError(kWriteError, errno);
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

void File::SetOwnerAndMode(uid_t owner, gid_t group, mode_t mode) {
    // Only root may give a file away; anyone may pick one of their own groups.
    if (fchown(fd_, owner, group) != 0) (void)!fchown(fd_, static_cast<uid_t>(-1), group);
    struct stat st{};
    if (fstat(fd_, &st) != 0) throw FileError(kWriteError, errno);
    mode &= 0777;
    // In a group other than the original's, the group's members get no more
    // than everybody else had.
    if (st.st_gid != group) mode = (mode & ~mode_t{070}) | ((mode & 07) << 3);
    if (fchmod(fd_, mode) != 0) throw FileError(kWriteError, errno);
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // A file system without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void CopyFileToNew(const std::string& from, const std::string& to, mode_t mode) {
    File source = File::Open(from, File::Access::Read, FileShare::Read);
    File target = File::CreateNew(to, FileShare::None, mode);
    try {
        // In-kernel copy first; any refusal falls back to plain reads and
        // writes from where it stopped, which also tell a read failure from
        // a write failure.
        for (;;) {
            const ssize_t n = copy_file_range(source.Descriptor(), nullptr, target.Descriptor(), nullptr,
                                              size_t{1} << 30, 0);
            if (n > 0) continue;
            if (n == 0) return;
            if (errno == EINTR) continue;
            break;
        }
        std::vector<uint8_t> buffer(size_t{1} << 20);
        for (;;) {
            const size_t n = source.Read(buffer.data(), buffer.size());
            if (n == 0) return;
            target.Write(buffer.data(), n);
        }
    } catch (...) {
        target.Close();
        ::unlink(to.c_str());
        throw;
    }
}

void SyncParentDirectory(const std::string& path) {
    const int fd = ::open(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

uint64_t FreeSpace(const std::string& folder) {
    struct statvfs vfs{};
    if (statvfs(folder.c_str(), &vfs) != 0 || vfs.f_frsize == 0) return std::numeric_limits<uint64_t>::max();
    // Blocks kept for the administrator are free to root alone.
    const uint64_t blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return blocks * vfs.f_frsize;
}

size_t FileSection::Read(void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count && position_ < length_) {
        const uint64_t left = length_ - position_;
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count - done, left));
        const ssize_t n = ::pread(file_.Descriptor(), bytes + done, wanted, static_cast<off_t>(position_));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(kReadError, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
        position_ += static_cast<uint64_t>(n);
    }
    return done;
}

void FileSection::Write(const void*, size_t) { throw FileError(kWriteError, EBADF); }

}  // namespace tarnlok
