/*
 * Turns the program's UTF-8 paths into the absolute, long and NT forms Windows takes, and works on
 * files through NT handles. OpenNative fills an OBJECT_ATTRIBUTES from an OpenRequest and calls
 * NtCreateFile; OpenExisting, CreateNewFile and StatusOfName only choose the request they pass to
 * it. The one piece of shared state is the owner-only security descriptor, which is built on first
 * use and given to every file CreateNewFile makes. Status, locks, renames and deletion work on a
 * handle that is already open. Rename and MarkDeleted first try the extended information class
 * with POSIX semantics, and use the older class only when NotOffered says the system lacks the
 * extended one.
 */
#include "platform/win32/native.h"

#include <aclapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnlok::win32 {

namespace {

// Information classes and flags beyond those of the compiler's headers.
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileDispositionInformation = static_cast<FILE_INFORMATION_CLASS>(13);
constexpr auto kFileDispositionInformationEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr auto kFileRenameInformationEx = static_cast<FILE_INFORMATION_CLASS>(65);
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

constexpr NTSTATUS kStatusNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kStatusInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000D);
constexpr NTSTATUS kStatusNotSupported = static_cast<NTSTATUS>(0xC00000BB);

// The answers of a system that does not know an information class (older
// Windows, wine): the older class is used instead.
bool NotOffered(NTSTATUS status) {
    // Only these four statuses lead to a retry with the older class. Any other failure, such as
    // access denied or a name already taken, is the final answer.
    return status == kStatusNotImplemented || status == kStatusInvalidInfoClass || status == kStatusInvalidParameter ||
           status == kStatusNotSupported;
}

// FILE_RENAME_INFORMATION and its extended form, which share a layout.
struct RenameInformation {
    // The older class reads a BOOLEAN at the start of the structure, and the extended class reads
    // a ULONG of flags at the same place.
    union {
        BOOLEAN replaceIfExists;
        ULONG flags;
    };
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
};

NTSTATUS SetRename(HANDLE file, HANDLE root, const std::wstring& name, FILE_INFORMATION_CLASS kind, ULONG flags,
                   bool replace) {
    // The header up to fileName, plus the name and one spare WCHAR. For "a.txt" that is offsetof
    // plus 12 bytes. The vector is zero-filled, so the spare unit stays 0.
    const size_t size = offsetof(RenameInformation, fileName) + (name.size() + 1) * sizeof(WCHAR);
    std::vector<std::byte> buffer(size);
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->flags = flags;
    // This is written after the flags. With the older class the flags are 0, so only the first
    // byte is set by this line and the rest stay zero.
    if (kind == kFileRenameInformation) info->replaceIfExists = replace ? TRUE : FALSE;
    info->rootDirectory = root;
    // The length is in bytes and leaves out the terminator.
    info->fileNameLength = static_cast<ULONG>(name.size() * sizeof(WCHAR));
    std::memcpy(info->fileName, name.data(), name.size() * sizeof(WCHAR));
    IO_STATUS_BLOCK io{};
    // The IO_STATUS_BLOCK is thrown away; the NTSTATUS alone is the result.
    return NtSetInformationFile(file, &io, info, static_cast<ULONG>(size), kind);
}

FileTime TimeOf(int64_t ticks) {
    // 100 ns since 1601 to the seconds and nanoseconds of the Unix epoch.
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kEpochSeconds = 11644473600;
    // Example: 116444736000000000 ticks gives 11644473600 seconds and rest 0, which is FileTime{0,
    // 0}.
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    // Division truncates toward zero. For ticks -1, seconds starts at 0 and rest at -1, and this
    // line makes them -1 and 9999999, so nanoseconds stay in 0..999999900.
    if (rest < 0) rest += kTicksPerSecond, --seconds;
    return FileTime{seconds - kEpochSeconds, rest * 100};
}

int64_t Ticks(const FILETIME& time) {
    // The two 32-bit halves are joined into one signed 100 ns count.
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Frees memory the system allocated with LocalAlloc when the holder leaves scope. StatusOfHandle
// uses it for the descriptor GetSecurityInfo returns.
struct LocalMemory {
    void* memory = nullptr;
    ~LocalMemory() {
        if (memory != nullptr) LocalFree(memory);
    }
};

// A security descriptor whose access list lets the user alone in, not
// inherited from the folder: what a new working file gets until it is
// given the original's.
PSECURITY_DESCRIPTOR OwnerOnlyDescriptor() {
    // Built once, on first call, and shared by every later call. On any failure it stays empty,
    // and the function then returns null, so NtCreateFile gets no descriptor.
    static const std::vector<std::byte> descriptor = [] {
        std::vector<std::byte> result;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return result;
        DWORD size = 0;
        // This call only learns the size; it is expected to fail with a buffer that is too small.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<std::byte> user(size);
        const bool known = size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
        CloseHandle(token);
        if (!known) return result;
        PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        // The room for the ACL header, one allowed ACE and the user's SID.
        const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
        std::vector<std::byte> acl(aclSize);
        auto* list = reinterpret_cast<PACL>(acl.data());
        SECURITY_DESCRIPTOR absolute;
        if (!InitializeAcl(list, aclSize, ACL_REVISION) ||
            !AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, sid) ||
            !InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&absolute, TRUE, list, FALSE) ||
            !SetSecurityDescriptorControl(&absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            return result;
        }
        DWORD length = 0;
        // The absolute descriptor points into the local `acl` vector, which dies with the lambda.
        // The self-relative copy holds everything in one buffer that the static keeps. The first
        // call only gives the length.
        MakeSelfRelativeSD(&absolute, nullptr, &length);
        result.resize(length);
        if (!MakeSelfRelativeSD(&absolute, result.data(), &length)) result.clear();
        return result;
    }();
    // The API takes a non-const pointer; the bytes are not written through it.
    return descriptor.empty() ? nullptr : const_cast<std::byte*>(descriptor.data());
}

}  // namespace

bool IsDeviceName(const std::wstring& name) {
    // Only ASCII letters are upper-cased, which is enough for the device names compared below.
    const auto upper = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; };
    // Takes the part before the first dot, or the whole name when there is none. "nul.txt" and
    // "Con  .log" both come down to a device name.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), upper);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (base == device) return true;
    }
    // COM or LPT followed by exactly one more character. "COM1" matches, while "COM10" has five
    // characters and does not.
    if (base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0)) {
        const wchar_t digit = base[3];
        return (digit >= L'0' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

std::wstring FullPath(const std::wstring& path) {
    const auto full = [](const std::wstring& given) {
        // With no buffer the call returns the size needed, counting the terminator. The second
        // call returns the length without it, so a length at or above `needed` means the path
        // outgrew the buffer, and the given path is used instead.
        const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
        if (needed == 0) return given;
        std::wstring result(needed, L'\0');
        const DWORD length = GetFullPathNameW(given.c_str(), needed, result.data(), nullptr);
        if (length == 0 || length >= needed) return given;
        result.resize(length);
        return result;
    };
    size_t start = path.find_last_of(L"\\/");
    // Starts after the last separator. Failing that, it starts after a drive such as "C:" in
    // "C:nul", and otherwise at 0.
    start = start != std::wstring::npos ? start + 1 : (path.size() >= 2 && path[1] == L':' ? 2 : 0);
    const std::wstring name = path.substr(start);
    // "." and ".." must still be resolved, so they never count as misread.
    const bool misread = !name.empty() && name != L"." && name != L".." &&
                         (name.back() == L'.' || name.back() == L' ' || IsDeviceName(name));
    if (!misread) return full(path);
    // Only the folder is resolved, and the name is joined on unchanged. "dir\nul" becomes the full
    // form of "dir\" plus "nul", and a bare "nul" uses the current folder.
    std::wstring folder = full(start > 0 ? path.substr(0, start) : L".");
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder + name;
}

std::wstring LongPath(const std::string& path) {
    const std::wstring wide = Wide(path);
    // A path already in long or device form skips FullPath, which could rewrite it.
    if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
    const std::wstring full = FullPath(wide);
    if (full.rfind(L"\\\\.\\", 0) == 0) return full;
    // "\\server\share\x" becomes "\\?\UNC\server\share\x".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 2 && full[1] == L':') return L"\\\\?\\" + full;
    // Any other result, such as one GetFullPathNameW could not resolve, goes back as FullPath gave
    // it.
    return full;
}

std::wstring NtPath(const std::string& path) {
    const std::wstring longPath = LongPath(path);
    if (longPath.rfind(L"\\\\?\\", 0) == 0 || longPath.rfind(L"\\\\.\\", 0) == 0) {
        return L"\\??\\" + longPath.substr(4);
    }
    return L"\\??\\" + longPath;
}

ULONG ShareMode(FileShare share) {
    switch (share) {
    case FileShare::None: return FILE_SHARE_DELETE;
    case FileShare::Read: return FILE_SHARE_READ | FILE_SHARE_DELETE;
    case FileShare::ReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    }
    // A value outside the enumeration is treated as FileShare::None.
    return FILE_SHARE_DELETE;
}

HANDLE OpenNative(HANDLE root, const std::wstring& name, const OpenRequest& request, DWORD& error) {
    // UNICODE_STRING keeps its byte length in a USHORT, so a longer name is refused here instead
    // of being cut short.
    if (name.size() * sizeof(WCHAR) > 0xFFF0) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    // The byte count excludes the terminator; NtCreateFile reads exactly Length bytes.
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root,
                               request.ownerOnly ? OwnerOnlyDescriptor() : nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status =
        NtCreateFile(&handle, request.access | SYNCHRONIZE, &attributes, &io, nullptr, request.attributes,
                     request.share, request.disposition, request.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (!NT_SUCCESS(status)) {
        error = RtlNtStatusToDosError(status);
        return nullptr;
    }
    return handle;
}

HANDLE OpenExisting(HANDLE root, const std::wstring& name, File::Access access, FileShare share, File::Links links,
                    DWORD& error) {
    // Only the access is given; every other field keeps its default from OpenRequest.
    OpenRequest request{access == File::Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE};
    request.share = ShareMode(share);
    if (links == File::Links::Follow) return OpenNative(root, name, request, error);
    // The reparse point itself is opened, so the code below can see whether it is a link.
    request.options = FILE_OPEN_REPARSE_POINT;
    HANDLE handle = OpenNative(root, name, request, error);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // A failed open returns null. If the tag cannot be read, or the target is not a reparse point,
    // the handle opened so far is returned.
    if (handle == nullptr || !GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return handle;
    }
    // The handle is on the reparse point itself, so it is closed before the error or the reopen
    // below.
    CloseHandle(handle);
    if (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) {
        error = ERROR_STOPPED_ON_SYMLINK;
        return nullptr;
    }
    // Another kind of reparse point (a cloud folder's placeholder,
    // deduplicated data): the file it stands for.
    request.options = 0;
    return OpenNative(root, name, request, error);
}

HANDLE CreateNewFile(HANDLE root, const std::wstring& name, bool hidden, FileShare share, DWORD& error) {
    // DELETE lets Rename and MarkDeleted work through this handle. WRITE_DAC and WRITE_OWNER let
    // the owner-only descriptor be replaced later.
    OpenRequest request{GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC | WRITE_OWNER};
    request.share = ShareMode(share);
    // FILE_CREATE fails when the name already exists, so an existing file is never overwritten.
    request.disposition = FILE_CREATE;
    request.options = FILE_NON_DIRECTORY_FILE;
    request.attributes = hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    request.ownerOnly = true;
    return OpenNative(root, name, request, error);
}

bool Lock(HANDLE file, FileShare share, int& locked) {
    // ReadWrite takes no lock, and `locked` is left as it is.
    if (share == FileShare::ReadWrite) return true;
    const int wanted = share == FileShare::None ? 2 : 1;
    if (locked == wanted) return true;
    // One byte at the far end of the offsets, beyond any file's contents.
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFF;
    at.OffsetHigh = 0x7FFFFFFF;
    // The old lock is dropped before the new one is taken. If the new lock then fails, `locked` is
    // 0, not its former value.
    if (locked != 0) {
        UnlockFileEx(file, 0, 1, 0, &at);
        locked = 0;
    }
    // LOCKFILE_FAIL_IMMEDIATELY makes a conflict return false at once instead of waiting.
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (wanted == 2 ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(file, flags, 0, 1, 0, &at)) return false;
    locked = wanted;
    return true;
}

bool StatusOfHandle(HANDLE file, bool security, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic{};
    // The basic information is required. The extended basic info is optional and only feeds
    // `changed`.
    if (!GetFileInformationByHandle(file, &info)) return false;
    const bool haveBasic = GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // The tag is read only for a reparse point; otherwise it stays zero and cannot match a link
    // tag.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag);
    }
    status.id =
        FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    // A junction also carries the directory attribute, so the link test has to come first.
    if (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) {
        status.kind = FileKind::Link;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        status.kind = FileKind::Folder;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        status.kind = FileKind::Other;
    } else {
        status.kind = FileKind::Regular;
    }
    status.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status.modified = TimeOf(Ticks(info.ftLastWriteTime));
    // When the basic info is missing or its ChangeTime is 0, the last write time stands in for
    // `changed`.
    status.changed = haveBasic && basic.ChangeTime.QuadPart != 0 ? TimeOf(basic.ChangeTime.QuadPart) : status.modified;
    status.links = info.nNumberOfLinks;
    status.ownership.attributes = info.dwFileAttributes;
    // Cleared first, so a reused status never keeps an older file's bytes, even when the security
    // query below fails.
    status.ownership.security.clear();
    if (security) {
        LocalMemory descriptor;
        PSID owner = nullptr;
        PACL list = nullptr;
        if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &list, nullptr, &descriptor.memory) == ERROR_SUCCESS &&
            descriptor.memory != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(descriptor.memory);
            // The descriptor's own length gives the byte count to copy, and LocalMemory frees the
            // original afterwards.
            status.ownership.security.assign(bytes, bytes + GetSecurityDescriptorLength(descriptor.memory));
        }
    }
    return true;
}

std::optional<FileStatus> StatusOfName(HANDLE root, const std::wstring& name) {
    OpenRequest request{FILE_READ_ATTRIBUTES};
    // A link is opened as itself, not followed, and only its attributes are read.
    request.options = FILE_OPEN_REPARSE_POINT;
    DWORD error = 0;
    HANDLE handle = OpenNative(root, name, request, error);
    if (handle == nullptr) return std::nullopt;
    FileStatus status;
    const bool known = StatusOfHandle(handle, false, status);
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return status;
}

DWORD Rename(HANDLE file, HANDLE root, const std::wstring& name, bool replace) {
    if (replace) {
        // POSIX semantics let the name be replaced while another program
        // has its file open (an indexer, a virus scanner).
        const NTSTATUS status =
            SetRename(file, root, name, kFileRenameInformationEx, kRenameReplaceIfExists | kRenamePosixSemantics, true);
        // Any answer other than "not offered", failures included, is final. Only a system without
        // the extended class falls through to the older one.
        if (!NotOffered(status)) return NT_SUCCESS(status) ? 0 : RtlNtStatusToDosError(status);
    }
    // With `replace` false, the older class fails when the name is taken.
    const NTSTATUS status = SetRename(file, root, name, kFileRenameInformation, 0, replace);
    return NT_SUCCESS(status) ? 0 : RtlNtStatusToDosError(status);
}

DWORD MarkDeleted(HANDLE file) {
    IO_STATUS_BLOCK io{};
    ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
    // With POSIX semantics the name goes away at once, even while other handles stay open.
    NTSTATUS status = NtSetInformationFile(file, &io, &flags, sizeof flags, kFileDispositionInformationEx);
    if (NotOffered(status)) {
        BOOLEAN remove = TRUE;
        // The older class takes a single BOOLEAN, and the name then stays until the last handle
        // closes.
        status = NtSetInformationFile(file, &io, &remove, sizeof remove, kFileDispositionInformation);
    }
    return NT_SUCCESS(status) ? 0 : RtlNtStatusToDosError(status);
}

}  // namespace tarnlok::win32
