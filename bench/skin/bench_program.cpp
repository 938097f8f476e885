/*
 * Starts the program once for a benchmark binary on the offscreen platform, with its data and
 * settings folders pointed at a fresh temporary folder. The folder and the program's windows are
 * held in file-level pointers until RunBenchmarks has run the benchmarks and released them,
 * windows first. Later calls to StartProgramForBenchmarks return the windows already made.
 */
#include "bench/skin/bench_program.h"

#include "platform/qt/application.h"
#include "skin/sSkinManager.h"
#include "skin/frame/sSkinProvider.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace tarnlok::bench {

namespace {

std::unique_ptr<QTemporaryDir> folders;
std::unique_ptr<ProgramWindows> windows;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

}  // namespace

ProgramWindows& StartProgramForBenchmarks(int& argc, char** argv) {
    // Later calls return here, so the environment, the application object and start-up are each
    // set only once.
    if (windows) return *windows;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A skin folder or a settings file of the user's must not change what is timed.
    folders = std::make_unique<QTemporaryDir>();
    if (!folders->isValid()) Fail("cannot make a temporary folder");
    const QByteArray path = folders->path().toLocal8Bit();
    setenv("XDG_DATA_HOME", path.constData(), 1);
    setenv("XDG_CONFIG_HOME", path.constData(), 1);
    // Kept to the end of the process: Qt's input devices outlive main.
    new TQtApplication(argc, argv);
    try {
        windows = std::make_unique<ProgramWindows>(StartProgram());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.what());
        std::exit(1);
    }
    // The main window's skinner must be skinned and GlobalSkinData's SkinFile must be empty.
    if (!ProviderOf(*windows->mainForm).Skinned() || GlobalSkinData().SkinFile)
        Fail("the main window is not drawn by the built-in skin");
    return *windows;
}

TsSkinProvider& ProviderOf(TForm& form) {
    for (TComponent* c : form.Components())
        if (auto* provider = dynamic_cast<TsSkinProvider*>(c)) return *provider;
    // Reached only when no component of the form is a TsSkinProvider; Fail never returns.
    Fail("a window without a frame skinner");
}

int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool usable = !benchmark::ReportUnrecognizedArguments(argc, argv);
    if (usable) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows go before the temporary folder they were started with.
    windows.reset();
    folders.reset();
    return usable ? 0 : 1;
}

}  // namespace tarnlok::bench
