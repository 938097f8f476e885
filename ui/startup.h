// Start-up: the component classes, the application title, the main window
// from its description (FormCreate runs), the hidden result window, and the
// engine settings.
#pragma once

#include "ui/ciresult.h"
#include "ui/main.h"

#include <memory>

namespace tarnlok {

struct ProgramWindows {
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TResultForm> resultForm;
};

// Makes every component class of the program known by name: the dialogs,
// the skin's controls and the hash component. StartProgram calls it first;
// a test that reads the program's window descriptions calls it itself.
void RegisterProgramComponents();

// Needs the QApplication. Throws when a description cannot be read or the
// engine settings are unusable.
ProgramWindows StartProgram();

}  // namespace tarnlok
