// tarnlok-tour: a scripted walk through the program's windows for
// tools/screenshots.sh. It starts the windows exactly as the program does,
// answers the file dialog with files it makes itself, types a password, and
// grabs each window from the X server into PNG files. Built with the tests
// only; the program itself takes no input but the user's.
//
//   tarnlok-tour [output folder]
//   tarnlok-tour --write-skin-folder FOLDER
//
// The second form writes the built-in skin out as a skin folder (its option
// file and pictures) and ends: put at $XDG_DATA_HOME/tarnlok/skins/ under
// the skin's name, that folder must look exactly like the built-in skin.
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/load/sSkinExport.h"
#include "skin/sSkinManager.h"
#include "tests/ui/ui_support.h"
#include "ui/sDialogs.h"
#include "ui/startup.h"

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using tarnlok::test::WhenModalShows;

QString g_outDir;
int g_failures = 0;

// Waits while the event loop runs, so that windows are mapped and painted.
void Settle(int ms) {
    QTest::qWait(ms);
}

void Grab(QWidget* window, const char* name, QWidget* alsoShown = nullptr) {
    // Right after mapping, the frame geometry is sometimes not known yet and
    // comes back as a single pixel; the window's own geometry always is.
    QRect r = window->geometry().united(window->frameGeometry());
    if (alsoShown) r = r.united(alsoShown->geometry()).united(alsoShown->frameGeometry());
    r.adjust(-12, -12, 12, 12);
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    QString path = g_outDir + "/" + name;
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "tour: could not save %s\n", qPrintable(path));
        ++g_failures;
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

class TourDialogs : public tarnlok::PlatformDialogs {
public:
    std::optional<std::vector<std::string>> OpenFiles(QWidget*, const tarnlok::OpenFileRequest&) override {
        return files;
    }
    std::vector<std::string> files;
};

void MakeFile(const std::string& path, size_t size) {
    std::mt19937 random(7);
    std::vector<char> data(size);
    for (char& c : data) c = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Writes the skin that the main window's description carries into `folder`.
int WriteBuiltInSkinFolder(const std::string& folder) {
    try {
        tarnlok::ProgramWindows windows = tarnlok::StartProgram();
        const tarnlok::TsSkinManager* manager = tarnlok::GlobalSkinData().ActiveManager;
        if (!manager || manager->InternalSkins().empty()) {
            std::fprintf(stderr, "tour: the main window carries no skin\n");
            return 1;
        }
        tarnlok::WriteSkinFolder(manager->InternalSkins().front(), folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tour: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    tarnlok::TQtApplication app(argc, argv);
    app.setApplicationName("Tarnlok");
    if (argc > 1 && std::string(argv[1]) == "--write-skin-folder") {
        if (argc != 3) {
            std::fprintf(stderr, "usage: tarnlok-tour --write-skin-folder FOLDER\n");
            return 64;
        }
        return WriteBuiltInSkinFolder(argv[2]);
    }
    g_outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_outDir);
    QString work = QDir(g_outDir).absolutePath() + "/work";
    QDir(work).removeRecursively();
    QDir().mkpath(work);

    TourDialogs dialogs;
    tarnlok::SetDialogs(&dialogs);
    tarnlok::ProgramWindows windows = tarnlok::StartProgram();
    tarnlok::TMainForm* form = windows.mainForm.get();

    // Page 0.
    Settle(800);
    Grab(form, "1-page0-start.png");

    // A warning of the engine through the message box.
    std::string plain = (work + "/notes.txt").toStdString();
    MakeFile(plain, 1000);
    form->ActionGroupControl()->SetItemIndex(1);
    dialogs.files = {plain};
    WhenModalShows<tarnlok::TsMessageForm>([](tarnlok::TsMessageForm* box) {
        Settle(500);
        Grab(box, "5-message-warning.png");
        box->Buttons().front()->click();
    });
    form->GoButton()->click();
    form->ActionGroupControl()->SetItemIndex(0);

    // Page 1 with a typed password.
    std::vector<std::string> files;
    for (const char* name : {"Holiday photos.zip", "report-2024.pdf", "a file with a much longer name than the "
                                                                        "window is wide.txt"}) {
        files.push_back((work + "/" + name).toStdString());
        MakeFile(files.back(), files.size() == 1 ? 12'000'000 : 200'000);
    }
    dialogs.files = files;
    form->GoButton()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    Settle(500);
    Grab(form, "2-page1-password.png");

    // Encrypting asks for the password a second time.
    form->OkButtonControl()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    Settle(500);
    Grab(form, "2b-page1-confirm.png");

    // Page 2 during the run: grabbed from a timer that fires while the run
    // handles pending events.
    bool grabbed = false;
    QTimer::singleShot(400, [&] {
        grabbed = true;
        Grab(form, "3-page2-progress.png");
    });
    WhenModalShows<tarnlok::TResultForm>([](tarnlok::TResultForm* result) {
        Settle(600);
        Grab(result, "4-result.png");
        result->OkButton()->click();
    });
    form->OkButtonControl()->click();
    if (!grabbed) {
        std::fprintf(stderr, "tour: the run ended before its progress page could be grabbed\n");
        ++g_failures;
    }

    // A run cancelled on its progress page: the result says so.
    std::string big = (work + "/Archive 2024.tar").toStdString();
    MakeFile(big, 48'000'000);
    form->ActionGroupControl()->SetItemIndex(0);
    dialogs.files = {(work + "/notes.txt").toStdString(), big};
    form->GoButton()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    form->OkButtonControl()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    bool cancelled = false;
    QTimer::singleShot(500, [&] {
        cancelled = true;
        form->StopButton()->click();
    });
    WhenModalShows<tarnlok::TResultForm>([](tarnlok::TResultForm* result) {
        Settle(600);
        Grab(result, "7-result-cancelled.png");
        result->OkButton()->click();
    });
    form->OkButtonControl()->click();
    if (!cancelled) {
        std::fprintf(stderr, "tour: the run ended before it could be cancelled\n");
        ++g_failures;
    }

    // A run in which not every file is done: one removed after it was
    // picked, one whose encrypted name is taken (refused, with a warning as
    // the run goes on); the result names them after the done ones.
    std::vector<std::string> mixed;
    for (const char* name : {"budget.ods", "draft letter.odt", "old photo.jpg", "minutes.txt"}) {
        mixed.push_back((work + "/" + name).toStdString());
        MakeFile(mixed.back(), 5000);
    }
    MakeFile(mixed[2] + ".tlk", 100);
    form->ActionGroupControl()->SetItemIndex(0);
    dialogs.files = mixed;
    form->GoButton()->click();
    std::remove(mixed[1].c_str());
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    form->OkButtonControl()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    WhenModalShows<tarnlok::TsMessageForm>([](tarnlok::TsMessageForm* box) { box->Buttons().front()->click(); });
    WhenModalShows<tarnlok::TResultForm>([](tarnlok::TResultForm* result) {
        Settle(600);
        Grab(result, "7b-result-not-done.png");
        result->OkButton()->click();
    });
    form->OkButtonControl()->click();

    // An error that ends a run: the report over the window, the result
    // window, then page 0. A full disk, played by a limit on the size of
    // the files this process writes, which is lifted before anything is
    // saved.
    std::string large = (work + "/Holiday video.mp4").toStdString();
    MakeFile(large, 400'000);
    form->ActionGroupControl()->SetItemIndex(0);
    dialogs.files = {large};
    form->GoButton()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    form->OkButtonControl()->click();
    QTest::keyClicks(form->PasswordEditControl(), "secret");
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit full = unlimited;
    full.rlim_cur = 100'000;
    setrlimit(RLIMIT_FSIZE, &full);
    WhenModalShows<QMessageBox>([form, unlimited](QMessageBox* report) {
        setrlimit(RLIMIT_FSIZE, &unlimited);
        Settle(500);
        Grab(report, "8-error-report.png", form);
        report->accept();
        // After the report, the result window tells what became of the file.
        WhenModalShows<tarnlok::TResultForm>([](tarnlok::TResultForm* result) {
            Settle(600);
            Grab(result, "8b-result-after-error.png");
            result->OkButton()->click();
        });
    });
    form->OkButtonControl()->click();
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, previousHandler);
    Settle(300);
    Grab(form, "9-page0-after-error.png");

    // "About" reached with Tab.
    form->AboutLabel()->setFocus(Qt::TabFocusReason);
    Settle(300);
    Grab(form, "10-page0-about-focused.png");

    // The About message.
    WhenModalShows<tarnlok::TsMessageForm>([](tarnlok::TsMessageForm* box) {
        Settle(500);
        Grab(box, "6-message-about.png");
        box->Buttons().front()->click();
    });
    QTest::mouseClick(form->AboutLabel(), Qt::LeftButton);

    tarnlok::SetDialogs(nullptr);
    QDir(work).removeRecursively();
    return g_failures == 0 ? 0 : 1;
}
