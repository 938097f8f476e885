/*
 * Windows Folder: a directory handle through which names are opened, created, renamed and removed
 * relative to that handle instead of by joining paths. path_ serves the messages built by PathOf
 * and the calls that go by path, StatusOf in StillAtItsPath and FreeSpace. Renames and removals
 * first open the name itself with DELETE access, then hand that handle to Rename or MarkDeleted;
 * every error becomes a FileError through Fail. Publish and Move report a taken name as false
 * while Replace overwrites it; Exchange and CreateUnnamed always decline here.
 */
#include "platform/folder.h"

#include "platform/win32/native.h"

#include <utility>
#include <vector>

namespace tarnlok {

using namespace win32;

namespace {

// Never returns, which lets Publish and Move end on it without a return statement.
[[noreturn]] void Fail(const char* what, const std::string& path, DWORD error) {
    throw FileError(FileErrorText(what, path, static_cast<int>(error)), static_cast<int>(error));
}

// Closes its handle at the end of the scope, including when Fail throws after the open.
struct Handle {
    HANDLE handle = nullptr;
    ~Handle() {
        if (handle != nullptr) CloseHandle(handle);
    }
};

// Opens a name of the folder for renaming or removing it: the name itself,
// not what a link leads to.
HANDLE OpenForNameChange(HANDLE folder, const std::string& name, DWORD& error) {
    OpenRequest request{DELETE};
    // FILE_NON_DIRECTORY_FILE makes the open fail when the name is a folder, so Move, Replace and
    // Remove work on files only.
    request.options = FILE_OPEN_REPARSE_POINT | FILE_NON_DIRECTORY_FILE;
    return OpenNative(folder, Wide(name), request, error);
}

}  // namespace

Folder Folder::Open(const std::string& path) {
    // Enough access to list, traverse and read attributes; FILE_DIRECTORY_FILE makes a path that
    // names a file fail.
    OpenRequest request{FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES};
    request.options = FILE_DIRECTORY_FILE;
    DWORD error = 0;
    HANDLE handle = OpenNative(nullptr, NtPath(path), request, error);
    if (handle == nullptr) Fail("Cannot open folder", path, error);
    return Folder(handle, path);
}

Folder::Folder(Folder&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

Folder::~Folder() {
    if (handle_ != nullptr) CloseHandle(handle_);
}

std::string Folder::PathOf(const std::string& name) const { return JoinPath(path_, name); }

File Folder::Open(const std::string& name, File::Access access, FileShare share, File::Links links) const {
    DWORD error = 0;
    HANDLE handle = OpenExisting(handle_, Wide(name), access, share, links, error);
    if (handle == nullptr) Fail("Cannot open file", PathOf(name), error);
    // The File owns the handle from here, so the Fails below close it; a lock held elsewhere is
    // reported as ERROR_LOCK_VIOLATION, while TryLock throws any other lock failure itself.
    File file(handle, PathOf(name));
    if (!file.TryLock(share)) Fail("Cannot open file", PathOf(name), ERROR_LOCK_VIOLATION);
    return file;
}

File Folder::CreateNew(const std::string& name, FileShare share) const {
    DWORD error = 0;
    // As in File::CreateNew, a leading dot sets the third argument, and a failed lock passes the
    // new file to MarkDeleted after its error is read.
    HANDLE handle = CreateNewFile(handle_, Wide(name), !name.empty() && name[0] == '.', share, error);
    if (handle == nullptr) Fail("Cannot create file", PathOf(name), error);
    File file(handle, PathOf(name));
    if (!Lock(handle, share, file.locked_)) {
        error = GetLastError();
        MarkDeleted(handle);
        Fail("Cannot create file", PathOf(name), error);
    }
    return file;
}

// Always nullopt here.
std::optional<File> Folder::CreateUnnamed() const { return std::nullopt; }

std::optional<FileStatus> Folder::Status(const std::string& name) const { return StatusOfName(handle_, Wide(name)); }

FileStatus Folder::Self() const {
    FileStatus status;
    if (!StatusOfHandle(handle_, false, status)) Fail("Cannot open folder", path_, GetLastError());
    return status;
}

bool Folder::StillAtItsPath() const {
    // False when nothing is at path_ any more or what is there is another object than the open
    // handle, e.g. after the folder was renamed and another put in its place.
    const auto there = StatusOf(path_);
    return there && there->id == Self().id;
}

bool Folder::Publish(File& file, const std::string& name) const {
    // Gives the open file this name in the folder without replacing: a taken name gives false,
    // other failures throw.
    const DWORD error = Rename(file.handle_, handle_, Wide(name), false);
    if (error == 0) return true;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    Fail("Cannot create file", PathOf(name), error);
}

bool Folder::Move(const std::string& from, const std::string& to) const {
    DWORD error = 0;
    Handle file{OpenForNameChange(handle_, from, error)};
    if (file.handle == nullptr) Fail("Cannot rename file", PathOf(from), error);
    error = Rename(file.handle, handle_, Wide(to), false);
    if (error == 0) return true;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    Fail("Cannot rename file", PathOf(from), error);
}

// Always false here.
bool Folder::Exchange(const std::string&, const std::string&) const { return false; }

void Folder::Replace(const std::string& from, const std::string& to) const {
    DWORD error = 0;
    Handle file{OpenForNameChange(handle_, from, error)};
    if (file.handle == nullptr) Fail("Cannot rename file", PathOf(from), error);
    // true lets the rename replace an existing target.
    error = Rename(file.handle, handle_, Wide(to), true);
    if (error != 0) Fail("Cannot rename file", PathOf(from), error);
}

void Folder::Remove(const std::string& name) const {
    DWORD error = 0;
    Handle file{OpenForNameChange(handle_, name, error)};
    if (file.handle == nullptr) Fail("Cannot remove file", PathOf(name), error);
    // MarkDeleted returns an error code, 0 on success.
    error = MarkDeleted(file.handle);
    if (error != 0) Fail("Cannot remove file", PathOf(name), error);
}

void Folder::Sync() const {
    // A flush needs an open that may write to the folder.
    OpenRequest request{FILE_ADD_FILE};
    request.options = FILE_DIRECTORY_FILE;
    DWORD error = 0;
    // An empty name relative to the handle opens the folder itself; a failed open or flush is
    // passed over.
    Handle self{OpenNative(handle_, std::wstring(), request, error)};
    if (self.handle != nullptr) (void)FlushFileBuffers(self.handle);
}

std::optional<uint64_t> Folder::FreeSpace() const {
    std::wstring root = LongPath(path_);
    // The path is given a trailing backslash for GetDiskFreeSpaceExW.
    if (!root.empty() && root.back() != L'\\') root += L'\\';
    // A failed query or a total of 0 bytes gives nullopt.
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    // The bytes free to this user, within a quota.
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, nullptr) || total.QuadPart == 0) return std::nullopt;
    return available.QuadPart;
}

std::vector<std::string> Folder::Names() const {
    std::vector<std::string> names;
    // 64 KiB held as uint64_t, so the records start 8-byte aligned.
    std::vector<uint64_t> buffer(64 * 1024 / sizeof(uint64_t));  // aligned for the records
    // The first call restarts the listing and later ones continue it; the loop ends at the first
    // call that fails, which is also how the end of the listing shows.
    for (auto kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
        if (!GetFileInformationByHandleEx(handle_, kind, buffer.data(), static_cast<DWORD>(buffer.size() * 8))) break;
        const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
        for (;;) {
            // FileNameLength counts bytes and the name has no terminator, so it is divided by
            // sizeof(WCHAR).
            std::string name = Narrow(record->FileName, record->FileNameLength / sizeof(WCHAR));
            if (name != "." && name != "..") names.push_back(std::move(name));
            // A NextEntryOffset of 0 marks the last record of this batch.
            if (record->NextEntryOffset == 0) break;
            record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(record) +
                                                                    record->NextEntryOffset);
        }
    }
    return names;
}

// An exact match wins; otherwise the first held name equal when case is ignored in an ordinal
// comparison, e.g. "readme.TXT" gives "ReadMe.txt"; with neither, the name comes back unchanged.
// Each pass lists the folder anew.
std::string Folder::NameAsStored(const std::string& name) const {
    const std::wstring wanted = Wide(name);
    for (const std::string& held : Names()) {
        if (held == name) return name;
    }
    for (const std::string& held : Names()) {
        const std::wstring wide = Wide(held);
        if (CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), wanted.c_str(),
                                 static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
            return held;
        }
    }
    return name;
}

}  // namespace tarnlok
