// The console's events stand for the signals of POSIX systems: Ctrl-C for
// SIGINT (status 130), Ctrl-Break for SIGQUIT (131), the closing of the
// console window for SIGHUP (129), the end of the user's session or of the
// system for SIGTERM (143). Each only sets the flag; the run stops at its
// next step as on POSIX systems.
#include "cli/signals.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

namespace tarnlok::cli {

namespace {

constexpr int kHangUp = 1;
constexpr int kInterrupt = 2;
constexpr int kQuit = 3;
constexpr int kTerminate = 15;

std::atomic<int> g_stopSignal{0};
HANDLE g_mainThread = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT: signal = kInterrupt; break;
    case CTRL_BREAK_EVENT: signal = kQuit; break;
    case CTRL_CLOSE_EVENT: signal = kHangUp; break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kTerminate; break;
    default: return FALSE;
    }
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
    // A read of the password that waits for input ends at once.
    if (g_mainThread != nullptr) CancelSynchronousIo(g_mainThread);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // The system ends the process as soon as this returns: the run is given
    // the time the system allows (some seconds) to put the file back as it
    // was, and ends the process itself (EndBySignal).
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void PrepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// A Ctrl-C that is ignored on entry (a process group started without it)
// is never passed on to a handler, so it stays ignored.
void CatchStopSignals() {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() { return g_stopSignal.load(); }

std::string SignalName(int signal) {
    switch (signal) {
    case kInterrupt: return "Ctrl-C";
    case kQuit: return "Ctrl-Break";
    case kHangUp: return "the closing of the console";
    case kTerminate: return "the end of the session";
    default: return "signal " + std::to_string(signal);
    }
}

void EndBySignal(int signal) { ExitProcess(static_cast<UINT>(128 + signal)); }

}  // namespace tarnlok::cli
