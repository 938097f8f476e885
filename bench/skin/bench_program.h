// The program's windows for the painting benchmarks: the application on the
// offscreen platform, and the main window and the hidden result window made
// by start-up from their descriptions, drawn by the built-in skin.
#pragma once

#include "ui/startup.h"

namespace tarnlok {

class TForm;
class TsSkinProvider;

namespace bench {

// Prepares the process (offscreen platform; empty settings and skin folders,
// so that the built-in skin is the one drawn), creates the application
// object and starts the program as its entry does. Ends the process with a
// message when the main window is not skinned.
ProgramWindows& StartProgramForBenchmarks(int& argc, char** argv);

// The frame skinner of one of the program's windows.
TsSkinProvider& ProviderOf(TForm& form);

// Runs the benchmarks the command line asks for, then closes the windows.
int RunBenchmarks(int& argc, char** argv);

}  // namespace bench
}  // namespace tarnlok
