// Stopping a run: "Cancel" and Escape on the progress page, closing the
// window during a run, and a termination signal. The file being worked on
// stays as it was and its working file goes; the files done stay done.
#include "platform/qt/dialogs.h"
#include "platform/qt/signals.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sPageControl.h"
#include "tests/ui/program_windows.h"
#include "ui/sDialogs.h"

#include <QAccessible>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

constexpr char kBigCancelled[] =
    "big.bin was not encrypted: the run was cancelled while it was worked on; it is as it was.";

class RunControlTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        big = MakeFile("big.bin", bigContents);
    }

    // Calls `act` once, from the run's handling of pending events, as soon
    // as the run is well into the big file.
    void WhenIntoTheBigFile(std::function<void()> act) {
        auto* timer = new QTimer(form.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            if (form->ProgressGauge()->Progress() < 2 ||
                form->StatusLabel()->Caption().find("File " + std::to_string(bigIndex)) == std::string::npos)
                return;
            timer->stop();
            intoTheBigFile = true;
            act();
        });
        timer->start();
    }

    // Whether a working file of a run (or a file it moved aside) is beside `path`.
    static bool MarkedFileBeside(const std::string& path) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
            if (entry.path().filename().string().find(".tarnlok-") != std::string::npos) return true;
        }
        return false;
    }

    void ExpectTheBigFileUntouched() {
        EXPECT_TRUE(intoTheBigFile);
        EXPECT_EQ(test::ReadAll(big), bigContents);
        EXPECT_FALSE(MarkedFileBeside(big));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(form->Running());
    }

    const std::string bigContents = test::RandomBytes(2 << 20);
    std::string big;
    int bigIndex = 1;
    bool intoTheBigFile = false;
};

TEST_F(RunControlTest, CancelOrEscapeStopsTheRunAndTheResultSaysSo) {
    struct Case {
        const char* how;
        bool smallFileFirst;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Cancel", true, {"a.txt encrypted.", kBigCancelled}},
        {"Escape", false, {kBigCancelled}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> files{big};
        if (c.smallFileFirst) files.insert(files.begin(), MakeFile("a.txt", "small"));
        bigIndex = static_cast<int>(files.size());
        Go(files);
        ASSERT_EQ(form->PageIndex(), 1);
        WhenIntoTheBigFile([this, &c] {
            EXPECT_EQ(form->PageIndex(), 2);
            EXPECT_TRUE(form->StopButton()->isVisible());
            if (std::string(c.how) == "Cancel") form->StopButton()->click();
            else QTest::keyClick(form.get(), Qt::Key_Escape);
        });
        resultShown = false;
        CloseResultWindowWhenShown();
        EncryptWith("pw");

        ExpectTheBigFileUntouched();
        EXPECT_TRUE(resultShown);
        EXPECT_EQ(resultLines, c.lines);
        EXPECT_EQ(form->PageIndex(), 0);
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt.tlk", "big.bin"}));
}

TEST_F(RunControlTest, DuringARunOnlyTheProgressPageTakesPartAndTheRunKeepsItsOwnList) {
    const std::string a = MakeFile("a.txt", "small");
    const std::string other = MakeFile("other.txt", "not picked");
    Go(std::vector<std::string>{big, a});
    dialogs.requests.clear();
    dialogs.answer = std::vector<std::string>{other};
    WhenIntoTheBigFile([&] {
        // Assistive technology sees the progress page alone.
        QAccessibleInterface* pages = QAccessible::queryAccessibleInterface(form->PageControl());
        ASSERT_EQ(pages->childCount(), 1);
        EXPECT_EQ(pages->child(0)->object(), form->PageControl()->Page(2));
        // The hidden controls, pressed through their interfaces as it would,
        // do nothing: they are disabled.
        for (QWidget* hidden : std::initializer_list<QWidget*>{form->GoButton(), form->CancelButton(),
                                                               form->OkButtonControl(), form->AboutLabel()}) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(hidden);
            EXPECT_TRUE(control->state().disabled) << hidden->objectName().toStdString();
            control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // Nor can the handlers start anything, or a new list reach the run.
        form->OpenDialog()->Files() = {other};
        form->Button1Click(nullptr);
        form->sButton2Click(nullptr);
        form->OkButtonClick(nullptr);
        form->sLabel4Click(nullptr);
        QTest::qWait(150);  // an animated click lands late
        EXPECT_EQ(form->PageIndex(), 2);
    });
    CloseResultWindowWhenShown();
    EncryptWith("pw");

    EXPECT_TRUE(intoTheBigFile);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(resultLines, (std::vector<std::string>{"big.bin encrypted.", "a.txt encrypted."}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt.tlk", "big.bin.tlk", "other.txt"}));
    // After the run the start page takes part again, "Go" focused.
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_TRUE(form->GoButton()->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->GoButton());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->PageControl())->child(0)->object(),
              form->PageControl()->Page(0));
}

TEST_F(RunControlTest, ClosingTheWindowDuringARunAsksAndStopsItOnYes) {
    // No: the run goes on to its end.
    Go(std::vector<std::string>{big});
    messages.reply = mrNo;
    WhenIntoTheBigFile([this] { form->close(); });
    CloseResultWindowWhenShown();
    EncryptWith("pw");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown[0].buttons, ButtonSet(mbYes) | ButtonSet(mbNo));
    EXPECT_TRUE(resultShown);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"big.bin.tlk"});

    // Yes: the run stops, then the window closes, without a result window.
    big += ".tlk";
    const std::string encrypted = test::ReadAll(big);
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{big});
    messages.reply = mrYes;
    resultShown = false;
    WhenIntoTheBigFile([this] { form->close(); });
    CloseResultWindowWhenShown();
    Type("pw");
    form->OkButtonControl()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(resultShown);
    EXPECT_EQ(test::ReadAll(big), encrypted);
    EXPECT_FALSE(MarkedFileBeside(big));
}

TEST_F(RunControlTest, ATerminationSignalStopsTheRunAndClosesTheWindow) {
    TerminationSignals watch([this] { form->Terminate(); });
    Go(std::vector<std::string>{big});
    WhenIntoTheBigFile([] { raise(SIGTERM); });
    CloseResultWindowWhenShown();
    EncryptWith("pw");
    QApplication::processEvents();
    ExpectTheBigFileUntouched();
    EXPECT_FALSE(resultShown);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RunControlTest, ATerminationSignalClosesAnOpenBoxAndThenTheWindow) {
    TerminationSignals watch([this] { form->Terminate(); });
    form->SetMessages(nullptr);
    bool boxShown = false;
    test::WhenModalShows<TsMessageForm>([&](TsMessageForm*) {
        boxShown = true;
        raise(SIGHUP);
    });
    form->sLabel4Click(nullptr);
    EXPECT_TRUE(boxShown);
    for (int i = 0; i < 20 && form->isVisible(); ++i) QTest::qWait(5);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace tarnlok
