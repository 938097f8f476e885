// The skinned frames of the program's windows: the main window shows only
// a close button, the result window none, the message box closes through
// its frame with result 2, and every client area keeps its size.
#include "skin/frame/sSkinProvider.h"
#include "tests/ui/program_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/ciresult.h"
#include "ui/main.h"
#include "ui/sDialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnlok {
namespace {

class FrameWindowsTest : public test::ProgramWindowsTest {
protected:
    static TsSkinProvider* Provider(TComponent& owner) {
        return dynamic_cast<TsSkinProvider*>(owner.FindComponent("sSkinProvider1"));
    }
};

TEST_F(FrameWindowsTest, MainWindowHasOnlyTheCloseButton) {
    TsSkinProvider* p = Provider(*form);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Skinned());
    EXPECT_EQ(p->SkinData.SkinSection(), "FORM");
    EXPECT_FALSE(p->MakeSkinMenu);
    EXPECT_EQ(p->VisibleButtonCount(), 1);
    EXPECT_FALSE(p->ButtonRect(HTCLOSE).isEmpty());
    EXPECT_TRUE(p->ButtonRect(HTMINBUTTON).isEmpty());
    EXPECT_TRUE(p->ButtonRect(HTMAXBUTTON).isEmpty());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->ClientArea()->size(), QSize(232, 83));
    EXPECT_EQ(form->size() - form->ClientArea()->size(), QSize(8, 31));
}

TEST_F(FrameWindowsTest, ResultWindowHasNoCaptionButtons) {
    TsSkinProvider* p = Provider(*resultForm);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Skinned());
    EXPECT_EQ(p->VisibleButtonCount(), 0);
    const QPoint corner(resultForm->width() - 10, 10);
    EXPECT_EQ(p->HitTest(corner), HTCAPTION);
    // The 3-pixel band lies between the frame and the client area.
    EXPECT_EQ(resultForm->ClientArea()->geometry(), QRect(4 + 3, 27 + 3, 283, 193));
}

TEST_F(FrameWindowsTest, MessageBoxClosedThroughItsFrameAnswersTwo) {
    TsMessageForm box("Some text", MessageKind::Warning, ButtonSet(mbOK));
    TsSkinProvider* p = box.SkinProvider();
    const QSize client = box.ClientArea()->size();
    bool clicked = false;
    test::WhenModalShows<TsMessageForm>([&](TsMessageForm* shown) {
        EXPECT_EQ(p->SkinData.SkinSection(), "DIALOG");
        ASSERT_TRUE(p->Skinned());
        // The dialog section borrows the standard frame's close button.
        const QRect close = p->ButtonRect(HTCLOSE);
        ASSERT_FALSE(close.isEmpty());
        EXPECT_EQ(close.size(), QSize(18, 18));
        QTest::mouseMove(shown, close.center());
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, close.center());
        clicked = true;
    });
    EXPECT_EQ(box.Execute(0), mrCancel);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(box.ClientArea()->size(), client);
}

}  // namespace
}  // namespace tarnlok
