// Preloaded (LD_PRELOAD) into tarnlok-cli to play a file system that
// answers otherwise than the one the test runs on, or a disk that fails.
// TARNLOK_FS_FAULTS names the faults, separated by commas:
//   no-tmpfile     an open with O_TMPFILE fails with EOPNOTSUPP (no unnamed files)
//   no-noreplace   renameat2 with RENAME_NOREPLACE fails with EINVAL
//   no-exchange    renameat2 with RENAME_EXCHANGE fails with EINVAL
//   no-link        every hard link fails with EPERM (FAT, exFAT)
//   no-empty-path  linkat with AT_EMPTY_PATH fails with ENOENT (no privilege)
//   fsync-eio      fsync fails with EIO
//   fchmod-eio     fchmod fails with EIO (a disk that fails a change of permissions)
// Without it nothing is changed.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

bool Fault(const char* name) {
    const char* faults = getenv("TARNLOK_FS_FAULTS");
    if (faults == nullptr) return false;
    const size_t length = strlen(name);
    for (const char* at = strstr(faults, name); at != nullptr; at = strstr(at + 1, name)) {
        const bool starts = at == faults || at[-1] == ',';
        const bool ends = at[length] == '\0' || at[length] == ',';
        if (starts && ends) return true;
    }
    return false;
}

int Refuse(int error) {
    errno = error;
    return -1;
}

bool WantsUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE && Fault("no-tmpfile"); }

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) return Refuse(EOPNOTSUPP);
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) return Refuse(EOPNOTSUPP);
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) return Refuse(EOPNOTSUPP);
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) return Refuse(EOPNOTSUPP);
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
    return real(folder, path, flags, mode);
}

int renameat2(int from, const char* fromPath, int to, const char* toPath, unsigned flags) {
    if ((flags & RENAME_NOREPLACE) != 0 && Fault("no-noreplace")) return Refuse(EINVAL);
    if ((flags & RENAME_EXCHANGE) != 0 && Fault("no-exchange")) return Refuse(EINVAL);
    static auto real = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(from, fromPath, to, toPath, flags);
}

int link(const char* from, const char* to) {
    if (Fault("no-link")) return Refuse(EPERM);
    static auto real = Next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

int linkat(int from, const char* fromPath, int to, const char* toPath, int flags) {
    if ((flags & AT_EMPTY_PATH) != 0 && Fault("no-empty-path")) return Refuse(ENOENT);
    if (Fault("no-link")) return Refuse(EPERM);
    static auto real = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(from, fromPath, to, toPath, flags);
}

int fsync(int fd) {
    if (Fault("fsync-eio")) return Refuse(EIO);
    static auto real = Next<int (*)(int)>("fsync");
    return real(fd);
}

int fchmod(int fd, mode_t mode) {
    if (Fault("fchmod-eio")) return Refuse(EIO);
    static auto real = Next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

}  // extern "C"
