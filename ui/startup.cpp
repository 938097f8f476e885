#include "ui/startup.h"

#include "engine/settings.h"
#include "platform/qt/application.h"
#include "platform/qt/dialogs.h"
#include "skin/sComponents.h"
#include "skin/sSkinManager.h"
#include "ui/LbHash.h"
#include "ui/openfiles.h"
#include "ui/sDialogs.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

namespace tarnlok {

void RegisterProgramComponents() {
    RegisterDialogComponents();
    RegisterSkinComponents();
    RegisterComponentClass<TLbMD5>("TLbMD5");
}

ProgramWindows StartProgram() {
    RegisterProgramComponents();
    Application().SetTitle("Tarnlok");
    // The skin engine reports a skin it refuses, or the pictures it leaves
    // out, in the program's message box. The box comes once the event loop
    // runs, so that a skin loaded at start-up is told about over the main
    // window rather than before it.
    GlobalSkinData().ShowError = [](const std::string& text) {
        QTimer::singleShot(0, qApp, [text] { ShowMessageBox(text, MessageKind::Error, ButtonSet(mbOK), 0); });
    };
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icon/tarnlok-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    ProgramWindows windows;
    windows.mainForm = std::make_unique<TMainForm>();
    windows.mainForm->Create();
    windows.resultForm = std::make_unique<TResultForm>();
    windows.resultForm->Create();
    windows.mainForm->SetResultForm(windows.resultForm.get());
    windows.mainForm->SetEngineSettings(LoadEngineSettings());
    AcceptDroppedFiles(*windows.mainForm);
    if (windows.mainForm->VisibleAtStart()) windows.mainForm->show();
    return windows;
}

}  // namespace tarnlok
