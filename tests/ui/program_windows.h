// A fixture holding the program's two windows, the main window and the
// result window, made as the program makes them; and one that shows the
// main window with fake dialogs and recorded messages, over real files.
#pragma once

#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sMemo.h"
#include "tests/support/files.h"
#include "tests/ui/ui_support.h"
#include "ui/ciresult.h"
#include "ui/main.h"
#include "ui/startup.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnlok::test {

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        RegisterProgramComponents();
        // Created in the program's order: the first form is the main window.
        form = std::make_unique<TMainForm>();
        form->Create();
        resultForm = std::make_unique<TResultForm>();
        resultForm->Create();
    }
    void TearDown() override {
        resultForm.reset();
        form.reset();
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TResultForm> resultForm;
};

class MainWindowTest : public ProgramWindowsTest {
protected:
    void SetUp() override {
        ProgramWindowsTest::SetUp();
        form->SetResultForm(resultForm.get());
        form->SetMessages(&messages);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override {
        ProgramWindowsTest::TearDown();
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    // Picks files through "Go".
    void Go(std::optional<std::vector<std::string>> files) {
        dialogs.answer = std::move(files);
        form->GoButton()->click();
    }
    void Type(const QString& text) {
        for (QChar c : text) QTest::keyClick(form->PasswordEditControl(), c.toLatin1());
    }
    void PressEnterInPassword() { QTest::keyClick(form->PasswordEditControl(), Qt::Key_Return); }
    // Types the password, confirms it, and starts the run.
    void EncryptWith(const QString& password) {
        Type(password);
        form->OkButtonControl()->click();
        Type(password);
        form->OkButtonControl()->click();
    }

    std::string MakeFile(const std::string& name, const std::string& contents) {
        WriteAll(dir / name, contents);
        return dir / name;
    }

    // Closes the result window when it shows, noting what it showed.
    void CloseResultWindowWhenShown() {
        WhenModalShows<TResultForm>([this](TResultForm* r) {
            resultShown = true;
            pageBehindResult = form->PageIndex();
            resultLines = r->Memo()->Lines();
            r->OkButton()->click();
        });
    }

    TempDir dir;
    FakeDialogs dialogs;
    RecordingMessages messages;
    bool resultShown = false;
    int pageBehindResult = -1;
    std::vector<std::string> resultLines;
};

}  // namespace tarnlok::test
