#include "platform/folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <utility>

namespace tarnlok {

FileStatus StatusFromSystem(const struct stat& st);  // file.cpp
int OpenAt(int folder, const char* path, int flags);  // file.cpp

namespace {

// The answers of a file system that does not offer an operation at all.
bool NotOffered(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTTY; }

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw FileError(FileErrorText(what, path, error), error);
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail("Cannot open folder", path, errno);
    return Folder(fd, path);
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Folder::PathOf(const std::string& name) const { return path_ == "/" ? "/" + name : path_ + "/" + name; }

File Folder::Open(const std::string& name, File::Access access, FileShare share, File::Links links) const {
    const int flags = (access == File::Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC |
                      (links == File::Links::NoFollow ? O_NOFOLLOW | O_NONBLOCK | O_NOCTTY : 0);
    const int fd = OpenAt(fd_, name.c_str(), flags);
    if (fd < 0) Fail("Cannot open file", PathOf(name), errno);
    File file(fd, PathOf(name));
    if (!file.TryLock(share)) Fail("Cannot open file", PathOf(name), EWOULDBLOCK);
    return file;
}

File Folder::CreateNew(const std::string& name, FileShare share) const {
    int fd;
    do fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail("Cannot create file", PathOf(name), errno);
    File file(fd, PathOf(name));
    // Owner-only whatever the umask; a file system without permissions
    // (FAT: ENOSYS, exFAT) gives what it gives.
    (void)fchmod(fd, 0600);
    try {
        if (!file.TryLock(share)) Fail("Cannot create file", PathOf(name), EWOULDBLOCK);
    } catch (...) {
        file.Close();
        ::unlinkat(fd_, name.c_str(), 0);
        throw;
    }
    return file;
}

std::optional<File> Folder::CreateUnnamed() const {
    int fd;
    do fd = ::openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The kernel or the file system knows no unnamed files.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
        Fail("Cannot create file", PathOf("."), errno);
    }
    (void)fchmod(fd, 0600);
    return File(fd, std::string());
}

std::optional<FileStatus> Folder::Status(const std::string& name) const {
    struct stat st {};
    if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return StatusFromSystem(st);
}

FileStatus Folder::Self() const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) Fail("Cannot open folder", path_, errno);
    return StatusFromSystem(st);
}

bool Folder::StillAtItsPath() const {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) return false;
    return StatusFromSystem(st).id == Self().id;
}

bool Folder::Publish(File& unnamed, const std::string& name) const {
    // Linking a descriptor by itself needs a privilege; its entry under
    // /proc does not.
    if (linkat(unnamed.fd_, "", fd_, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != ENOENT && errno != EPERM) Fail("Cannot create file", PathOf(name), errno);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.fd_);
    if (linkat(AT_FDCWD, self.c_str(), fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    Fail("Cannot create file", PathOf(name), errno);
}

bool Folder::Move(const std::string& from, const std::string& to) const {
    if (renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (!NotOffered(errno)) Fail("Cannot rename file", PathOf(from), errno);
    // No such flag here: a hard link fails when the name is taken.
    if (linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0) {
        if (unlinkat(fd_, from.c_str(), 0) != 0) {
            const int error = errno;
            (void)unlinkat(fd_, to.c_str(), 0);
            Fail("Cannot rename file", PathOf(from), error);
        }
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && !NotOffered(errno) && errno != EMLINK) Fail("Cannot rename file", PathOf(from), errno);
    // No hard links either (FAT, exFAT).
    return Reserve(from, to);
}

// Reserves `to` by an exclusive create and renames `from` over the
// reservation once it is proven to be still ours; false when `to` is
// taken or someone else's file took the reservation's place.
bool Folder::Reserve(const std::string& from, const std::string& to) const {
    int fd;
    do fd = ::openat(fd_, to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        Fail("Cannot rename file", PathOf(from), errno);
    }
    File reservation(fd, PathOf(to));
    // Held while it stands, so that a clean-up never takes it for a leftover.
    (void)reservation.TryLock(FileShare::None);
    const auto under = Status(to);
    if (!under || !(under->id == reservation.Status().id)) return false;
    // Closed first: FUSE file systems would otherwise keep the replaced
    // reservation under a hidden name of their own.
    reservation.Close();
    if (renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
        const int error = errno;
        (void)unlinkat(fd_, to.c_str(), 0);
        Fail("Cannot rename file", PathOf(from), error);
    }
    return true;
}

bool Folder::Exchange(const std::string& a, const std::string& b) const {
    if (renameat2(fd_, a.c_str(), fd_, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (NotOffered(errno)) return false;
    Fail("Cannot rename file", PathOf(a), errno);
}

void Folder::Replace(const std::string& from, const std::string& to) const {
    if (renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) Fail("Cannot rename file", PathOf(from), errno);
}

void Folder::Remove(const std::string& name) const {
    if (unlinkat(fd_, name.c_str(), 0) != 0) Fail("Cannot remove file", PathOf(name), errno);
}

void Folder::Sync() const { (void)fsync(fd_); }

std::optional<uint64_t> Folder::FreeSpace() const {
    struct statvfs vfs {};
    // A file system that gives no size (FUSE mounts of FAT report none)
    // does not tell.
    if (fstatvfs(fd_, &vfs) != 0 || vfs.f_frsize == 0 || vfs.f_blocks == 0) return std::nullopt;
    // Blocks kept for the administrator are free to root alone.
    const uint64_t blocks = geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return blocks * vfs.f_frsize;
}

std::vector<std::string> Folder::Names() const {
    std::vector<std::string> names;
    const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return names;
    }
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

}  // namespace tarnlok
