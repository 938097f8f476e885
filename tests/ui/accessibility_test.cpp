// What the skinned controls tell assistive technology through Qt's
// accessibility interfaces: the name, role, state, value and text of each.
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "tests/ui/program_windows.h"
#include "ui/sDialogs.h"

#include <QAccessible>
#include <QInputMethodEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using AccessibilityTest = test::MainWindowTest;

// Looks up the control's accessibility interface. A null interface is recorded as a test failure
// but is still returned to the caller.
QAccessibleInterface* Of(QObject* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    EXPECT_NE(iface, nullptr);
    return iface;
}

// The accessible Name of the control, as standard text.
std::string Name(QObject* control) { return Of(control)->text(QAccessible::Name).toStdString(); }

// Checks the role and accessible name of each main-window control in the table. It then checks two
// state flags, the About link's press action, and the renamed password prompt on the second entry.
TEST_F(AccessibilityTest, TheMainWindowsControlsReportWhatNativeOnesWould) {
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {form->GoButton(), QAccessible::Button, "Go"},
        {form->ActionGroupControl(), QAccessible::Grouping, "Action"},
        {form->ActionGroupControl()->Button(1), QAccessible::RadioButton, "Decrypt"},
        {form->AboutLabel(), QAccessible::Link, "About"},
        {form->PasswordLabel(), QAccessible::StaticText, "Enter password:"},
        {form->PasswordEditControl(), QAccessible::EditableText, "Password"},
        {form->StopButton(), QAccessible::Button, "Cancel"},
    };
    // The role check streams the expected name so that a failing row can be told apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Of(c.control)->role(), c.role) << c.name;
        EXPECT_EQ(Name(c.control), c.name);
    }
    EXPECT_TRUE(Of(form->PasswordEditControl())->state().passwordEdit);
    EXPECT_TRUE(Of(form->AboutLabel())->state().focusable);

    // The link opens the About message when pressed.
    QAccessibleActionInterface* action = Of(form->AboutLabel())->actionInterface();
    ASSERT_NE(action, nullptr);
    // The About message must appear when the link is pressed through the action interface, with no
    // mouse click.
    action->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AboutText());

    // The second entry of the password is named for what it is.
    Go(std::vector<std::string>{MakeFile("a.txt", "x")});
    Type("pw");
    form->OkButtonControl()->click();
    EXPECT_EQ(Name(form->PasswordEditControl()), "Confirm password");
    EXPECT_EQ(Name(form->PasswordLabel()), "Confirm password:");
}

// Each row sets the field, which starts at "abc", by a different route. A text that would go past
// sixteen characters, or that holds a character with no Windows-1252 byte, must be refused with a
// warning.
TEST_F(AccessibilityTest, ThePasswordFieldHoldsAtMostSixteenCharactersOfWindows1252WhateverSetsIt) {
    Go(std::vector<std::string>{MakeFile("a.txt", "x")});
    TsEdit* edit = form->PasswordEditControl();
    QAccessibleInterface* field = Of(edit);
    QAccessibleEditableTextInterface* editable = field->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    // Sends the text as an input method commit, the route that a composing keyboard takes.
    auto commit = [edit](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    };
    struct Case {
        const char* how;
        std::function<void()> set;
        const char* left;  // a text refused whole; an edit from outside empties the field
        const char* told;  // the start of the warning
    };
    // Twenty characters are over the limit, both when set as the value and when they replace all
    // three. Inserting fourteen after three makes seventeen. U+03A9 has no Windows-1252 byte.
    // "def" plus the euro sign makes seven characters, all of them in that code page, so it is
    // taken and reads back as UTF-8.
    const Case cases[] = {
        {"set as value", [&] { field->setText(QAccessible::Value, twenty); }, "abc", "The text was not inserted"},
        {"replaced", [&] { editable->replaceText(0, 3, twenty); }, "", "The text was not taken"},
        {"inserted", [&] { editable->insertText(3, QStringLiteral("defghijklmnopq")); }, "", "The text was not taken"},
        {"a character without a byte", [&] { editable->insertText(1, QStringLiteral("\u03A9")); }, "",
         "The text was not taken: it holds a character"},
        {"from an input method", [&] { commit(twenty); }, "abc", "The text was not inserted"},
        {"fits", [&] { editable->insertText(3, QStringLiteral("def\u20AC")); }, "abcdef\xE2\x82\xAC", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each row starts from the same three characters and an empty message list.
        edit->SetText("abc");
        messages.shown.clear();
        c.set();
        EXPECT_EQ(edit->Text(), c.left);
        // Pending events are processed before the messages are checked, so a warning shown from a
        // queued event is counted too.
        QApplication::processEvents();
        if (!c.told) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        // rfind at position 0 checks that the message starts with the expected words.
        EXPECT_EQ(messages.shown[0].text.rfind(c.told, 0), 0u) << messages.shown[0].text;
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    }
}

// The status line must be the label's accessible name. The gauge must report a percentage in a
// fixed 0 to 100 range, both as text and as a value.
TEST_F(AccessibilityTest, TheProgressPageReportsTheStatusLineAndTheGaugesPercentageInOneRange) {
    form->ReportStatus("Progress.. File 1 of 2..");
    EXPECT_EQ(Name(form->StatusLabel()), "Progress.. File 1 of 2..");
    QAccessibleInterface* gauge = Of(form->ProgressGauge());
    EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = gauge->valueInterface();
    ASSERT_NE(value, nullptr);
    // The range stays 0 to 100 from file to file, also for a short file
    // whose own range is empty.
    struct Step {
        long long max, position;
        int percent;
    };
    // 50 of 200 is 25%. A zero maximum with position 1 shows 0%. 991 of 1000 is 99.1%, which is
    // shown as 99, so the value is truncated.
    for (const Step& step : {Step{200, 50, 25}, Step{0, 1, 0}, Step{1000, 991, 99}}) {
        // Progress goes back to 0 before the maximum changes, as it does for each new file.
        form->ReportProgress(0);
        form->ReportProgressMax(step.max);
        form->ReportProgress(step.position);
        EXPECT_EQ(gauge->text(QAccessible::Value).toStdString(), std::to_string(step.percent) + "%");
        EXPECT_EQ(value->currentValue().toInt(), step.percent);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
    }
}

// The box text holds a doubled ampersand and CR LF. The accessible text must show a single
// ampersand and a plain LF, and the caption must be the word for the message kind.
TEST_F(AccessibilityTest, TheMessageBoxReportsItsCaptionAndItsWholeText) {
    TsMessageForm box("File \"R&&D.txt\" is not a Tarnlok file.\r\nIt was left out.", MessageKind::Warning,
                      ButtonSet(mbOK));
    QAccessibleInterface* iface = Of(&box);
    EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "Warning");
    const std::string text = "File \"R&D.txt\" is not a Tarnlok file.\nIt was left out.";
    EXPECT_EQ(iface->text(QAccessible::Description).toStdString(), text);
    EXPECT_EQ(Name(box.MessageLabel()), text);
    EXPECT_EQ(Of(box.MessageLabel())->role(), QAccessible::StaticText);
}

// Two appended lines must come back through the text interface joined by one LF. They are read
// from a read-only editable field inside a group named Result.
TEST_F(AccessibilityTest, TheResultWindowReportsItsGroupAndTheLinesOfItsList) {
    resultForm->Clear();
    resultForm->Append("a.txt encrypted.");
    resultForm->Append("b.txt encrypted.");
    QAccessibleInterface* group = Of(resultForm->Memo()->parentWidget());
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), "Result");
    QAccessibleInterface* memo = Of(resultForm->Memo());
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_EQ(memo->text(QAccessible::Name).toStdString(), "Result");
    EXPECT_TRUE(memo->state().readOnly);
    QAccessibleTextInterface* text = memo->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), "a.txt encrypted.\nb.txt encrypted.");
}

}  // namespace
}  // namespace tarnlok
