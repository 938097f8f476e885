// What the skinned controls tell assistive technology through Qt's
// accessibility interfaces: the name, role, state, value and text of each.
#include "skin/sGauge.h"
#include "skin/sGroupBox.h"
#include "skin/sLabel.h"
#include "tests/ui/program_windows.h"
#include "ui/sDialogs.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnlok {
namespace {

using AccessibilityTest = test::MainWindowTest;

QAccessibleInterface* Of(QObject* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    EXPECT_NE(iface, nullptr);
    return iface;
}

std::string Name(QObject* control) { return Of(control)->text(QAccessible::Name).toStdString(); }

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
    for (const Case& c : cases) {
        EXPECT_EQ(Of(c.control)->role(), c.role) << c.name;
        EXPECT_EQ(Name(c.control), c.name);
    }
    EXPECT_TRUE(Of(form->PasswordEditControl())->state().passwordEdit);
    EXPECT_TRUE(Of(form->AboutLabel())->state().focusable);

    // The link opens the About message when pressed.
    QAccessibleActionInterface* action = Of(form->AboutLabel())->actionInterface();
    ASSERT_NE(action, nullptr);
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

TEST_F(AccessibilityTest, TheProgressPageReportsTheStatusLineAndTheGaugesValueAndRange) {
    form->ReportStatus("Progress.. File 1 of 2..");
    form->ReportProgressMax(200);
    form->ReportProgress(50);
    EXPECT_EQ(Name(form->StatusLabel()), "Progress.. File 1 of 2..");
    QAccessibleInterface* gauge = Of(form->ProgressGauge());
    EXPECT_EQ(gauge->role(), QAccessible::ProgressBar);
    EXPECT_EQ(gauge->text(QAccessible::Value).toStdString(), "25%");
    QAccessibleValueInterface* value = gauge->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toLongLong(), 50);
    EXPECT_EQ(value->minimumValue().toLongLong(), 0);
    EXPECT_EQ(value->maximumValue().toLongLong(), 200);
}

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
