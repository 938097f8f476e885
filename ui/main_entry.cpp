// The program's entry: the application, the main window, the hidden result
// window, and the event loop until the main window is closed.
#include "engine/settings.h"
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "ui/ciresult.h"
#include "ui/main.h"

#include <QApplication>

#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarnlok");
    tarnlok::Application().SetTitle("Tarnlok");
    try {
        auto mainForm = std::make_unique<tarnlok::TMainForm>();
        mainForm->Create();
        auto resultForm = std::make_unique<tarnlok::TResultForm>();
        resultForm->Create();
        mainForm->SetResultForm(resultForm.get());
        mainForm->SetEngineSettings(tarnlok::LoadEngineSettings());
        if (mainForm->VisibleAtStart()) mainForm->show();
        int status = app.exec();
        resultForm.reset();
        mainForm.reset();
        return status;
    } catch (const std::exception& e) {
        tarnlok::Dialogs().ShowPlainMessage(nullptr, "Tarnlok", tarnlok::ExceptionReportText(e.what()),
                                            tarnlok::PlainIcon::Error);
        return 1;
    }
}
