// No copy of a password stays in the process once the window has no more
// use for it: searched in the process's own memory while the result window,
// the "Wrong password..." box or the mismatch warning is open.
#include "engine/codepage.h"
#include "skin/controls/sGroupBox.h"
#include "tests/support/memory.h"
#include "tests/ui/program_windows.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnlok {
namespace {

constexpr uint8_t kMask = 0x5A;

// A password of 16 characters that cannot occur by chance, two of them
// outside ASCII so that its UTF-8, Windows-1252 and UTF-16 forms differ.
// Kept masked: the test holds no plain copy of its own.
struct MaskedPassword {
    std::u16string masked;  // each character XOR 0x5A5A

    static MaskedPassword Of(std::initializer_list<char16_t> characters) {
        MaskedPassword p;
        for (char16_t c : characters) p.masked.push_back(static_cast<char16_t>(c ^ 0x5A5A));
        return p;
    }
    char16_t At(size_t i) const { return static_cast<char16_t>(masked[i] ^ 0x5A5A); }

    // The password in every form a copy could take, each byte XOR kMask.
    std::vector<std::string> Patterns() const {
        std::string utf16, utf8, cp1252;
        for (size_t i = 0; i < masked.size(); ++i) {
            const char16_t c = At(i);
            utf16 += static_cast<char>((c & 0xFF) ^ kMask);
            utf16 += static_cast<char>((c >> 8) ^ kMask);
            cp1252 += static_cast<char>(*ToWindows1252(c) ^ kMask);
            if (c < 0x80) {
                utf8 += static_cast<char>(c ^ kMask);
            } else if (c < 0x800) {
                utf8 += static_cast<char>((0xC0 | (c >> 6)) ^ kMask);
                utf8 += static_cast<char>((0x80 | (c & 0x3F)) ^ kMask);
            } else {
                utf8 += static_cast<char>((0xE0 | (c >> 12)) ^ kMask);
                utf8 += static_cast<char>((0x80 | ((c >> 6) & 0x3F)) ^ kMask);
                utf8 += static_cast<char>((0x80 | (c & 0x3F)) ^ kMask);
            }
        }
        return {utf16, utf8, cp1252};
    }
};

class PasswordMemoryTest : public test::MainWindowTest {
protected:
    // Typed one key at a time, as a user would.
    void TypeMasked(const MaskedPassword& p) {
        for (size_t i = 0; i < p.masked.size(); ++i)
            QTest::sendKeyEvent(QTest::Click, form->PasswordEditControl(), Qt::Key_unknown, QString(QChar(p.At(i))),
                                Qt::NoModifier);
    }
    size_t CopiesOf(const MaskedPassword& p) { return test::CountInProcessMemory(p.Patterns(), kMask); }

    const MaskedPassword password = MaskedPassword::Of(
        {u'T', u'q', u'7', u'#', u'Z', u'\u00E9', u'!', u'w', u'R', u'\u20AC', u'9', u'k', u'x', u'%', u'L', u'm'});
    const MaskedPassword other = MaskedPassword::Of(
        {u'P', u'v', u'3', u'$', u'\u00DF', u'b', u'Q', u'8', u'\u2122', u'y', u'J', u'&', u'2', u'h', u'W', u'c'});
};

TEST_F(PasswordMemoryTest, NoCopyOfThePasswordIsLeftOnceTheWindowIsDoneWithIt) {
    // The search itself finds a copy that is there.
    form->PasswordEditControl()->setFocus();
    Go(std::vector<std::string>{MakeFile("a.txt", "contents")});
    TypeMasked(password);
    ASSERT_GE(CopiesOf(password), 1u);

    // Encrypting: the password typed twice; none left while the result shows.
    form->OkButtonControl()->click();
    TypeMasked(password);
    size_t whileResultShows = SIZE_MAX;
    test::WhenModalShows<TResultForm>([&](TResultForm* r) {
        whileResultShows = CopiesOf(password);
        r->OkButton()->click();
    });
    form->OkButtonControl()->click();
    EXPECT_EQ(whileResultShows, 0u);

    // Confirmed differently: neither is left while the warning shows.
    Go(std::vector<std::string>{MakeFile("b.txt", "contents")});
    TypeMasked(password);
    form->OkButtonControl()->click();
    TypeMasked(other);
    size_t whileMismatchShows = SIZE_MAX;
    messages.onShow = [&] { whileMismatchShows = CopiesOf(password) + CopiesOf(other); };
    form->OkButtonControl()->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(whileMismatchShows, 0u);

    // Decrypting with a wrong password: none left while "Wrong password..." shows.
    form->CancelButton()->click();
    form->ActionGroupControl()->SetItemIndex(1);
    Go(std::vector<std::string>{dir / "a.txt.tlk"});
    TypeMasked(other);
    size_t whileWrongShows = SIZE_MAX;
    messages.onShow = [&] { whileWrongShows = CopiesOf(password) + CopiesOf(other); };
    form->OkButtonControl()->click();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Wrong password...");
    EXPECT_EQ(whileWrongShows, 0u);
}

}  // namespace
}  // namespace tarnlok
