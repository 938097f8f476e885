// The keyboard: a key belongs to the window it went down in, Escape and the
// access keys on the pages, "About" through Tab, the result window's keys,
// and the focus of the password field.
#include "skin/controls/sButton.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "tests/ui/program_windows.h"
#include "ui/sDialogs.h"

#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnlok {
namespace {

using KeyboardTest = test::MainWindowTest;

void SendKey(QWidget* to, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// Waits for the event loop to make `done` true (access keys click late).
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(5);
    return done();
}

TEST(KeyOwnership, RepeatsAndTheReleaseOfAKeyReachOnlyTheWindowItWentDownIn) {
    test::TestApp();
    struct Recorder : QWidget {
        void keyPressEvent(QKeyEvent* e) override { seen.push_back(e->isAutoRepeat() ? "repeat" : "press"); }
        void keyReleaseEvent(QKeyEvent* e) override { seen.push_back(e->isAutoRepeat() ? "up-repeat" : "up"); }
        std::vector<std::string> seen;
    } below, box;
    using Seen = std::vector<std::string>;

    // Enter goes down in the box (and closes it); the rest of it lands below.
    SendKey(&box, QEvent::KeyPress, Qt::Key_Return);
    SendKey(&below, QEvent::KeyRelease, Qt::Key_Return, true);
    SendKey(&below, QEvent::KeyPress, Qt::Key_Return, true);
    SendKey(&below, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(box.seen, Seen{"press"});
    EXPECT_TRUE(below.seen.empty());

    // A key of its own reaches the window whole, repeats included.
    SendKey(&below, QEvent::KeyPress, Qt::Key_Return);
    SendKey(&below, QEvent::KeyRelease, Qt::Key_Return, true);
    SendKey(&below, QEvent::KeyPress, Qt::Key_Return, true);
    SendKey(&below, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(below.seen, (Seen{"press", "up-repeat", "repeat", "up"}));

    // A release without a press the program saw (the key went down in
    // another program) reaches nobody.
    SendKey(&box, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(box.seen, Seen{"press"});
}

TEST_F(KeyboardTest, TheEnterThatClosesAWarningDoesNotReachThePasswordField) {
    // The skinned message box itself, counted.
    struct Counted : WindowMessageBoxes {
        int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int help) override {
            if (++count > 1) return mrOk;  // a second box would be the fault
            return tarnlok::ShowMessageBox(text, kind, buttons, help);
        }
        int count = 0;
    } boxes;
    form->SetMessages(&boxes);
    Go(std::vector<std::string>{MakeFile("a.txt", "x")});
    TsEdit* edit = form->PasswordEditControl();
    Type("one");
    form->OkButtonControl()->click();
    Type("two");

    test::WhenModalShows<TsMessageForm>([](TsMessageForm* box) { SendKey(box->focusWidget(), QEvent::KeyPress, Qt::Key_Return); });
    SendKey(edit, QEvent::KeyPress, Qt::Key_Return);
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Return);  // the mismatch warning opens, and Enter closes it
    EXPECT_EQ(boxes.count, 1);
    // Back at the first entry, the field holds a password again; the Enter
    // that closed the box is held a moment, then let go, in the field.
    Type("one");
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Return, true);
    SendKey(edit, QEvent::KeyPress, Qt::Key_Return, true);
    SendKey(edit, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(form->PasswordLabel()->Caption(), "Enter password:");
    EXPECT_EQ(edit->Text(), "one");
}

TEST_F(KeyboardTest, AccessKeysEscapeAndTabReachEveryControlOfThePages) {
    // Access keys choose the action and press "Go".
    QTest::keyClick(form.get(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return form->ActionGroupControl()->ItemIndex() == 1; }));
    QTest::keyClick(form.get(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return form->ActionGroupControl()->ItemIndex() == 0; }));
    dialogs.answer = std::vector<std::string>{MakeFile("a.txt", "x")};
    QTest::keyClick(form.get(), Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([&] { return form->PageIndex() == 1; }));

    // Escape is the password page's "Cancel".
    QTest::keyClick(form->PasswordEditControl(), Qt::Key_Escape);
    EXPECT_EQ(form->PageIndex(), 0);

    // Tab reaches "About"; Enter and Space open it.
    form->GoButton()->setFocus();
    for (int i = 0; i < 4 && form->focusWidget() != form->AboutLabel(); ++i)
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(form->focusWidget(), form->AboutLabel());
    QTest::keyClick(form->AboutLabel(), Qt::Key_Return);
    QTest::keyClick(form->AboutLabel(), Qt::Key_Space);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, AboutText());
    // The captions read as before, with their access keys marked.
    EXPECT_EQ(form->GoButton()->Caption(), "&Go");
    EXPECT_EQ(form->ActionGroupControl()->Button(1)->text(), "&Decrypt");
}

TEST_F(KeyboardTest, AStrayEnterAnswersNoToTheEmptyPasswordQuestion) {
    Go(std::vector<std::string>{MakeFile("a.txt", "x")});
    messages.reply = mrNo;
    form->OkButtonControl()->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].enterButton, std::optional<MessageButton>(mbNo));

    // The skinned box: the chosen button has the focus and takes Enter; the
    // usual Yes/No box keeps Yes.
    SkinnedMessageBoxes boxes;
    for (bool chosen : {true, false}) {
        test::WhenModalShows<TsMessageForm>(
            [](TsMessageForm* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Return); });
        const MessageButtons yesNo = ButtonSet(mbYes) | ButtonSet(mbNo);
        const int result = chosen ? boxes.Ask("Sure?", MessageKind::Confirmation, yesNo, mbNo)
                                  : boxes.ShowMessageBox("Sure?", MessageKind::Confirmation, yesNo, 0);
        EXPECT_EQ(result, chosen ? mrNo : mrYes);
    }
}

TEST_F(KeyboardTest, TheResultWindowIsReadOnlyAndEnterOrEscapeClosesIt) {
    resultForm->Clear();
    resultForm->Append("a.txt encrypted.");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        test::WhenModalShows<TResultForm>([key](TResultForm* r) {
            EXPECT_EQ(r->focusWidget(), r->OkButton());
            QTest::keyClick(r->focusWidget(), key);
        });
        EXPECT_EQ(resultForm->ShowModal(), mrOk) << key;
    }
    // Enter in the list closes the window too, and adds no line.
    test::WhenModalShows<TResultForm>([](TResultForm* r) {
        r->Memo()->setFocus();
        QTest::keyClick(r->Memo(), Qt::Key_Return);
    });
    EXPECT_EQ(resultForm->ShowModal(), mrOk);
    EXPECT_TRUE(resultForm->Memo()->isReadOnly());
    EXPECT_EQ(resultForm->Memo()->Lines(), std::vector<std::string>{"a.txt encrypted."});
}

TEST_F(KeyboardTest, TheFocusDotsOfTheButtonsStayAPixelClearOfTheirCaptions) {
    // The pixels in which two pictures of a button differ.
    auto differing = [](const QImage& a, const QImage& b) {
        std::vector<QPoint> points;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) points.emplace_back(x, y);
        return points;
    };
    for (TsButton* button : {form->OkButtonControl(), form->CancelButton(), form->GoButton()}) {
        SCOPED_TRACE(button->Caption());
        form->ShowPage(button == form->GoButton() ? 0 : 1);
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // The same without the dots (drawn far outside), then without the caption.
        button->SetFocusMargin(1000);
        const QImage withoutDots = button->grab().toImage();
        const std::string caption = button->Caption();
        button->SetCaption("");
        const QImage bare = button->grab().toImage();
        button->SetCaption(caption);
        button->SetFocusMargin(1);
        const std::vector<QPoint> ink = differing(withoutDots, bare), dots = differing(focused, withoutDots);
        ASSERT_FALSE(ink.empty());
        ASSERT_FALSE(dots.empty());
        int nearest = INT_MAX;
        for (const QPoint& d : dots)
            for (const QPoint& i : ink)
                nearest = std::min(nearest, std::max(std::abs(d.x() - i.x()), std::abs(d.y() - i.y())));
        EXPECT_GE(nearest, 2);  // a free pixel between
    }
}

TEST_F(KeyboardTest, AFocusedPasswordFieldShowsItsFocusInItsFrame) {
    Go(std::vector<std::string>{MakeFile("a.txt", "x")});
    TsEdit* edit = form->PasswordEditControl();
    ASSERT_TRUE(edit->hasFocus());
    const QColor highlight = edit->palette().color(QPalette::Active, QPalette::Highlight);
    auto frameColour = [&] { return edit->grab().toImage().pixelColor(edit->width() / 2, 0); };
    EXPECT_EQ(frameColour(), highlight);
    form->OkButtonControl()->setFocus();
    EXPECT_NE(frameColour(), highlight);
}

}  // namespace
}  // namespace tarnlok
