// Signals that stop tarnlok-cli: SIGINT, SIGTERM and SIGHUP only set a flag.
// The run then ends at its next step with the current file as it was, and
// the program ends as the signal would have ended it. Windows has the
// console's events instead, told by the numbers of the signals that stand
// for them on POSIX systems (see cli/win32/signals.cpp): Ctrl-C (SIGINT),
// Ctrl-Break (SIGQUIT), the console's closing (SIGHUP), the end of the
// user's session or of the system (SIGTERM).
#pragma once

#include <string>

namespace tarnlok::cli {

// Sets the process up before anything else: a file size limit shows as a
// failed write ("Stream write error"), and a closed pipe as a failed write of
// a result line, not as a killed process (POSIX); a missing disk or a drive
// that cannot be read is an error, never a box of the system's that waits
// for someone to click it (Windows).
void PrepareProcess();

// Catches the stop signals. A signal that is ignored on entry (nohup) stays
// ignored.
void CatchStopSignals();

// 0, or the first stop signal that came.
int StopSignal();

// "SIGINT" and the like (Windows: "Ctrl-C" and the like).
std::string SignalName(int signal);

// Ends the process as `signal` does by default, so that the shell sees 128 +
// the signal's number. SIGQUIT ends with that status but without its core
// file, which could hold the password. (Windows: the status 128 + n.)
[[noreturn]] void EndBySignal(int signal);

}  // namespace tarnlok::cli
