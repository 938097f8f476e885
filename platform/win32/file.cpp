/*
 * Windows side of the file layer: path helpers that split a name by its root and last separator,
 * the mapping of Win32 error codes onto FileFault kinds and message text, and File over a handle
 * obtained through the helpers of native.h. A File keeps its own position_ and reads and writes at
 * explicit offsets given in OVERLAPPED, so Read, Write, Seek and SeekToEnd only move that number.
 * Opens make the File before the lock is tried, so a failed lock still closes the handle.
 * OtherWriters may add a second guard handle that lives until Close. System random bytes come from
 * BCrypt.
 */
#include "platform/file.h"

#include "platform/win32/native.h"

#include <aclapi.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tarnlok {

using namespace win32;

namespace {

// Message of every FileError thrown here by a failed write, sync or attribute change.
constexpr const char* kWriteError = "Stream write error";

// The most one ReadFile or WriteFile call moves.
constexpr size_t kMostPerCall = size_t{1} << 30;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the root of a path: "C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\", "\"; 0 for a relative path.
size_t RootLength(const std::string& path) {
    // Examples: "\\server\share\x" gives 15, the length through "share\"; "\\?\C:\x" gives 7;
    // "C:x" gives 2, a drive root without a separator; "\x" gives 1; "a\b" gives 0.
    size_t at = 0;
    bool unc = false;
    // rfind at 0 is a starts-with test; both the "\\?\" and "\\.\" prefixes are skipped, and
    // "UNC\" after them marks a server path as a leading "\\" does.
    if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) {
        at = 4;
        if (path.compare(4, 4, "UNC\\") == 0) at = 8, unc = true;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        at = 2, unc = true;
    }
    if (unc) {
        // The server and the share.
        size_t end = at;
        for (int part = 0; part < 2; ++part) {
            while (end < path.size() && !IsSeparator(path[end])) ++end;
            // A server or share name that runs to the end of the path, as in "\\server\share",
            // makes the whole path its root.
            if (end == path.size()) return end;
            ++end;
        }
        return end;
    }
    // After an optional prefix, a character and a colon make a drive root, which takes one
    // separator after it when there is one.
    if (path.size() >= at + 2 && path[at + 1] == ':') {
        at += 2;
        if (at < path.size() && IsSeparator(path[at])) ++at;
        return at;
    }
    if (at < path.size() && IsSeparator(path[at])) ++at;
    return at;
}

// The position of the last separator (or of a drive's colon), npos when
// there is none.
size_t LastSeparator(const std::string& path) {
    // For "C:x" there is no slash, so the colon at 1 counts, and BaseName gives "x".
    const size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos) return slash;
    if (path.size() >= 2 && path[1] == ':') return 1;
    return std::string::npos;
}

FileError Failure(const char* what, const std::string& path, DWORD error) {
    return FileError(FileErrorText(what, path, static_cast<int>(error)), static_cast<int>(error));
}

}  // namespace

FileFault FileError::Fault() const {
    switch (static_cast<DWORD>(error_)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return FileFault::Missing;
    case ERROR_STOPPED_ON_SYMLINK: return FileFault::Link;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileFault::Taken;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileFault::Busy;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
    case ERROR_FILE_TOO_LARGE: return FileFault::Full;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES: return FileFault::NoMemory;
    default: return FileFault::Other;
    }
}

std::string FileError::Cause() const { return error_ != 0 ? SystemErrorText(error_) : std::string(); }

std::string SystemErrorText(int error) { return ErrorText(static_cast<DWORD>(error)); }

std::string FileErrorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\". " + SystemErrorText(error);
}

std::string ParentDirectory(const std::string& path) {
    const size_t separator = LastSeparator(path);
    if (separator == std::string::npos) return ".";
    const size_t root = RootLength(path);
    // A last separator inside the root keeps the whole root: "C:\a" gives "C:\", "C:x" gives "C:",
    // and "\\server\share" gives itself; otherwise everything before the separator is kept, so
    // "C:\a\b" gives "C:\a".
    if (separator < root) return path.substr(0, std::max(root, separator + 1));
    return path.substr(0, separator);
}

std::string BaseName(const std::string& path) {
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // No separator is added after an empty folder, one that ends in a separator, or a bare drive,
    // so "C:" and "x" join as the drive-relative "C:x".
    if (folder.empty() || IsSeparator(folder.back()) || (folder.size() == 2 && folder[1] == ':')) return folder + name;
    return folder + "\\" + name;
}

std::string AbsolutePath(const std::string& path) { return Narrow(FullPath(Wide(path))); }

// The length is counted in the wide characters that Wide produces, not in bytes of the narrow
// name.
size_t NameLength(const std::string& name) { return Wide(name).size(); }

// Checks run in order: forbidden or control characters, then a trailing dot or space, then device
// names; the first problem found is returned, an empty string when there is none.
std::string NameProblem(const std::string& name) {
    const std::wstring wide = Wide(name);
    for (wchar_t c : wide) {
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) {
            return "it holds a character that Windows does not take in names (\\ / : * ? \" < > | or a control "
                   "character)";
        }
    }
    if (!wide.empty() && (wide.back() == L'.' || wide.back() == L' ')) {
        return "it ends in a dot or a space, which Windows programs cannot open";
    }
    if (IsDeviceName(wide)) return "Windows keeps it for a device";
    return {};
}

std::string UserSettingsFolder() {
    const wchar_t* folder = _wgetenv(L"APPDATA");
    // An unset APPDATA gives an empty string.
    return folder != nullptr ? Narrow(std::wstring(folder)) : std::string();
}

std::optional<FileStatus> StatusOf(const std::string& path) { return StatusOfName(nullptr, NtPath(path)); }

File File::Open(const std::string& path, Access access, FileShare share, Links links) {
    DWORD error = 0;
    // OpenExisting reports failure as a null handle with its code in error.
    HANDLE handle = OpenExisting(nullptr, NtPath(path), access, share, links, error);
    if (handle == nullptr) throw Failure("Cannot open file", path, error);
    // The File owns the handle before the lock is tried, so the throw on the next line still
    // closes it through the File's destructor.
    File file(handle, path);
    if (!Lock(handle, share, file.locked_)) throw Failure("Cannot open file", path, GetLastError());
    return file;
}

File File::CreateNew(const std::string& path, FileShare share) {
    DWORD error = 0;
    const std::string name = BaseName(path);
    // The third argument is true only for a name that begins with a dot, such as ".x".
    HANDLE handle = CreateNewFile(nullptr, NtPath(path), !name.empty() && name[0] == '.', share, error);
    if (handle == nullptr) throw Failure("Cannot create file", path, error);
    File file(handle, path);
    if (!Lock(handle, share, file.locked_)) {
        error = GetLastError();
        // The error was read before MarkDeleted, so the message tells why the lock failed rather
        // than what MarkDeleted left.
        MarkDeleted(handle);
        throw Failure("Cannot create file", path, error);
    }
    return file;
}

bool File::TryLock(FileShare share) {
    if (Lock(handle_, share, locked_)) return true;
    const DWORD error = GetLastError();
    // Only a lock held elsewhere gives false; any other failure throws.
    if (error == ERROR_LOCK_VIOLATION) return false;
    throw Failure("Cannot open file", path_, error);
}

// The volume a file lies on does not change while it is open; but a handle
// whose file was renamed through another handle may no longer tell it (wine
// finds it by the file's former path), so it is taken at the open.
File::File(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {
    BY_HANDLE_FILE_INFORMATION info;
    // If the information cannot be read, volume_ keeps its value, and Status ignores it while it
    // is 0.
    if (GetFileInformationByHandle(handle_, &info)) volume_ = info.dwVolumeSerialNumber;
}

FileStatus File::Status() {
    FileStatus status;
    if (!StatusOfHandle(handle_, true, status)) throw FileError(kReadError, static_cast<int>(GetLastError()));
    // The volume taken at the open replaces the one the handle tells now, for the reason given
    // above the constructor.
    if (volume_ != 0) status.id.volume = volume_;
    return status;
}

File::Writers File::OtherWriters() {
    // A guard already held still keeps new writers out, so the answer stands.
    if (guard_ != nullptr) return Writers::None;
    // A second open that lets others read the file and remove it, and
    // nothing else: it fails while another program writes the file (or
    // has it open without sharing its deletion), and keeps every program
    // from beginning to while it is open.
    HANDLE guard = ReOpenFile(handle_, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
    if (guard != INVALID_HANDLE_VALUE) {
        guard_ = guard;
        return Writers::None;
    }
    // Only a sharing conflict says something about other opens; any other failure leaves the
    // answer Unknown.
    if (GetLastError() != ERROR_SHARING_VIOLATION) return Writers::Unknown;
    // The same sharing without asking for DELETE: if this opens, the conflict was an open that
    // does not share deletion (Holder); if it fails too, another open writes the file or does not
    // share reading (Present).
    HANDLE reader = ReOpenFile(handle_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
    if (reader == INVALID_HANDLE_VALUE) return Writers::Present;
    CloseHandle(reader);
    return Writers::Holder;
}

bool File::IsOpen() const { return handle_ != nullptr; }

// Each member is taken with exchange, so the moved-from File holds no handle and its Close does
// nothing.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      guard_(std::exchange(other.guard_, nullptr)),
      locked_(std::exchange(other.locked_, 0)),
      position_(std::exchange(other.position_, 0)),
      volume_(std::exchange(other.volume_, 0)),
      path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handles held before are closed first, so assignment does not leak them.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        guard_ = std::exchange(other.guard_, nullptr);
        locked_ = std::exchange(other.locked_, 0);
        position_ = std::exchange(other.position_, 0);
        volume_ = std::exchange(other.volume_, 0);
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File() { Close(); }

void File::Close() {
    // The guard goes before the main handle; locked_ returns to 0 because the lock ends with the
    // handle.
    if (guard_ != nullptr) CloseHandle(guard_);
    if (handle_ != nullptr) CloseHandle(handle_);  // closing also drops the lock
    guard_ = nullptr;
    handle_ = nullptr;
    locked_ = 0;
}

size_t File::Read(void* buffer, size_t count) {
    // position_ moves by what was read, which falls short of count only at the end of the file.
    const size_t done = ReadAt(position_, buffer, count);
    position_ += done;
    return done;
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A fresh OVERLAPPED per call carries the 64-bit offset in two halves: offset 0x100000010
        // gives Offset 0x10 and OffsetHigh 1.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        // Each call moves at most kMostPerCall (1 GiB), so the count always fits a DWORD.
        const DWORD wanted = static_cast<DWORD>(std::min(count - done, kMostPerCall));
        if (!ReadFile(handle_, bytes + done, wanted, &got, &at)) {
            const DWORD error = GetLastError();
            // The end of the file shows either as ERROR_HANDLE_EOF or as a read of 0 bytes; both
            // end the loop with what was read so far.
            if (error == ERROR_HANDLE_EOF) break;
            throw FileError(kReadError, static_cast<int>(error));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void File::Write(const void* buffer, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    // Each part is written at position_, which advances with it, so a short write is continued
    // where it stopped.
    while (done < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position_);
        at.OffsetHigh = static_cast<DWORD>(position_ >> 32);
        DWORD written = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(count - done, kMostPerCall));
        if (!WriteFile(handle_, bytes + done, wanted, &written, &at)) {
            throw FileError(kWriteError, static_cast<int>(GetLastError()));
        }
        // A write that moves nothing would repeat for ever, so it is reported as a full disk.
        if (written == 0) throw FileError(kWriteError, ERROR_DISK_FULL);
        done += written;
        position_ += written;
    }
}

uint64_t File::Size() {
    LARGE_INTEGER size;
    // The size comes from the handle and has no bearing on position_.
    if (!GetFileSizeEx(handle_, &size)) throw FileError(kReadError, static_cast<int>(GetLastError()));
    return static_cast<uint64_t>(size.QuadPart);
}

// The position is not checked against the size; the next Read or Write simply goes there.
void File::Seek(uint64_t position) { position_ = position; }

// The end as it is at this call; a later growth of the file does not move position_.
void File::SeekToEnd() { position_ = Size(); }

void File::Sync() {
    if (!FlushFileBuffers(handle_)) throw FileError(kWriteError, static_cast<int>(GetLastError()));
}

// Windows starts no flush of a part of a file; FlushFileBuffers waits for
// all of it.
bool File::SyncRange(uint64_t, uint64_t, bool) { return false; }

void File::CopyOwnership(const FileOwnership& original) {
    // The attributes a user gives a file; read-only is left out, since such
    // a file cannot be replaced anyway, and a working file's own hidden
    // mark goes.
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = original.attributes & kKept;
    // Attributes of 0 in FILE_BASIC_INFO would leave the file's attributes unchanged, so
    // FILE_ATTRIBUTE_NORMAL is given instead to clear them, e.g. a working file's hidden mark when
    // the original has none of kKept.
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handle_, FileBasicInfo, &basic, sizeof basic)) {
        throw FileError(kWriteError, static_cast<int>(GetLastError()));
    }
    if (original.security.empty()) return;  // the file system keeps none
    auto* descriptor = const_cast<uint8_t*>(original.security.data());
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // If the access list or control bits cannot be read, the file keeps the attributes just set
    // and its own security.
    if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) ||
        !GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        return;
    }
    // SE_DACL_PROTECTED in the original's control bits chooses between the protected and the
    // unprotected form below.
    if (present) {
        // An access list that the original inherits is inherited again from
        // the same folder; one of its own is copied as it is.
        const SECURITY_INFORMATION what =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
        const DWORD error = SetSecurityInfo(handle_, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
        // ERROR_NOT_SUPPORTED and ERROR_INVALID_FUNCTION are passed over; any other failure
        // throws.
        if (error != ERROR_SUCCESS && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
            throw FileError(kWriteError, static_cast<int>(error));
        }
    }
    // Only a privileged user may give a file away; anyone else keeps it.
    PSID owner = nullptr;
    // The owner is set only when the descriptor names one, and the result is ignored, so a refused
    // change leaves the owner as it is without failing the copy.
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner != nullptr) {
        (void)SetSecurityInfo(handle_, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
    }
}

// Writing through a FileSection always fails with ERROR_ACCESS_DENIED.
void FileSection::Write(const void*, size_t) { throw FileError(kWriteError, ERROR_ACCESS_DENIED); }

bool SystemRandomBytes(void* buffer, size_t count) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // Parts of at most 1 GiB keep each count within a ULONG; a count of 0 makes no call and
        // gives true.
        const ULONG part = static_cast<ULONG>(std::min<size_t>(count, 1u << 30));
        // Any nonzero status gives false, possibly after earlier parts were already filled.
        if (BCryptGenRandom(nullptr, bytes, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
        bytes += part;
        count -= part;
    }
    return true;
}

}  // namespace tarnlok
