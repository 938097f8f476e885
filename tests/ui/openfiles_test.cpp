// Files that reach the main window without the file dialog: named on the
// command line, or dropped on the start page.
#include "ui/openfiles.h"

#include "platform/qt/dialogs.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGroupBox.h"
#include "tests/support/files.h"
#include "tests/ui/program_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/commandline.h"
#include "ui/main.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using Files = std::vector<std::string>;

// Each test starts from the main window of the base fixture, with the form set to accept dropped
// files.
class OpenFilesTest : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        AcceptDroppedFiles(*form);
    }

    // Each plain file's contents hold its own name, so no two files have the same bytes.
    std::string Plain(const std::string& name) { return MakeFile(name, "plain contents of " + name); }
    // Ends with the marker and 32 digest characters, as an encrypted file does.
    std::string Encrypted(const std::string& name) {
        // The marker is followed only by the digest characters, so it sits exactly 32 bytes before
        // the end.
        return MakeFile(name, std::string(16, 'x') + "tarnlok10$151274" + std::string(32, 'A'));
    }

    // The path as tarnlok's argument list gives it.
    Files FromCommandLine(std::vector<std::string> arguments) {
        // The program's own name goes first, as argv[0] does for a real start.
        arguments.insert(arguments.begin(), "tarnlok");
        std::vector<char*> argv;
        // The pointers aim into the strings of arguments, which outlive the parse. A trailing null
        // ends the list, as in main's argv.
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        StartRequest request = ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
        // These arguments must never make the parse ask the program to exit.
        EXPECT_FALSE(request.exitStatus.has_value());
        return request.files;
    }

    static QUrl FileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

    // Sends a drag over the window and, when it is taken, the drop; true
    // when the drop was accepted as a copy.
    bool Drop(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // A refused drag gets no drop, just as with a real drag.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &drop);
        // Lets any work queued by the drop run before the caller checks the window.
        QApplication::processEvents();
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        // Texts come in the order the boxes were shown.
        for (const auto& m : messages.shown) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(OpenFilesTest, TwoPlainFilesOnTheCommandLineLandOnThePasswordPageAndAreEncrypted) {
    // A name that is not valid UTF-8 still names its file.
    const std::string a = Plain("caf\xE9.txt"), b = Plain("-b.txt");
    const std::filesystem::path before = std::filesystem::current_path();
    // The names are relative, so the working folder must be the test folder while they are parsed.
    // It is put back before the checks, and the parse gives back absolute paths.
    std::filesystem::current_path(dir.path());
    const Files files = FromCommandLine({"caf\xE9.txt", "--", "-b.txt"});
    std::filesystem::current_path(before);
    EXPECT_EQ(files, (Files{a, b}));

    // The choice is set to decrypting first: files that are all plain switch it back to
    // encrypting, index 0.
    form->ActionGroupControl()->SetItemIndex(1);
    EXPECT_TRUE(OpenFiles(*form, files));
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->ActionGroupControl()->ItemIndex(), 0);
    EXPECT_EQ(form->OpenDialog()->Files(), (Files{a, b}));
    EXPECT_TRUE(dialogs.requests.empty());  // no dialog was shown
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(form->PasswordEditControl()->hasFocus());

    QTest::keyClicks(form->PasswordEditControl(), "pw");
    form->OkButtonControl()->click();
    QTest::keyClicks(form->PasswordEditControl(), "pw");  // the confirmation
    // The result window appears during the second OK click, so its handler is set up before that
    // click.
    test::WhenModalShows<TResultForm>([](TResultForm* r) { r->OkButton()->click(); });
    form->OkButtonControl()->click();
    // Each source gets a ".tlk" file beside it, with the names listed in sorted order.
    EXPECT_EQ(dir.Names(), (Files{"-b.txt.tlk", "caf\xE9.txt.tlk"}));
}

TEST_F(OpenFilesTest, FilesThatAllCarryTheMarkerAreOpenedForDecrypting) {
    const std::string a = Encrypted("a.txt.tlk"), b = Encrypted("b.tlk");
    EXPECT_TRUE(OpenFiles(*form, {a, b}));
    EXPECT_EQ(form->PageIndex(), 1);
    // Every file carries the marker, so the choice becomes decrypting, index 1.
    EXPECT_EQ(form->ActionGroupControl()->ItemIndex(), 1);
    EXPECT_EQ(form->OpenDialog()->Files(), (Files{a, b}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OpenFilesTest, AMixFollowsTheChosenActionAndFoldersAreLeftOut) {
    const std::string plain = Plain("a.txt"), encrypted = Encrypted("b.tlk");
    std::filesystem::create_directory(dir / "folder");
    const std::string folder = dir / "folder";

    form->ActionGroupControl()->SetItemIndex(1);
    // With decrypting chosen, the folder and the plain file are both left out and reported. The
    // folder's note comes first, though the plain file is listed before it.
    EXPECT_TRUE(OpenFiles(*form, {plain, folder, encrypted}));
    EXPECT_EQ(form->ActionGroupControl()->ItemIndex(), 1);
    EXPECT_EQ(form->OpenDialog()->Files(), (Files{encrypted}));
    EXPECT_EQ(MessageTexts(), (Files{"Folder \"" + folder + "\" is left out: only files can be encrypted or decrypted.",
                                     "File \"" + plain + "\" is not a Tarnlok file."}));

    // Nothing but folders: the start page stays.
    form->sButton2Click(nullptr);
    messages.shown.clear();
    // When nothing is left to open, OpenFiles gives false and shows one note.
    EXPECT_FALSE(OpenFiles(*form, {folder}));
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(OpenFilesTest, FilesDroppedOnTheStartPageAreOpenedAsACopyNeverAMove) {
    const std::string a = Plain("a.txt"), b = Plain("b c.txt");

    // A drag that offers only a move is refused.
    EXPECT_FALSE(Drop({FileUrl(a)}, Qt::MoveAction));
    // One URL that is not a local file refuses the whole drag.
    EXPECT_FALSE(Drop({FileUrl(a), QUrl("https://example.org/b.txt")}));
    EXPECT_EQ(form->PageIndex(), 0);

    // A file URL with the host localhost still names a local path, and the space in "b c.txt"
    // survives the URL round trip.
    EXPECT_TRUE(Drop({FileUrl(a), QUrl("file://localhost" + FileUrl(b).path())}));
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->OpenDialog()->Files(), (Files{a, b}));
    EXPECT_TRUE(dialogs.plain.empty());

    // Only the start page takes drops.
    EXPECT_FALSE(Drop({FileUrl(a)}));
    // The file list is unchanged, since the page now showing takes no drops.
    EXPECT_EQ(form->OpenDialog()->Files(), (Files{a, b}));
}

}  // namespace
}  // namespace tarnlok
