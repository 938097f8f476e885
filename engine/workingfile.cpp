#include "engine/workingfile.h"

#include <errno.h>
#include <limits.h>

#include <optional>

namespace tarnlok {

namespace {

// How far the writes run ahead of the disk (see WorkingFile::WriteBehind).
constexpr uint64_t kWriteBehindStep = 8 * 1024 * 1024;

// Room left in a name for the ".N" that FreeWorkingName may insert.
constexpr size_t kNumberRoom = 6;

// `wanted` itself, or with its name cut so that the name and a number fit
// within the file system's limit (the ending after the last full stop kept).
std::string ShortenedName(const std::string& wanted) {
    const std::string name = BaseName(wanted);
    if (name.size() + kNumberRoom <= NAME_MAX) return wanted;
    const std::string folder = wanted.substr(0, wanted.size() - name.size());
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) dot = name.size();
    const std::string ending = name.substr(dot).substr(0, 8);
    return folder + name.substr(0, NAME_MAX - kNumberRoom - ending.size()) + ending;
}

File CreateWorkingFile(const std::string& wantedName, bool allowUnnamed, std::string& name) {
    if (allowUnnamed) {
        std::optional<File> unnamed = File::CreateUnnamed(ParentDirectory(wantedName), wantedName, 0600);
        if (unnamed) return std::move(*unnamed);
    }
    // A name that is taken between the look and the creation: the next one.
    for (int attempt = 0;; ++attempt) {
        name = FreeWorkingName(wantedName);
        try {
            return File::CreateNew(name, FileShare::None, 0600);
        } catch (const FileError& e) {
            if (e.Error() != EEXIST || attempt == 10) throw;
        }
    }
}

}  // namespace

std::string FreeWorkingName(const std::string& wanted) {
    const std::string shortened = ShortenedName(wanted);
    if (!FileExists(shortened)) return shortened;
    const auto slash = shortened.find_last_of('/');
    auto dot = shortened.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = shortened.size();
    const std::string stem = shortened.substr(0, dot);
    const std::string ending = shortened.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = stem + "." + std::to_string(n) + ending;
        if (!FileExists(candidate)) return candidate;
    }
    throw FileError(FileErrorText("Cannot create file", wanted, EEXIST), EEXIST);
}

WorkingFile::WorkingFile(const std::string& userPath, const std::string& wantedName, const char* failure,
                         bool allowUnnamed)
    : userPath_(userPath),
      wantedName_(wantedName),
      failure_(failure),
      file_(CreateWorkingFile(wantedName, allowUnnamed, name_)) {}

WorkingFile::~WorkingFile() {
    file_.Close();
    if (!placed_ && !name_.empty()) DeleteFile(name_);
}

void WorkingFile::Fail(int error) const {
    throw FileError(FileErrorText(failure_, userPath_, error != 0 ? error : EIO), error);
}

size_t WorkingFile::Read(void* buffer, size_t count) {
    const size_t got = file_.Read(buffer, count);
    position_ += got;
    return got;
}

void WorkingFile::Write(const void* buffer, size_t count) {
    try {
        file_.Write(buffer, count);
        position_ += count;
        if (writeBehind_ && position_ >= sent_ + kWriteBehindStep) WriteBehind();
    } catch (const FileError& e) {
        Fail(e.Error());
    }
}

// Sends the bytes written since the last call to the disk, and waits for
// those sent the time before: at most two steps are ever waiting in memory.
void WorkingFile::WriteBehind() {
    if (position_ < sent_) return;
    if (!file_.SyncRange(sent_, position_, false)) {
        writeBehind_ = false;
        return;
    }
    file_.SyncRange(onDisk_, sent_, true);
    onDisk_ = sent_;
    sent_ = position_;
}

uint64_t WorkingFile::Size() { return file_.Size(); }

void WorkingFile::Seek(uint64_t position) {
    file_.Seek(position);
    position_ = position;
    // The write-behind starts afresh from here; Finish flushes everything.
    sent_ = onDisk_ = position;
}

void WorkingFile::SeekToEnd() { Seek(Size()); }

void WorkingFile::Finish(const struct stat& original) {
    try {
        file_.SetOwnerAndMode(original.st_uid, original.st_gid, original.st_mode);
        file_.Sync();
    } catch (const FileError& e) {
        Fail(e.Error());
    }
}

WorkingFile::Placed WorkingFile::PlaceAs(const std::string& path) {
    const bool linked = Unnamed() ? file_.LinkAs(path) : RenameNoReplace(name_, path);
    if (!linked) return errno == EEXIST ? Placed::NameTaken : Placed::Failed;
    placed_ = true;
    SyncParentDirectory(path);
    return Placed::Done;
}

bool WorkingFile::Replace(const std::string& path) {
    if (Unnamed()) {
        // A swap in one step needs a name to rename from.
        for (int attempt = 0;; ++attempt) {
            const std::string name = FreeWorkingName(wantedName_);
            if (file_.LinkAs(name)) {
                name_ = name;
                break;
            }
            if (errno != EEXIST || attempt == 10) return false;
        }
    }
    if (!RenameReplacing(name_, path)) return false;  // the destructor removes the name
    placed_ = true;
    SyncParentDirectory(path);
    return true;
}

}  // namespace tarnlok
