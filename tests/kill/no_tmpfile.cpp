// Preloaded into tarnlok-cli by the kill test to play a file system that
// cannot make unnamed files: every open with O_TMPFILE fails with
// EOPNOTSUPP, so the engine takes its named working files.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

namespace {

bool WantsUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || WantsUnnamed(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static auto real = Next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (WantsUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

}  // extern "C"
