// The working file that receives a file's new contents beside it, the
// marked names of the files a run keeps beside a user's file, and the steps
// that put the new contents in the file's place.
//
// Where the folder's file system allows it, the working file has no name at
// all while it is written: nothing of it can be seen, and it vanishes with
// the process however that ends. It gets its name only when it is complete
// and flushed to disk, without replacing anything. Other file systems get a
// working file under a marked, hidden name (see WorkingName), readable by its
// owner alone where the file system allows, locked while the run lives, and
// removed on every way out of the run short of a hard kill or a power cut;
// what such a kill leaves, a later run in the folder clears (see
// engine/leftovers.h).
#pragma once

#include "platform/file.h"
#include "platform/folder.h"

#include <optional>
#include <string>

namespace tarnlok {

// The marked names. A working file is named after the name its contents
// will get, a file moved aside after its own name:
//   ".<name>.tarnlok-new"   new contents, complete or not
//   ".<name>.tarnlok-old"   a user's file moved aside for an instant, to
//                           prove that its name still led to the file read
// A name too long for that keeps the start of the name and ends in
// "-<8 hex digits>" of the whole name's hash instead.
std::string WorkingName(const std::string& finalName);
std::string AsideName(const std::string& name);

struct MarkedName {
    enum class Kind { Working, Aside } kind;
    std::optional<std::string> name;  // the name it stands for; empty when shortened
};
// What a marked name stands for; empty for any other name.
std::optional<MarkedName> ParseMarkedName(const std::string& name);

// Thrown when a live run has a working file for the same final name.
class EWorkingNameBusy {};

class WorkingFile : public Stream {
public:
    // A working file in `folder` for contents that will be put under
    // `finalName`. `userPath` and `failure` make the messages of failed
    // writes ("Cannot encrypt file "<userPath>". <system text>"); they never
    // name the working file.
    WorkingFile(const Folder& folder, const std::string& finalName, const std::string& userPath, const char* failure,
                bool allowUnnamed);
    // Removes the working file unless it took its place.
    ~WorkingFile() override;
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    // A long run of writes goes on to the disk as it is written, a few MiB
    // behind, so that Finish does not wait long for it.
    size_t Read(void* buffer, size_t count) override;
    void Write(const void* buffer, size_t count) override;
    uint64_t Size() override;
    void Seek(uint64_t position) override;
    void SeekToEnd();

    // Gives it the owner and permissions of the original, as far as the
    // file system keeps them, and flushes it to the disk, so that it is
    // complete before any name shows it.
    void Finish(const FileOwnership& original);

    // Puts it under the final name, which must be free; false when it is
    // taken (nothing is replaced). Throws FileError when it cannot.
    bool Place();
    // Swaps it with the file under the final name in one step, where the
    // file system can; the working name then shows the old file (OldStatus),
    // which RemoveOld removes or ExchangeBack puts back. False, with nothing
    // done, where it cannot.
    bool ExchangeWithFinal();
    std::optional<FileStatus> OldStatus() const;
    void ExchangeBack();
    void RemoveOld();
    // Renames it over the file under the final name in one step.
    void ReplaceFinal();
    // Takes back what Place put under the final name, when it is still
    // this file.
    void Unplace();

    FileId Id();
    // The working name, once it has one; empty while unnamed.
    const std::string& Name() const { return name_; }

private:
    [[noreturn]] void Fail(const FileError& error) const;
    void WriteBehind();
    void GiveName();

    const Folder& folder_;
    std::string finalName_;
    std::string userPath_;
    const char* failure_;
    std::string name_;  // before file_: making the file sets it
    File file_;
    bool placed_ = false;
    bool exchanged_ = false;  // the working name shows the old file
    // Write-behind: the position, the end of the bytes sent to the disk, and
    // the end of those known to be on it.
    uint64_t position_ = 0;
    uint64_t sent_ = 0;
    uint64_t onDisk_ = 0;
    bool writeBehind_ = true;
};

}  // namespace tarnlok
