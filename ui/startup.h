// Start-up: the application title, the main window from its description
// (FormCreate runs), the hidden result window, and the engine settings.
#pragma once

#include "ui/ciresult.h"
#include "ui/main.h"

#include <memory>

namespace tarnlok {

struct ProgramWindows {
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TResultForm> resultForm;
};

// Needs the QApplication. Throws when a description cannot be read or the
// engine settings are unusable.
ProgramWindows StartProgram();

}  // namespace tarnlok
