#include "engine/workingfile.h"

#include <algorithm>
#include <cstdio>

namespace tarnlok {

namespace {

// How far the writes run ahead of the disk (see WorkingFile::WriteBehind).
constexpr uint64_t kWriteBehindStep = 8 * 1024 * 1024;

constexpr char kWorkingMark[] = ".tarnlok-new";
constexpr char kAsideMark[] = ".tarnlok-old";
constexpr size_t kMarkSize = sizeof kWorkingMark - 1;
constexpr size_t kHashSize = 9;  // "-" and 8 hex digits

uint32_t NameHash(const std::string& name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

// The longest start of `name` of at most `length` (as NameLength counts)
// that does not cut a UTF-8 sequence (file systems that keep names in
// UTF-16 refuse a cut one).
std::string StartOf(const std::string& name, size_t length) {
    if (NameLength(name) <= length) return name;
    // A name's length is never more than its bytes, nor less than a quarter.
    for (size_t bytes = std::min(name.size(), length * 4);; --bytes) {
        size_t end = bytes;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        std::string start = name.substr(0, end);
        if (NameLength(start) <= length) return start;
        bytes = end;
    }
}

std::string Marked(const std::string& name, const char* mark) {
    std::string marked = "." + name + mark;
    if (NameLength(marked) <= kMaxNameLength) return marked;
    char hash[kHashSize + 1];
    std::snprintf(hash, sizeof hash, "-%08x", NameHash(name));
    return "." + StartOf(name, kMaxNameLength - 1 - kMarkSize - kHashSize) + mark + hash;
}

// A shortened marked name is as long as a name may be, less what a cut
// that keeps a character whole may leave out (3 bytes of UTF-8, 1 unit of
// UTF-16).
bool OfShortenedLength(const std::string& name) {
    const size_t length = NameLength(name);
    return length <= kMaxNameLength && length + 3 >= kMaxNameLength;
}

bool IsHex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

}  // namespace

std::string WorkingName(const std::string& finalName) { return Marked(finalName, kWorkingMark); }

std::string AsideName(const std::string& name) { return Marked(name, kAsideMark); }

std::optional<MarkedName> ParseMarkedName(const std::string& name) {
    if (name.size() < 2 + kMarkSize || name[0] != '.') return std::nullopt;
    for (const auto& [mark, kind] :
         {std::pair{kWorkingMark, MarkedName::Kind::Working}, std::pair{kAsideMark, MarkedName::Kind::Aside}}) {
        if (name.compare(name.size() - kMarkSize, kMarkSize, mark) == 0) {
            return MarkedName{kind, name.substr(1, name.size() - 1 - kMarkSize)};
        }
        const size_t at = name.size() - kMarkSize - kHashSize;
        if (OfShortenedLength(name) && name.compare(at, kMarkSize, mark) == 0 && name[at + kMarkSize] == '-' &&
            IsHex(name.substr(at + kMarkSize + 1))) {
            return MarkedName{kind, std::nullopt};
        }
    }
    return std::nullopt;
}

namespace {

// Whether a live run holds the file under a marked name: its lock, or (on
// Windows) a sharing mode that keeps every other open out.
bool HeldByLiveRun(const Folder& folder, const std::string& name) {
    try {
        File left = folder.Open(name, File::Access::Read, FileShare::ReadWrite, File::Links::NoFollow);
        return !left.TryLock(FileShare::None);
    } catch (const FileError& e) {
        if (e.Fault() == FileFault::Busy) return true;
        throw;
    }
}

// An unnamed file where the folder allows; else a file under the working
// name, locked while this run lives. A leftover of a dead run under that
// name is cleared first; a live run's makes the file busy.
File CreateWorkingFile(const Folder& folder, const std::string& finalName, bool allowUnnamed, std::string& name) {
    if (allowUnnamed) {
        std::optional<File> unnamed = folder.CreateUnnamed();
        if (unnamed) return std::move(*unnamed);
    }
    const std::string wanted = WorkingName(finalName);
    for (int attempt = 0;; ++attempt) {
        try {
            File file = folder.CreateNew(wanted, FileShare::None);
            name = wanted;
            return file;
        } catch (const FileError& e) {
            if (e.Fault() != FileFault::Taken || attempt == 3) throw;
        }
        if (HeldByLiveRun(folder, wanted)) throw EWorkingNameBusy{};
        folder.Remove(wanted);
    }
}

}  // namespace

WorkingFile::WorkingFile(const Folder& folder, const std::string& finalName, const std::string& userPath,
                         const char* failure, bool allowUnnamed)
    : folder_(folder), finalName_(finalName), userPath_(userPath), failure_(failure), file_([&] {
          try {
              return CreateWorkingFile(folder, finalName, allowUnnamed, name_);
          } catch (const FileError& e) {
              Fail(e);
          }
      }()) {}

WorkingFile::~WorkingFile() {
    file_.Close();
    if (!placed_ && !name_.empty()) {
        try {
            folder_.Remove(name_);
        } catch (const FileError&) {
            // Left for a later run's clean-up.
        }
    }
}

void WorkingFile::Fail(const FileError& error) const {
    const std::string cause = error.Error() != 0 ? error.Cause() : std::string(error.what());
    throw FileError(std::string(failure_) + " \"" + userPath_ + "\". " + cause, error.Error());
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
        Fail(e);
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

void WorkingFile::Finish(const FileOwnership& original) {
    try {
        file_.CopyOwnership(original);
        file_.Sync();
    } catch (const FileError& e) {
        Fail(e);
    }
}

FileId WorkingFile::Id() { return file_.Status().id; }

bool WorkingFile::Place() {
    const bool placed = name_.empty() ? folder_.Publish(file_, finalName_) : folder_.Move(name_, finalName_);
    if (!placed) return false;
    placed_ = true;
    name_.clear();  // the file is under the final name alone
    folder_.Sync();
    return true;
}

void WorkingFile::Unplace() {
    if (!placed_) return;
    const auto under = folder_.Status(finalName_);
    if (under && under->id == Id()) {
        folder_.Remove(finalName_);
        folder_.Sync();
    }
    placed_ = false;
}

// A swap in one step needs a name to rename from.
void WorkingFile::GiveName() {
    if (!name_.empty()) return;
    const std::string wanted = WorkingName(finalName_);
    if (!folder_.Publish(file_, wanted)) {
        // Another run's, live or dead: the file is busy, or the leftover
        // is cleared as a new working file would clear it.
        if (HeldByLiveRun(folder_, wanted)) throw EWorkingNameBusy{};
        folder_.Remove(wanted);
        if (!folder_.Publish(file_, wanted)) throw EWorkingNameBusy{};
    }
    name_ = wanted;
}

bool WorkingFile::ExchangeWithFinal() {
    GiveName();
    if (!folder_.Exchange(name_, finalName_)) return false;
    exchanged_ = true;
    placed_ = true;
    return true;
}

std::optional<FileStatus> WorkingFile::OldStatus() const { return folder_.Status(name_); }

void WorkingFile::ExchangeBack() {
    if (!exchanged_) return;
    folder_.Exchange(name_, finalName_);
    exchanged_ = false;
    placed_ = false;
}

void WorkingFile::RemoveOld() {
    if (!exchanged_) return;
    exchanged_ = false;
    name_.clear();
    try {
        folder_.Remove(WorkingName(finalName_));
    } catch (const FileError&) {
        // The old contents stay under the marked name, for a later run's clean-up.
    }
    folder_.Sync();
}

void WorkingFile::ReplaceFinal() {
    GiveName();
    folder_.Replace(name_, finalName_);
    placed_ = true;
    folder_.Sync();
}

}  // namespace tarnlok
