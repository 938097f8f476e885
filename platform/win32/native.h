// What the Win32 files and folders share: paths in the forms the system
// takes, opens through NtCreateFile (relative to a folder's handle, or by
// path), the status of an open file, renames and removals through a handle.
#pragma once

#include "platform/file.h"
#include "platform/win32/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winternl.h>

#include <optional>
#include <string>

// Error numbers that the compiler's headers do not all define.
#ifndef ERROR_STOPPED_ON_SYMLINK
#define ERROR_STOPPED_ON_SYMLINK 681L
#endif
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace tarnlok::win32 {

// Whether the part of a name before its first dot (spaces at its end left
// out) names a device (CON, NUL, COM1, ...).
bool IsDeviceName(const std::wstring& name);

// The absolute form of a path as Windows reads it, from the current folder,
// except that a last name that the system would read as something else (a
// device, or the name without its final dots and spaces) is kept as given:
// the file of that name is then the one named, and refused for its name.
std::wstring FullPath(const std::wstring& path);

// The long form of a path: absolute, "\\?\C:\..." or "\\?\UNC\server\...",
// which the system takes as it is, whatever its length and its names.
std::wstring LongPath(const std::string& path);
// The same in the form of the NT object names ("\??\C:\...").
std::wstring NtPath(const std::string& path);

// The sharing mode that stands for `share`; deletion is always shared.
ULONG ShareMode(FileShare share);

struct OpenRequest {
    ACCESS_MASK access;
    ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ULONG disposition = FILE_OPEN;
    ULONG options = 0;
    ULONG attributes = FILE_ATTRIBUTE_NORMAL;
    bool ownerOnly = false;  // a new file gets an access list for the user alone
};

// Opens `name` relative to the folder `root`, or the NT path `name` when
// `root` is null, for synchronous reads and writes. Null, with the Win32
// error number in `error`, when it fails.
HANDLE OpenNative(HANDLE root, const std::wstring& name, const OpenRequest& request, DWORD& error);

// Opens an existing file as File::Open does: a link with Links::NoFollow
// fails with ERROR_STOPPED_ON_SYMLINK.
HANDLE OpenExisting(HANDLE root, const std::wstring& name, File::Access access, FileShare share, File::Links links,
                    DWORD& error);
// Creates a new file as File::CreateNew does.
HANDLE CreateNewFile(HANDLE root, const std::wstring& name, bool hidden, FileShare share, DWORD& error);

// Takes (or changes to) the lock that stands for `share`; `locked` holds
// the lock this handle has (0 none, 1 shared, 2 exclusive). False, with
// the error set, when another open holds a lock that conflicts.
bool Lock(HANDLE file, FileShare share, int& locked);

// The status of an open file; with `security`, also its owner and access
// list. False, with the error set, when the system does not give it.
bool StatusOfHandle(HANDLE file, bool security, FileStatus& status);
// The status of what is under `name` (relative to `root`, or an NT path),
// links not followed.
std::optional<FileStatus> StatusOfName(HANDLE root, const std::wstring& name);

// Renames the open `file` to `name` in the folder `root`; replaces a file
// under that name only with `replace`. The Win32 error number, 0 when done
// (ERROR_ALREADY_EXISTS when the name is taken and not to be replaced).
DWORD Rename(HANDLE file, HANDLE root, const std::wstring& name, bool replace);
// Marks the open `file` for deletion (gone once its handles are closed;
// at once where the system offers POSIX semantics). The error, 0 when done.
DWORD MarkDeleted(HANDLE file);

}  // namespace tarnlok::win32
