// The platform's own dialogs as the program uses them: the file dialog
// leaves no record of the folders visited, and the plain report of an error
// opens centred over the main window.
#include "platform/qt/desktop.h"
#include "tests/support/files.h"
#include "tests/ui/program_windows.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using PlatformDialogsTest = test::ProgramWindowsTest;

TEST_F(PlatformDialogsTest, TheFileDialogLeavesNoRecordOfTheFoldersVisited) {
    test::TempDir config, data;
    test::WriteAll(data / "a.txt", "x");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

    test::WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(QString::fromStdString(data.path()));
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("a.txt");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    OpenFileRequest request;
    request.filters = {{"All files", "*.*"}};
    request.multiSelect = true;
    auto files = Dialogs().OpenFiles(form.get(), request);

    if (oldConfig) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(*files, std::vector<std::string>{data / "a.txt"});
    EXPECT_TRUE(config.Names().empty());
    // Nor is the folder remembered anywhere that Qt's settings would find it.
    QSettings settings(QSettings::UserScope, "QtProject");
    EXPECT_FALSE(settings.contains("FileDialog/history"));
    EXPECT_FALSE(settings.contains("FileDialog/lastVisited"));
}

TEST_F(PlatformDialogsTest, ThePlainReportOfAnErrorOpensCentredOverTheMainWindowAndReadsAsAnError) {
    form->show();
    form->move(300, 200);
    QApplication::processEvents();
    QRect box;
    QAccessible::Role role{};
    std::string name, description, iconName;
    test::WhenModalShows<QMessageBox>([&](QMessageBox* b) {
        QApplication::processEvents();  // placed again once shown
        box = b->frameGeometry();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
        role = iface->role();
        name = iface->text(QAccessible::Name).toStdString();
        description = iface->text(QAccessible::Description).toStdString();
        if (auto* icon = b->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            iconName = QAccessible::queryAccessibleInterface(icon)->text(QAccessible::Name).toStdString();
        b->accept();
    });
    Application().HandleException("Cannot open file \"/home/someone/a rather long name for a file.txt\". "
                                  "No such file or directory");
    const QPoint offset = box.center() - form->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
    // Announced as an error, not by the program's name in its title.
    EXPECT_EQ(role, QAccessible::AlertMessage);
    EXPECT_EQ(name, "Error");
    EXPECT_EQ(iconName, "Error");
    EXPECT_EQ(description,
              "Cannot open file \"/home/someone/a rather long name for a file.txt\". "
              "No such file or directory.");
}

}  // namespace
}  // namespace tarnlok
