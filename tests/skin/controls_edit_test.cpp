// The skinned single-line edit: what it writes in place of a password, the
// frame it keeps round the native text while focused, the properties it
// must not lose to the skin, and the undo history of an emptied password.
#include "controls_fixtures.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"

#include <QKeyEvent>

using namespace tarnlok;
using controls_test::BuiltInSkin;

namespace {

TsEdit* AddEdit(TForm& form, QRect place) {
    auto* e = new TsEdit(&form);
    e->SetParentComponent(&form);
    e->setGeometry(place);
    e->ensurePolished();
    return e;
}

}  // namespace

using SkinnedEdit = BuiltInSkin;

TEST_F(SkinnedEdit, PasswordShowsOneMaskCharacterPerCharacter) {
    TsEdit* password = AddEdit(*form, {8, 22, 209, 21});
    password->SetMaxLength(16);
    password->SetPasswordChar(u'*');
    password->SetText("abc");
    TsEdit* stars = AddEdit(*form, {8, 60, 209, 21});
    stars->SetText("***");
    ASSERT_TRUE(password->SkinData.Skinned());

    EXPECT_EQ(password->DisplayText(), QString("***"));
    const QImage look = password->SkinnedLook().copy();
    EXPECT_EQ(look, stars->SkinnedLook());
    stars->SetText("abc");
    EXPECT_NE(look, stars->SkinnedLook());

    // The skin leaves the edit's limits alone, also across a change of skin.
    manager->SetActive(false);
    manager->SetActive(true);
    EXPECT_TRUE(password->SkinData.Skinned());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->maxLength(), 16);
    password->SetText("0123456789abcdefXYZ");
    EXPECT_EQ(password->Text(), "0123456789abcdef");
    EXPECT_EQ(password->DisplayText(), QString(16, QChar('*')));
}

TEST_F(SkinnedEdit, FocusedEditKeepsTheSkinnedFrameRoundTheNativeText) {
    TsEdit* edit = AddEdit(*form, {8, 22, 209, 21});
    edit->SetText("hello");
    TsButton* button = new TsButton(form.get());
    button->SetParentComponent(form.get());
    button->setGeometry(8, 60, 60, 22);
    ShowForm();

    button->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit->SkinData.Hot());
    // Not focused: the whole edit is the skin's picture.
    EXPECT_EQ(controls_test::Shown(edit), edit->SkinnedLook());

    edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->SkinData.Hot());
    const QImage cache = edit->SkinnedLook().copy();
    const QImage shown = controls_test::Shown(edit);
    ASSERT_EQ(shown.size(), cache.size());
    const int w = cache.width(), h = cache.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x >= 2 && y >= 2 && x < w - 2 && y < h - 2) continue;
            ASSERT_EQ(shown.pixel(x, y), cache.pixel(x, y)) << x << "," << y;
        }
    }
    // Inside, the native edit on the section's hot colour (white for EDIT).
    EXPECT_EQ(shown.pixelColor(w - 5, h / 2), QColor(Qt::white));

    // The native text stands where the skin writes it, so that it does not
    // jump when the focus comes and goes.
    // (Looked for in the first letter, clear of the caret at the end.)
    auto firstInkColumn = [](const QImage& img) {
        for (int x = 2; x < img.width() / 2; ++x)
            for (int y = 2; y < img.height() - 2; ++y)
                if (qGray(img.pixel(x, y)) < 128) return x;
        return -1;
    };
    auto firstInkRow = [&](const QImage& img) {
        const int x0 = firstInkColumn(img);
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = x0; x < x0 + 3; ++x)
                if (qGray(img.pixel(x, y)) < 128) return y;
        return -1;
    };
    ASSERT_NE(firstInkColumn(cache), -1);
    EXPECT_NEAR(firstInkColumn(shown), firstInkColumn(cache), 1);
    EXPECT_NEAR(firstInkRow(shown), firstInkRow(cache), 1);

    // Losing the focus paints it whole from the skin again.
    button->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(controls_test::Shown(edit), edit->SkinnedLook());
}

TEST_F(SkinnedEdit, WithoutSkinItIsThePlainEdit) {
    TsEdit* edit = AddEdit(*form, {8, 22, 209, 21});
    ShowForm();
    EXPECT_FALSE(edit->hasFrame());  // the skin draws the frame
    manager->SetActive(false);
    QApplication::processEvents();
    controls_test::Shown(edit);
    EXPECT_TRUE(edit->hasFrame());
    EXPECT_TRUE(edit->SkinnedLook().isNull());
}

TEST_F(SkinnedEdit, AnEmptiedPasswordKeepsNothingToUndo) {
    TsEdit* edit = AddEdit(*form, {8, 22, 209, 21});
    auto typeThenEmpty = [edit](const QString& text) {
        for (QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &key);
        }
        ASSERT_EQ(edit->text(), text);
        edit->selectAll();
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &backspace);
        ASSERT_EQ(edit->text(), QString());
    };
    edit->SetPasswordChar(u'*');
    typeThenEmpty("secret");
    // Shown plainly again, the edit has no history that could bring it back.
    edit->SetPasswordChar(0);
    edit->undo();
    EXPECT_EQ(edit->Text(), "");

    // A plain edit keeps its history.
    typeThenEmpty("plain");
    edit->undo();
    EXPECT_EQ(edit->Text(), "plain");
}
