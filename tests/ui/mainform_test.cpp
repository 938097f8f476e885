// The main window: the page state table, the dialog and the engine on real
// files, the busy cursor, the report of exceptions, the password field.
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sMemo.h"
#include "skin/controls/sPageControl.h"
#include "tests/support/files.h"
#include "tests/ui/program_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/ciresult.h"
#include "ui/main.h"

#include <signal.h>
#include <sys/resource.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace tarnlok {
namespace {

using test::FakeDialogs;
using test::RecordingMessages;
using test::TempDir;

using MainFormTest = test::MainWindowTest;

// The fixture's state before any action: page 0 is the start page and item 0 of the action group
// is the one that encrypts. The result window is made but hidden, and its memo holds the single
// line "sMemo" until a run replaces its contents.
TEST_F(MainFormTest, StartsOnPageZeroWithEncryptChosenAndTheDescriptionsSizes) {
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_EQ(form->ActionGroupControl()->ItemIndex(), 0);
    EXPECT_EQ(form->ClientSize(), QSize(232, 83));
    EXPECT_EQ(form->PageControl()->geometry(), QRect(0, 0, 232, 83));
    EXPECT_EQ(resultForm->ClientSize(), QSize(283, 193));
    EXPECT_FALSE(resultForm->isVisible());
    EXPECT_EQ(resultForm->Memo()->Lines(), std::vector<std::string>{"sMemo"});
    EXPECT_EQ(form->windowTitle(), "Tarnlok");
    // The radio group places its items by its own rule.
    EXPECT_EQ(form->ActionGroupControl()->Button(0)->x(), 8);
    EXPECT_EQ(form->ActionGroupControl()->Button(0)->width(), 95);
}

// Go(std::nullopt) has the fake file dialog return no selection, so only the recorded requests
// show what was asked: the first under the encrypt action, the second after switching to decrypt.
TEST_F(MainFormTest, GoOffersTheFilterOfTheActionAndAnEmptyFileName) {
    Go(std::nullopt);
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::nullopt);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    // Encrypting offers any file under one filter; decrypting puts the .tlk filter first and keeps
    // "All files (*.*)" as the fallback.
    EXPECT_EQ(dialogs.requests[0].filters, (Filters{{"All files", "*.*"}}));
    EXPECT_EQ(dialogs.requests[1].filters,
              (Filters{{"Tarnlok files (*.tlk)", "*.tlk"}, {"All files (*.*)", "*.*"}}));
    EXPECT_TRUE(dialogs.requests[0].multiSelect);
    EXPECT_EQ(dialogs.requests[1].fileName, "");
    EXPECT_EQ(form->PageIndex(), 0);  // cancelled: nothing happens
    EXPECT_TRUE(messages.shown.empty());
}

// Walks the page table up to the point where a run would start: page 0 is the start page and page
// 1 the password page. Page 2, the run page, is only seen behind the result window in the later
// tests.
TEST_F(MainFormTest, PageStateTableWithoutARun) {
    std::string plain = MakeFile("a.txt", "plain text");
    // Nothing suits decrypting: the warning only, page 0.
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{plain});
    EXPECT_EQ(form->PageIndex(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The warning quotes the full path as given to the dialog, not only the base name.
    EXPECT_EQ(messages.shown[0].text, "File \"" + plain + "\" is not a Tarnlok file.");

    // A file left: page 1, the field emptied and focused.
    form->ActionGroupControl()->SetItemIndex(0);
    // A stale text planted before Go proves that entering page 1 clears the field rather than
    // finding it empty.
    form->PasswordEditControl()->SetText("old");
    Go(std::vector<std::string>{plain});
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->PasswordEditControl()->Text(), "");
    EXPECT_EQ(form->focusWidget(), form->PasswordEditControl());

    // Cancel: page 0 with "Go" focused; the action survives.
    Type("secret");
    form->CancelButton()->click();
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->GoButton());
    EXPECT_EQ(form->ActionGroupControl()->ItemIndex(), 0);

    // Back again: the password typed before is gone.
    Go(std::vector<std::string>{plain});
    EXPECT_EQ(form->PasswordEditControl()->Text(), "");

    // About: shown modally as information, the page unchanged.
    form->CancelButton()->click();
    messages.shown.clear();
    // The About label reacts to a mouse click; clearing the list just before makes the count refer
    // to this click alone.
    QTest::mouseClick(form->AboutLabel(), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, AboutText());
    EXPECT_EQ(form->PageIndex(), 0);
}

// Full round trip through the window: two files, one of them 5000 random bytes. The check at the
// end relies on RandomBytes(5000) giving the same bytes on both calls.
TEST_F(MainFormTest, EncryptsWithAConfirmedPasswordAndDecryptsRealFilesThroughTheWindow) {
    std::string a = MakeFile("a.txt", "first file");
    std::string b = MakeFile("b.bin", test::RandomBytes(5000));
    Go(std::vector<std::string>{a, b});
    ASSERT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Enter password:");
    Type("Pass word");
    form->OkButtonControl()->click();
    // Encrypting asks again, in the emptied field.
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Confirm password:");
    EXPECT_EQ(form->PasswordEditControl()->Text(), "");
    EXPECT_EQ(form->focusWidget(), form->PasswordEditControl());
    // Between the first entry and the confirmation, nothing has been written yet; the names are
    // still the originals.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.bin"}));
    Type("Pass word");
    // The result window is modal and blocks until closed, so the closer must be armed before the
    // key that starts the run.
    CloseResultWindowWhenShown();
    PressEnterInPassword();

    EXPECT_TRUE(resultShown);
    // The value 2 means the run page was the one showing while the result window was up.
    EXPECT_EQ(pageBehindResult, 2);
    EXPECT_EQ(resultLines, (std::vector<std::string>{"a.txt encrypted.", "b.bin encrypted."}));
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt.tlk", "b.bin.tlk"}));
    // The status label keeps the last progress text after the run; with two files it stops at
    // "File 2 of 2".
    EXPECT_EQ(form->StatusLabel()->Caption(), "Progress.. File 2 of 2..");
    // No override cursor remains, so the busy cursor set for the run has been removed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages.shown.empty());

    // Encrypted files are refused for encrypting, with a warning each.
    Go(std::vector<std::string>{a + ".tlk"});
    EXPECT_EQ(form->PageIndex(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File \"" + a + ".tlk\" is already encrypted with Tarnlok.");
    messages.shown.clear();

    // Decrypting asks once; Enter in the field starts it.
    form->ActionGroupControl()->SetItemIndex(1);
    // Decrypting names the .tlk files; the outputs take back the names without .tlk, which
    // ReadAll(a) and ReadAll(b) confirm below.
    Go(std::vector<std::string>{a + ".tlk", b + ".tlk"});
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Enter password:");
    Type("Pass word");
    resultShown = false;
    CloseResultWindowWhenShown();
    PressEnterInPassword();
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(resultLines, (std::vector<std::string>{"a.txt.tlk decrypted.", "b.bin.tlk decrypted."}));
    EXPECT_EQ(test::ReadAll(a), "first file");
    EXPECT_EQ(test::ReadAll(b), test::RandomBytes(5000));
    EXPECT_EQ(form->PageIndex(), 0);
}

// A confirmation that differs must drop both entries, so the user starts again at "Enter
// password:".
TEST_F(MainFormTest, APasswordConfirmedDifferentlyIsAskedForAgainFromTheStart) {
    std::string a = MakeFile("a.txt", "contents");
    Go(std::vector<std::string>{a});
    Type("one");
    form->OkButtonControl()->click();
    Type("two");
    form->OkButtonControl()->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "The two passwords are not the same. Type the password again, then confirm it.");
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Enter password:");
    EXPECT_EQ(form->PasswordEditControl()->Text(), "");
    // The file keeps its plain contents: a mismatch never reaches the engine.
    EXPECT_EQ(test::ReadAll(a), "contents");

    // Cancel in the second step starts over as well.
    Type("one");
    // OK moves to the confirmation step, then Cancel leaves it; the next Go must start at the
    // first entry again, not at "Confirm password:".
    form->OkButtonControl()->click();
    form->CancelButton()->click();
    Go(std::vector<std::string>{a});
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Enter password:");

    CloseResultWindowWhenShown();
    // With the entry restarted, a single consistent password now encrypts the file.
    EncryptWith("two");
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt.tlk"});
}

// An empty password needs a Yes to the confirmation question when encrypting; decrypting such a
// file asks nothing.
TEST_F(MainFormTest, AnEmptyPasswordEncryptsOnlyOnceTheUserAgreesAndDecryptsWithoutAQuestion) {
    std::string a = MakeFile("a.txt", "contents");
    Go(std::vector<std::string>{a});
    // The recording message sink returns this reply to the question, so No keeps the user on page
    // 1 with the file unchanged.
    messages.reply = mrNo;
    form->OkButtonControl()->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown[0].buttons, ButtonSet(mbYes) | ButtonSet(mbNo));
    EXPECT_NE(messages.shown[0].text.find("no protection"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find("fixed pass phrase that anyone can type"), std::string::npos);
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(test::ReadAll(a), "contents");

    // With Yes, one more OK starts the run.
    messages.reply = mrYes;
    CloseResultWindowWhenShown();
    form->OkButtonControl()->click();
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt.tlk"});

    // Files from before open as they always did.
    messages.shown.clear();
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{a + ".tlk"});
    resultShown = false;
    CloseResultWindowWhenShown();
    form->OkButtonControl()->click();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(test::ReadAll(a), "contents");
}

// The password field refuses a paste as a whole when it would exceed 16 characters: here 10 typed
// plus 10 pasted would make 20.
TEST_F(MainFormTest, APastedTextThatWouldMakeThePasswordTooLongIsRefusedWithAMessage) {
    std::string a = MakeFile("a.txt", "x");
    Go(std::vector<std::string>{a});
    TsEdit* edit = form->PasswordEditControl();
    Type("abcdefghij");
    QApplication::clipboard()->setText("0123456789");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "abcdefghij");  // nothing of it kept
    // Lets any queued warning run before the messages are counted.
    QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].text, "The text was not inserted: a password has at most 16 characters.");

    // A paste that fits goes in; typing stops at 16 without a word.
    QApplication::clipboard()->setText("012345");
    // 10 + 6 = 16 fits exactly; the typed "z" would be the 17th and is dropped with no second
    // message, so the count stays at 1.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    Type("z");
    QApplication::processEvents();
    EXPECT_EQ(edit->Text(), "abcdefghij012345");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(MainFormTest, ThePasswordFieldKeepsNoCopyOnceARunHasStarted) {
    std::string a = MakeFile("a.txt", "contents");
    Go(std::vector<std::string>{a});
    CloseResultWindowWhenShown();
    EncryptWith("pw");
    ASSERT_TRUE(resultShown);

    // Decrypting takes the password from the field in one step.
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{a + ".tlk"});
    Type("pw");
    // The sentinel shows whether the callback ran; an empty string then means the field really was
    // emptied.
    std::string inFieldAtTheEnd = "not seen";
    test::WhenModalShows<TResultForm>([&](TResultForm* r) {
        // Read while the result window is up, that is, after the run has taken the password.
        inFieldAtTheEnd = form->PasswordEditControl()->Text();
        r->OkButton()->click();
    });
    form->OkButtonControl()->click();
    EXPECT_EQ(inFieldAtTheEnd, "");
    EXPECT_EQ(test::ReadAll(a), "contents");
    // Nor can undo bring it back, even with the characters shown.
    TsEdit* edit = form->PasswordEditControl();
    // Showing the characters and calling undo checks that the undo history holds nothing of the
    // password either.
    edit->SetPasswordChar(0);
    edit->undo();
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(MainFormTest, AWrongPasswordOnTheFirstFileShowsTheWarningAndNoResultWindow) {
    std::string a = MakeFile("a.txt", "contents");
    Go(std::vector<std::string>{a});
    CloseResultWindowWhenShown();
    EncryptWith("right");
    ASSERT_TRUE(resultShown);
    resultShown = false;

    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{a + ".tlk"});
    Type("wrong");
    form->OkButtonControl()->click();
    // Lets the queued warning be delivered before the checks.
    QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Wrong password...");
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_FALSE(messages.shown[0].busyCursor);  // the normal cursor is back first
    EXPECT_FALSE(resultShown);
    EXPECT_EQ(form->PageIndex(), 0);
    // The encrypted file is left in place after the failed decryption.
    EXPECT_TRUE(std::filesystem::exists(a + ".tlk"));
}

TEST_F(MainFormTest, AnExceptionLeavingTheRunIsReportedThenTheResultWindowThenTheStartPage) {
    // A full disk, played by a file size limit, ends the run.
    const std::string plain = test::RandomBytes(200 * 1024);
    std::string big = MakeFile("big", plain);
    Go(std::vector<std::string>{big});
    ASSERT_EQ(form->PageIndex(), 1);
    // This line from before must not survive: resultLines below holds only the run's own line.
    resultForm->Memo()->SetLines({"from before"});
    int pageDuringReport = -1;
    // Runs while the error report is shown, recording that the run page (2) is showing and that
    // the result window is not yet open; the report therefore comes first.
    dialogs.onPlain = [&] {
        pageDuringReport = form->PageIndex();
        EXPECT_FALSE(resultForm->isVisible());
    };
    CloseResultWindowWhenShown();
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG ("File too large") instead of
    // ending the process.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Only the soft limit is lowered, so the saved value can be set back afterwards.
    limit.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EncryptWith("pw");
    // The limit and the handler are restored straight after the run, before any assertion can
    // return early and leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(dialogs.plain.size(), 1u);
    EXPECT_EQ(dialogs.plain[0].title, "Tarnlok");
    EXPECT_EQ(dialogs.plain[0].icon, PlainIcon::Error);
    EXPECT_EQ(dialogs.plain[0].text, "Cannot encrypt file \"" + big + "\". File too large.");
    EXPECT_FALSE(dialogs.plain[0].busyCursor);
    EXPECT_EQ(pageDuringReport, 2);
    // After the report, the result window says what became of the file.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(resultLines, std::vector<std::string>{"big was not encrypted: File too large."});
    EXPECT_EQ(form->PageIndex(), 0);
    EXPECT_EQ(form->focusWidget(), form->GoButton());
    EXPECT_FALSE(form->Running());
    // The original keeps its contents, so the failed write did not replace it.
    EXPECT_EQ(test::ReadAll(big), plain);
}

TEST_F(MainFormTest, PasswordFieldSwallowsEnterHoldsSixteenCharactersAndShowsStars) {
    std::string a = MakeFile("a.txt", "x");
    Go(std::vector<std::string>{a});
    // Enter in an empty field does nothing.
    PressEnterInPassword();
    EXPECT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(test::ReadAll(a), "x");

    // The 17th character is dropped, as at the 16-character limit of the paste test.
    Type("abcdefghijklmnopq");  // seventeen
    TsEdit* edit = form->PasswordEditControl();
    EXPECT_EQ(edit->Text(), "abcdefghijklmnop");
    EXPECT_EQ(edit->displayText(), QString(16, '*'));
    // Enter never reaches the text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->Text(), "abcdefghijklmnop");

    // Tab runs through the page in its order.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), form->OkButtonControl());
    QTest::keyClick(form->OkButtonControl(), Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), form->CancelButton());
    // Enter on a focused button presses it.
    QTest::keyClick(form->CancelButton(), Qt::Key_Return);
    EXPECT_EQ(form->PageIndex(), 0);
}

TEST_F(MainFormTest, APasswordCharacterWithoutAWindows1252ByteIsRefusedWithAMessage) {
    std::string a = MakeFile("a.txt", "x");
    Go(std::vector<std::string>{a});
    TsEdit* edit = form->PasswordEditControl();
    // SetText refuses the whole text when any character cannot be encoded, leaving the field empty
    // rather than cutting the text short.
    edit->SetText("pa\xE2\x82\xAC\xCE\xA9");  // euro sign (has a byte), omega (none)
    EXPECT_EQ(edit->Text(), "");
    QTest::keyClick(edit, 'x');
    // The omega is sent as key text with no key code, as an input method would deliver it.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(QChar(0x3A9)), Qt::NoModifier);
    EXPECT_EQ(edit->Text(), "x");
    QApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);  // one warning for the two refusals told at once
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_NE(messages.shown[0].text.find("cannot be used"), std::string::npos);
    EXPECT_EQ(form->PageIndex(), 1);

    // The euro sign is a Windows-1252 character and is accepted.
    messages.shown.clear();
    // The first OK moves to the confirmation step, which empties the field; setting the same text
    // again confirms it.
    edit->SetText("pa\xE2\x82\xAC");
    form->OkButtonControl()->click();
    edit->SetText("pa\xE2\x82\xAC");
    CloseResultWindowWhenShown();
    form->OkButtonControl()->click();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(resultShown);
}

TEST_F(MainFormTest, TheResultWindowNamesEveryFileOfTheRunDoneLinesFirst) {
    const std::string a = MakeFile("a.txt", "first");
    const std::string gone = MakeFile("gone.txt", "removed after it was picked");
    const std::string taken = MakeFile("taken.txt", "its name with .tlk is taken");
    MakeFile("taken.txt.tlk", "someone else's");
    const std::string c = MakeFile("c.txt", "third");
    // The list names a twice and includes a file that is removed after it was picked, and one
    // whose .tlk name is already taken.
    Go(std::vector<std::string>{a, gone, taken, a, c});
    std::filesystem::remove(gone);
    CloseResultWindowWhenShown();
    EncryptWith("pw");
    ASSERT_TRUE(resultShown);
    // The files that were done come first; then the ones not done, in the order they were named;
    // then the note about the repeated name.
    EXPECT_EQ(resultLines, (std::vector<std::string>{
                               "a.txt encrypted.",
                               "c.txt encrypted.",
                               "gone.txt was not encrypted: it was not found (moved or removed after it was picked).",
                               "taken.txt was not encrypted, because \"" + taken +
                                   ".tlk\" already exists. Rename or move one of the two and try again.",
                               "a.txt was named more than once; it was worked on once.",
                           }));
    ASSERT_EQ(messages.shown.size(), 1u);  // the refusal, told as it happened
    EXPECT_EQ(form->PageIndex(), 0);

    // A wrong password ends a decryption: its file, then those not tried.
    const std::string other = MakeFile("other.txt", "another password");
    Go(std::vector<std::string>{other});
    CloseResultWindowWhenShown();
    // other.txt is encrypted with a different password, so decrypting with "pw" fails on it in the
    // middle of the list.
    EncryptWith("other");
    form->ActionGroupControl()->SetItemIndex(1);
    // The order matters: a succeeds, other stops the run, and c is never tried.
    Go(std::vector<std::string>{a + ".tlk", other + ".tlk", c + ".tlk"});
    messages.shown.clear();
    resultShown = false;
    CloseResultWindowWhenShown();
    Type("pw");
    PressEnterInPassword();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Wrong password...");
    EXPECT_TRUE(resultShown);
    EXPECT_EQ(resultLines, (std::vector<std::string>{
                               "a.txt.tlk decrypted.",
                               "other.txt.tlk was not decrypted: the password is wrong; it is as it was.",
                               "c.txt.tlk was not tried: the run ended before its turn.",
                           }));
}

// Each case pairs an outcome and reason with its sentence; the line uses the base name x.bin, not
// the path. A non-empty reason is used in place of the outcome's default sentence. A Refused
// reason follows ", because", and a Failed reason follows ":" and gains a full stop when it has
// none.
TEST(ResultLines, EveryOutcomeOfAFileThatWasNotDoneHasItsSentence) {
    struct Case {
        FileOutcome outcome;
        const char* reason;
        bool encrypt;
        const char* line;
    };
    const Case cases[] = {
        {FileOutcome::Refused, "another run of Tarnlok is working on it.", true,
         "x.bin was not encrypted, because another run of Tarnlok is working on it."},
        {FileOutcome::Refused, "", false, "x.bin was not decrypted; it is as it was."},
        {FileOutcome::Failed, "", true,
         "x.bin was not encrypted: its new contents could not take its place; it is as it was."},
        {FileOutcome::Failed, "Cannot create file \"/d/x.bin.tmp\". No space left on device", true,
         "x.bin was not encrypted: Cannot create file \"/d/x.bin.tmp\". No space left on device."},
        {FileOutcome::Cancelled, "", false,
         "x.bin was not decrypted: the run was cancelled while it was worked on; it is as it was."},
        {FileOutcome::NotTried, "", true, "x.bin was not tried: the run ended before its turn."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotDoneLine(FileReport{3, "/d/x.bin", c.outcome, c.reason}, c.encrypt), c.line);
}

// 25 one-line files overflow the memo, so the vertical scroll bar has a maximum above 0 and the
// check of its value means something.
TEST_F(MainFormTest, TheResultMemoIsScrolledToItsEndBeforeItShows) {
    std::vector<std::string> files;
    for (int i = 0; i < 25; ++i) files.push_back(MakeFile("file" + std::to_string(i) + ".txt", "x"));
    Go(files);
    int scroll = -1, maximum = -2;
    test::WhenModalShows<TResultForm>([&](TResultForm* r) {
        scroll = r->Memo()->verticalScrollBar()->value();
        maximum = r->Memo()->verticalScrollBar()->maximum();
        r->OkButton()->click();
    });
    EncryptWith("p");
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(scroll, maximum);
    EXPECT_EQ(resultForm->Memo()->LineCount(), 25);
}

// ExceptionReportText adds "." only when the last character comes after "." in code order: "3" and
// "t" do, while "!" and "-" come before it. An empty message stays empty, and a text ending in
// non-ASCII bytes also gains the stop.
TEST(ExceptionReport, AppendsAFullStopAfterCharactersAboveTheFullStop) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Invalid file format", "Invalid file format."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},  // "!" is below "."
        {"Count: 3", "Count: 3."},
        {"dash-", "dash-"},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    for (const Case& c : cases) EXPECT_EQ(ExceptionReportText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace tarnlok

namespace tarnlok {
namespace {

TEST_F(MainFormTest, EscapeLeavesTheWindowOpenAndClosingItEndsTheEventLoop) {
    // Escape on the main window does not close it, unlike in the result window.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());

    bool ended = false;
    // The close is queued so that it runs inside exec(); closing the last window then ends the
    // loop with 0.
    QTimer::singleShot(0, [&] { form->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends a hung loop after 3 seconds with 99, so the test fails instead of blocking.
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
    guard.start(3000);
    ended = QApplication::exec() == 0;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace tarnlok

namespace tarnlok {
namespace {

TEST_F(MainFormTest, TheResultWindowOpensCentredOverTheMainWindowThenWhereItWasLeft) {
    form->move(100, 120);
    QApplication::processEvents();
    QPoint first, second;
    test::WhenModalShows<TResultForm>([&](TResultForm* r) {
        first = r->pos();
        r->move(first + QPoint(40, 30));
        r->OkButton()->click();
    });
    // ShowModal returns 1 when the window is closed with OK.
    EXPECT_EQ(resultForm->ShowModal(), 1);
    QRect m = form->frameGeometry();
    // Centred on the main window's frame with integer halving: a 240-wide main window and a
    // 300-wide result window give a left edge 30 left of the main window's.
    EXPECT_EQ(first, QPoint(m.left() + (m.width() - resultForm->frameGeometry().width()) / 2,
                            m.top() + (m.height() - resultForm->frameGeometry().height()) / 2));
    test::WhenModalShows<TResultForm>([&](TResultForm* r) {
        second = r->pos();
        r->close();  // through the frame
    });
    // Closing through the frame returns 2, and the window reopens where it was moved to, not
    // centred again.
    EXPECT_EQ(resultForm->ShowModal(), 2);
    EXPECT_EQ(second, first + QPoint(40, 30));
}

}  // namespace
}  // namespace tarnlok

namespace tarnlok {
namespace {

// An exception thrown from an event handler is caught at dispatch and shown as an error report
// titled "Tarnlok", with a full stop added. The FakeDialogs made here records that report.
TEST(UnhandledExceptions, AnExceptionLeavingAnEventIsReportedAndTheProgramGoesOn) {
    test::TestApp();
    FakeDialogs dialogs;
    struct Thrower : QObject {
        bool event(QEvent*) override { throw std::runtime_error("Cannot open file \"x\". No such file"); }
    } thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    ASSERT_EQ(dialogs.plain.size(), 1u);
    // "file" ends in a letter, so the report gains a full stop, as in ExceptionReportText.
    EXPECT_EQ(dialogs.plain[0].text, "Cannot open file \"x\". No such file.");
    EXPECT_EQ(dialogs.plain[0].title, "Tarnlok");
    EXPECT_EQ(dialogs.plain[0].icon, PlainIcon::Error);
}

}  // namespace
}  // namespace tarnlok
