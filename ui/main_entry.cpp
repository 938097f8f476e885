// The program's entry: the command line, the application, the main window,
// the hidden result window, and the event loop until the main window is
// closed. SIGTERM, SIGHUP and SIGINT end the program as closing the window
// does, cancelling a run first, so that no working file stays behind; the
// program then ends by that signal, so that its caller sees 128 + n.
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "platform/qt/signals.h"
#include "ui/commandline.h"
#include "ui/openfiles.h"
#include "ui/startup.h"

#include <QApplication>

#include <exception>

#ifdef _WIN32
#include "platform/win32/text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments as Windows holds them (UTF-16, whatever the code page),
// as UTF-8, the file layer's text.
std::vector<std::string> WideArguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i) arguments.push_back(tarnlok::win32::Narrow(std::wstring(wide[i])));
    LocalFree(wide);
    return arguments;
}

}  // namespace
#endif

int main(int argc, char* argv[]) {
#ifdef _WIN32
    std::vector<std::string> arguments = WideArguments();
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    if (!arguments.empty()) {
        argc = static_cast<int>(arguments.size());
        argv = pointers.data();
    }
#endif
    const tarnlok::StartRequest request = tarnlok::ParseCommandLine(argc, argv);
    if (request.exitStatus) return *request.exitStatus;
    // The arguments are read above; Qt gets the program's name only.
    int qtArgc = 1;
    tarnlok::TQtApplication app(qtArgc, argv);
    app.setApplicationName("Tarnlok");
    app.setApplicationVersion(TARNLOK_VERSION);
    QGuiApplication::setDesktopFileName(TARNLOK_APP_ID);
    int status = 0;
    int signal = 0;
    try {
        tarnlok::ProgramWindows windows = tarnlok::StartProgram();
        tarnlok::TerminationSignals watch([&windows] { windows.mainForm->Terminate(); },
                                          [&windows] { return windows.mainForm->Running(); });
        if (!request.files.empty()) {
            try {
                tarnlok::OpenFiles(*windows.mainForm, request.files);
            } catch (const std::exception& e) {
                tarnlok::Application().HandleException(e.what());
            }
        }
        status = app.exec();
        signal = watch.Received();
    } catch (const std::exception& e) {
        tarnlok::Dialogs().ShowPlainMessage(nullptr, "Tarnlok", tarnlok::ExceptionReportText(e.what()),
                                            tarnlok::PlainIcon::Error);
        return 1;
    }
    if (signal != 0) tarnlok::EndBySignal(signal);
    return status;
}
