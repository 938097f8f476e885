// A Windows program that keeps a file open as another program would, for
// the tests of tarnlok-cli under wine:
//   hold_open FILE write|nodelete UNTIL
// "write": open for writing, sharing reading, writing and removal;
// "nodelete": open for reading, sharing reading and writing but not the
// file's removal or renaming. Prints "held" once the file is open, and
// keeps it so until the file UNTIL exists.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fputs("usage: hold_open FILE write|nodelete UNTIL\n", stderr);
        return 64;
    }
    const bool write = std::wcscmp(argv[2], L"write") == 0;
    const DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (write ? FILE_SHARE_DELETE : 0);
    HANDLE file = CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_open: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
    CloseHandle(file);
    return 0;
}
