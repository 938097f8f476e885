// Small helpers for tests that work on real files in a temporary folder, and
// for tests that read files of the source tree.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok::test {

// A fresh folder under the temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

// The whole contents of a file; empty when it cannot be read.
std::string ReadAll(const std::string& path);
// Replaces the contents of a file (made when missing) by `contents`.
void WriteAll(const std::string& path, const std::string& contents);

// `count` bytes of a fixed pseudo-random sequence: the same seed gives the
// same bytes.
std::string RandomBytes(size_t count, uint32_t seed = 1);

#ifndef _WIN32
// The permission bits of a file (07777).
mode_t ModeOf(const std::string& path);

// Sets or clears the immutable attribute; false where the file system or the
// user's rights do not allow it.
bool SetImmutable(const std::string& path, bool on);
#endif

// A file of the source tree, by its path from the top of the tree.
std::string SourcePath(const std::string& relative);

}  // namespace tarnlok::test
