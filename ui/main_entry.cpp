// The program's entry: the application, the main window, the hidden result
// window, and the event loop until the main window is closed. SIGTERM,
// SIGHUP and SIGINT end the program as closing the window does, cancelling
// a run first, so that no working file stays behind.
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "platform/qt/signals.h"
#include "ui/startup.h"

#include <QApplication>

#include <exception>

int main(int argc, char* argv[]) {
    tarnlok::TQtApplication app(argc, argv);
    app.setApplicationName("Tarnlok");
    try {
        tarnlok::ProgramWindows windows = tarnlok::StartProgram();
        tarnlok::TerminationSignals watch([&windows] { windows.mainForm->Terminate(); });
        return app.exec();
    } catch (const std::exception& e) {
        tarnlok::Dialogs().ShowPlainMessage(nullptr, "Tarnlok", tarnlok::ExceptionReportText(e.what()),
                                            tarnlok::PlainIcon::Error);
        return 1;
    }
}
