// The message box: its layout arithmetic, title and icon by kind, the Enter
// and Escape buttons, and access-key marks in the text.
#include "skin/controls/sButton.h"
#include "skin/controls/sLabel.h"
#include "tests/ui/ui_support.h"
#include "ui/sDialogs.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnlok {
namespace {

// MulDiv rounds halves away from zero: 12*13/8 is 19.5 and gives 20, its negative gives -20, and
// 14*13/8 is 22.75 and gives 23.
TEST(MessageBoxLayout, MetricsAndTheWarningExample) {
    EXPECT_EQ(MulDiv(12, 13, 8), 20);  // 19.5 rounds up
    EXPECT_EQ(MulDiv(-12, 13, 8), -20);
    EXPECT_EQ(MulDiv(14, 13, 8), 23);

    // The expected metrics all come from the arguments 6 and 13; the layouts below are checked
    // against these numbers.
    MessageMetrics m = ComputeMessageMetrics(6, 13);
    EXPECT_EQ(m.horizontalMargin, 24);
    EXPECT_EQ(m.verticalMargin, 20);
    EXPECT_EQ(m.horizontalSpacing, 15);
    EXPECT_EQ(m.verticalSpacing, 16);
    EXPECT_EQ(m.buttonWidth, 75);
    EXPECT_EQ(m.buttonHeight, 23);
    EXPECT_EQ(m.buttonSpacing, 6);

    // Width is 24 + 32 + 15 + 200 + 24 = 295, so the text starts at 24 + 32 + 15 = 71. The icon's
    // 32 outgrows the text's 13, so height is 20 + 32 + 16 + 23 + 20 = 111, with the buttons at 20
    // + 32 + 16 = 68. The lone button is centred: (295 - 75) / 2 = 110.
    MessageLayout l = LayoutMessageBox(m, QSize(200, 13), true, 1, 75);
    EXPECT_EQ(l.client, QSize(295, 111));
    EXPECT_EQ(l.icon, QRect(24, 20, 32, 32));
    EXPECT_EQ(l.text, QRect(71, 20, 200, 13));
    ASSERT_EQ(l.buttons.size(), 1u);
    EXPECT_EQ(l.buttons[0], QRect(110, 68, 75, 23));
}

TEST(MessageBoxLayout, WithoutIconTheTextStartsAtTheMarginAndButtonsCanSetTheWidth) {
    MessageMetrics m = ComputeMessageMetrics(6, 13);
    // The button row here is 3 * 80 + 2 * 6 = 252 wide, the text only 40, so the row sets the
    // client width.
    MessageLayout l = LayoutMessageBox(m, QSize(40, 26), false, 3, 80);
    EXPECT_TRUE(l.icon.isNull());
    EXPECT_EQ(l.text.topLeft(), QPoint(24, 20));
    // Three buttons of 80 with two gaps of 6 are wider than the text.
    EXPECT_EQ(l.client, QSize(252 + 48, 26 + 23 + 16 + 40));
    ASSERT_EQ(l.buttons.size(), 3u);
    // The row begins below the 26-high text at 20 + 26 + 16 = 62. It fills the width between the
    // margins, so it starts at the left margin.
    EXPECT_EQ(l.buttons[0].topLeft(), QPoint(24, 26 + 20 + 16));
    // Each button after the first moves right by its width plus the gap, 80 + 6.
    EXPECT_EQ(l.buttons[2].left(), 24 + 2 * 86);
    // No buttons: a box only its frame can close.
    EXPECT_TRUE(LayoutMessageBox(m, QSize(40, 13), false, 0, 75).buttons.empty());
}

class MessageFormTest : public ::testing::Test {
protected:
    // Runs before every test of this fixture, since each one builds real form widgets.
    void SetUp() override { test::TestApp(); }
};

TEST_F(MessageFormTest, TitleIconAndTextFollowTheKind) {
    struct Case {
        MessageKind kind;
        const char* title;
        bool icon;
    };
    // Every kind but Custom gets a 32 by 32 icon and a title of its own. Custom takes the
    // program's name as its title and has no icon.
    const Case cases[] = {{MessageKind::Warning, "Warning", true},
                          {MessageKind::Error, "Error", true},
                          {MessageKind::Information, "Information", true},
                          {MessageKind::Confirmation, "Confirm", true},
                          {MessageKind::Custom, "Tarnlok", false}};
    for (const Case& c : cases) {
        TsMessageForm box("Some text", c.kind, ButtonSet(mbOK));
        EXPECT_EQ(box.windowTitle().toStdString(), c.title);
        EXPECT_EQ(box.Image() != nullptr, c.icon) << c.title;
        if (c.icon) {
            EXPECT_EQ(box.Image()->pixmap().size(), QSize(32, 32));
        }
        // The form places its label and sizes itself from the same computed layout that the layout
        // tests check.
        EXPECT_EQ(box.MessageLabel()->geometry(), box.Layout().text);
        EXPECT_EQ(box.ClientSize(), box.Layout().client);
    }
}

TEST_F(MessageFormTest, ButtonsStandInTableOrderWithTheirCaptionsAndOneWidth) {
    // The set lists Cancel, Yes, NoToAll and No, yet the buttons come out as Yes, No, Cancel,
    // NoToAll: the order follows the button table, not the order of the arguments.
    TsMessageForm box("Question?", MessageKind::Confirmation,
                      ButtonSet(mbCancel) | ButtonSet(mbYes) | ButtonSet(mbNoToAll) | ButtonSet(mbNo));
    const auto& buttons = box.Buttons();
    ASSERT_EQ(buttons.size(), 4u);
    std::vector<std::string> names, captions;
    for (TsBitBtn* b : buttons) {
        names.push_back(b->Name());
        captions.push_back(b->Caption());
        EXPECT_EQ(b->width(), buttons[0]->width());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Yes", "No", "Cancel", "NoToAll"}));
    // Captions carry an ampersand before the access key, and Cancel has none. NoToAll takes its
    // key from the "o" because "N" already belongs to No.
    EXPECT_EQ(captions, (std::vector<std::string>{"&Yes", "&No", "Cancel", "N&o to All"}));
    EXPECT_EQ(buttons[0]->ModalResult(), 6);
    EXPECT_EQ(buttons[3]->ModalResult(), 9);
    EXPECT_EQ(box.DefaultButton(), buttons[0]);  // Yes, as there is no OK
    EXPECT_EQ(box.CancelButton(), buttons[2]);   // Cancel
    // Buttons stand left to right in that same order.
    for (size_t i = 1; i < buttons.size(); ++i) EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
}

TEST_F(MessageFormTest, EnterAndEscapeCloseTheOkBoxWithOne) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        test::WhenModalShows<TsMessageForm>([key](TsMessageForm* box) {
            // The only button already has focus when the box opens, so the key goes to it.
            EXPECT_EQ(box->focusWidget(), box->Buttons().front());
            QTest::keyClick(box->focusWidget(), key);
        });
        // Both Enter and Escape give 1 here, because the lone OK button is both the default and
        // the cancel button.
        EXPECT_EQ(ShowMessageBox("File \"a.txt\" is not a Tarnlok file.", MessageKind::Warning, ButtonSet(mbOK), 0),
                  1)
            << key;
    }
}

TEST_F(MessageFormTest, ClosingThroughTheFrameGivesTwoAndHelpLeavesTheBoxOpen) {
    test::WhenModalShows<TsMessageForm>([](TsMessageForm* box) {
        // Help comes after OK in the table, so it is the last button. Clicking it does not close
        // the box.
        box->Buttons().back()->click();  // Help
        EXPECT_TRUE(box->isVisible());
        box->close();
    });
    // Closing through the frame, with no button pressed, gives 2.
    EXPECT_EQ(ShowMessageBox("Help?", MessageKind::Information, ButtonSet(mbOK) | ButtonSet(mbHelp), 0), 2);
}

TEST_F(MessageFormTest, AnAmpersandMarksAnAccessKeyAndLongTextWraps) {
    TsMessageForm plain("Tom and Jerry", MessageKind::Custom, ButtonSet(mbOK));
    TsMessageForm marked("Tom &and Jerry", MessageKind::Custom, ButtonSet(mbOK));
    // The mark takes no room of its own.
    EXPECT_EQ(marked.Layout().text.width(), plain.Layout().text.width());

    std::string longText;
    // 200 words make 1000 characters on one line.
    for (int i = 0; i < 200; ++i) longText += "word ";
    TsMessageForm wrapped(longText, MessageKind::Warning, ButtonSet(mbOK));
    // The text is kept to at most half the screen's width, so it wraps onto more than three lines.
    EXPECT_LE(wrapped.Layout().text.width(), ScreenSize().width() / 2);
    EXPECT_GT(wrapped.Layout().text.height(), 3 * QFontMetrics(wrapped.font()).height());

    // A single word wider than that is not broken; the text grows to hold it.
    TsMessageForm wide(std::string(400, 'W'), MessageKind::Warning, ButtonSet(mbOK));
    EXPECT_GT(wide.Layout().text.width(), ScreenSize().width() / 2);
    // One font line high: the long word stays on a single line.
    EXPECT_EQ(wide.Layout().text.height(), QFontMetrics(wide.font()).height());

    // CR LF breaks lines.
    TsMessageForm twoLines("one\r\ntwo", MessageKind::Custom, ButtonSet(mbOK));
    // Two font lines, one for each side of the CR LF.
    EXPECT_EQ(twoLines.Layout().text.height(), 2 * QFontMetrics(twoLines.font()).height());
}

}  // namespace
}  // namespace tarnlok
