/*
 * Helpers for tests that use the real file system. TempDir makes a folder of its own under the
 * temporary directory and removes it, with everything in it, when destroyed. The free functions
 * read, write and inspect files. The folder name is made in two ways: on Windows a random name is
 * tried until one is free, and elsewhere mkdtemp picks it. The POSIX-only helpers read permission
 * bits and switch the immutable attribute through ioctl.
 */
#include "tests/support/files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace tarnlok::test {

TempDir::TempDir() {
#ifdef _WIN32
    // A name of its own, made by the first creation that finds it free.
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Up to 100 names are tried. create_directory returns false for a name that already exists, so
    // a taken name just leads to the next attempt. The hundredth attempt aborts the test program.
    for (int attempt = 0; path_.empty(); ++attempt) {
        if (attempt == 100) std::abort();
        const auto path = std::filesystem::temp_directory_path() / ("tarnlok-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path)) path_ = path.string();
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnlok-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why the pattern is a modifiable
    // string. Failing to get a folder aborts.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

#ifndef _WIN32
mode_t ModeOf(const std::string& path) {
    struct stat st{};
    // The result of stat is not checked: for a file that cannot be looked up, st stays zero-filled
    // and the mode reads 0.
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

bool SetImmutable(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first so that only the immutable bit changes. If reading fails, the set
    // step is skipped and false is returned, but the descriptor is still closed.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}
#endif

std::string SourcePath(const std::string& relative) { return std::string(TARNLOK_SOURCE_DIR) + "/" + relative; }

}  // namespace tarnlok::test
