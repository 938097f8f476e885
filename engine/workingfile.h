// The working file that receives a file's new contents beside it, and the
// steps that put it in the file's place.
//
// Where the folder's file system allows it, the working file has no name at
// all while it is written: nothing of it can be seen, and it vanishes with
// the process however that ends. It gets its name only when it is complete
// and flushed to disk, by a link that fails when the name is taken. Other
// file systems get a named working file (the file's path + ".tmp", or the
// first free name like it), which is removed on every way out of the run
// short of a hard kill or a power cut.
#pragma once

#include "platform/file.h"

#include <sys/stat.h>

#include <string>

namespace tarnlok {

class WorkingFile : public Stream {
public:
    // A working file for the new contents of `userPath`, in its folder.
    // `wantedName` is the name a named working file gets when it is free
    // (path + ".tmp"). `failure` starts the messages of failed writes, which
    // name the user's file ("Cannot encrypt file").
    WorkingFile(const std::string& userPath, const std::string& wantedName, const char* failure,
                bool allowUnnamed);
    // Removes the working file unless it took its place.
    ~WorkingFile() override;
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    // Writes that fail throw FileError "<failure> "<userPath>". <system text>".
    // A long run of writes goes on to the disk as it is written, a few MiB
    // behind, so that Finish does not wait long for it.
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Size() override;
    void Seek(uint64_t position) override;
    void SeekToEnd();

    // Gives it the owner and permission bits of `original` and flushes it to
    // the disk, so that it is complete before any name shows it.
    void Finish(const struct stat& original);

    enum class Placed { Done, NameTaken, Failed };
    // Puts it under `path`, a name that must be free; NameTaken when it is
    // not. The folder is flushed once the name is there.
    Placed PlaceAs(const std::string& path);
    // Puts it in the place of the existing file `path` in one step: the name
    // shows either the old or the new contents at every moment.
    bool Replace(const std::string& path);

    bool Unnamed() const { return name_.empty(); }
    const std::string& Name() const { return name_; }  // empty while unnamed

private:
    [[noreturn]] void Fail(int error) const;

    std::string userPath_;
    std::string wantedName_;
    const char* failure_;
    void WriteBehind();

    std::string name_;  // before file_: making the file sets it
    File file_;
    bool placed_ = false;
    // Write-behind: the position, the end of the bytes sent to the disk, and
    // the end of those known to be on it.
    uint64_t position_ = 0;
    uint64_t sent_ = 0;
    uint64_t onDisk_ = 0;
    bool writeBehind_ = true;
};

// The first name of `wanted`, then `wanted` with ".1", ".2", ... inserted
// before its last extension, under which nothing exists. A name too long for
// the file system is shortened first.
std::string FreeWorkingName(const std::string& wanted);

}  // namespace tarnlok
