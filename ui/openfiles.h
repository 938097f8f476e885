// Opening files without the file dialog: files named on the command line,
// and files dropped on the main window's start page.
#pragma once

#include <string>
#include <vector>

namespace tarnlok {

class TMainForm;

// Takes the files to the password page as "Go" does with the dialog's
// answer. The action follows from the files: when all of them carry the
// Tarnlok marker it becomes Decrypt, when none does Encrypt; a mix keeps the
// action chosen on page 0, and FilterSelection warns about the files that do
// not suit it. Folders are left out with a warning each. True when the
// password page is shown. Exceptions of FilterSelection are not caught.
bool OpenFiles(TMainForm& form, std::vector<std::string> files);

// Lets files from a file manager be dropped on the window while it shows
// page 0 and no modal window is open; they are opened with OpenFiles.
void AcceptDroppedFiles(TMainForm& form);

}  // namespace tarnlok
