/*
 * A single-line edit that, while skinned and not hot, shows its whole look from the cached image.
 * Once hot, it lets the native QLineEdit draw text and caret inside the skin's frame, which is
 * copied back from that cache. The look compares the displayed text, focus, size and font, so a
 * change to any of them repaints the cache. Key handlers from the form can rewrite or swallow
 * typed characters. A password field overwrites its old text's buffer before replacing it.
 */
#include "skin/controls/sEdit.h"

#include "skin/controls/sCtrlPaint.h"
#include "crypto/wipe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tarnlok {

namespace {
// The desktop's style with another password character.
class PasswordCharStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style passed in.
    PasswordCharStyle(QStyle* base, char16_t c) : QProxyStyle(base), c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return c_;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    char16_t c_;
};

// Maps the modifier keys onto the ssShift, ssAlt and ssCtrl bits the OnKeyUp handler receives.
unsigned ShiftOf(Qt::KeyboardModifiers m) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}
}  // namespace

int VirtualKeyCode(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    // Qt's codes for digits and letters equal their upper-case ASCII values, so Key_A gives 65,
    // while a key such as F1 gives 0.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    return 0;
}

TsEdit::TsEdit(TComponent* owner) : TsTextBoxControl<QLineEdit, TsEditLook>(owner) {
    props_.skinSection = "EDIT";
    QObject::connect(this, &QLineEdit::textChanged, [this](const QString& text) {
        // An emptied password field keeps nothing of the password: its undo
        // history, which holds every character typed and removed, goes with
        // the text set afresh. (Undo offers nothing in an empty password
        // field anyway.)
        if (text.isEmpty() && echoMode() != QLineEdit::Normal) setText(QString());
        // Each change of the text, typed or set in code, reaches OnChange through CallHandler.
        if (onChange_) CallHandler([this] { onChange_(this); });
    });
}

TsEdit::~TsEdit() {
    if (passwordStyle_) {
        // The widget goes back to the application style before the proxy, and the base style it
        // owns, are deleted, so it never points at a freed style.
        setStyle(nullptr);
        delete passwordStyle_;
    }
}

void TsEdit::SetText(const std::string& newText) {
    if (echoMode() != QLineEdit::Normal) {
        // The text's characters are overwritten where they lie, in the
        // buffer the edit shares with this copy, before the edit lets go
        // of it; nothing is drawn in between. The whole buffer is wiped,
        // since characters removed earlier may linger beyond the text's end.
        QString old = text();
        if (!old.isEmpty()) {
            // The wipe covers the whole allocation from the text's first character: with capacity
            // 16 and nothing free in front, that is 32 bytes.
            const qsizetype room = old.capacity() - old.data_ptr().freeSpaceAtBegin();
            WipeBytes(const_cast<QChar*>(old.constData()), static_cast<size_t>(room) * sizeof(QChar));
        }
    }
    setText(QString::fromStdString(newText));
}

// 32767 is QLineEdit's own default, so 0 or a negative length sets no practical limit.
void TsEdit::SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }

void TsEdit::SetPasswordChar(char16_t c) {
    passwordChar_ = c;
    if (c == 0) {
        setEchoMode(QLineEdit::Normal);
        return;
    }
    if (!passwordStyle_) {
        // The base is a fresh instance of the application's style, since the proxy takes ownership
        // of its base and the application's own style must not be handed over.
        passwordStyle_ = new PasswordCharStyle(QStyleFactory::create(QApplication::style()->name()), c);
        setStyle(passwordStyle_);
    }
    setEchoMode(QLineEdit::Password);
}

bool TsEdit::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Text") {
        SetText(v.AsString());
    } else if (name == "MaxLength") {
        SetMaxLength(static_cast<int>(v.AsInteger()));
    } else if (name == "PasswordChar") {
        QString s = QString::fromStdString(v.AsString());
        // At most one UTF-16 unit is allowed, so a character outside the basic plane, which takes
        // two, is refused too. An empty string clears the password character.
        if (s.size() > 1) throw EFormError("a password character is one character");
        SetPasswordChar(s.isEmpty() ? 0 : s[0].unicode());
    } else {
        return TsTextBoxControl<QLineEdit, TsEditLook>::SetProperty(name, v);
    }
    return true;
}

bool TsEdit::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnKeyPress") onKeyPress_ = HandlerAs<TKeyPressEvent>(handler, event);
    else if (event == "OnKeyUp") onKeyUp_ = HandlerAs<TKeyEvent>(handler, event);
    else if (event == "OnChange") onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else return TsTextBoxControl<QLineEdit, TsEditLook>::SetEvent(event, handler);
    return true;
}

void TsEdit::keyPressEvent(QKeyEvent* event) {
    // Only keys that produce text reach OnKeyPress; arrows and function keys go straight to the
    // edit.
    if (onKeyPress_ && !event->text().isEmpty()) {
        char16_t key = event->text()[0].unicode();
        char16_t typed = key;
        // The handler gets key by reference and may change it.
        CallHandler([&] { onKeyPress_(this, key); });
        if (key == 0) {
            // Swallowed: neither inserted nor passed on to the form.
            event->accept();
            return;
        }
        // A replaced character, say 'a' turned into 'A', is inserted through a new event with key
        // code 0, the same modifiers and only the new text.
        if (key != typed) {
            QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(key)));
            TsTextBoxControl<QLineEdit, TsEditLook>::keyPressEvent(&replaced);
            return;
        }
    }
    TsTextBoxControl<QLineEdit, TsEditLook>::keyPressEvent(event);
}

void TsEdit::keyReleaseEvent(QKeyEvent* event) {
    TsTextBoxControl<QLineEdit, TsEditLook>::keyReleaseEvent(event);
    // The base handles the release first. Auto-repeat releases are skipped, so OnKeyUp fires once
    // per physical release.
    if (event->isAutoRepeat() || !onKeyUp_) return;
    int key = VirtualKeyCode(event->key());
    unsigned shift = ShiftOf(event->modifiers());
    CallHandler([&] { onKeyUp_(this, key, shift); });
}

// ---- the skinned look ----

QString TsEdit::DisplayText() const {
    // With '*' set, "abc" shows as "***", so the text itself never reaches the cache.
    if (passwordChar_ != 0) return QString(text().size(), QChar(passwordChar_));
    // A masked edit without a password character of its own writes nothing.
    if (echoMode() != QLineEdit::Normal) return QString();
    return text();
}

TsEdit::Look TsEdit::CurrentLook() const {
    // Every field is compared against painted_, so any change repaints the cache, including size
    // and font, which reflow the text.
    Look look;
    look.hot = SkinData.Hot();
    look.focused = hasFocus();
    look.enabled = isEnabled();
    look.text = DisplayText();
    look.size = size();
    look.font = font();
    return look;
}

void TsEdit::PaintText(QImage& cache, const Look& look) {
    if (look.focused) {
        // The focus shows as plainly as on a button: the frame in the
        // desktop's highlight colour.
        QPainter p(&cache);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen on a rectangle 1 pixel in covers exactly the outer 2 pixels. These are the
        // strips PaintControl later copies over the native edit.
        p.drawRect(QRectF(cache.rect()).adjusted(1, 1, -1, -1));
    }
    // At 6 pixels or less, the 3-pixel insets leave no room to write.
    if (look.text.isEmpty() || width() <= 6 || height() <= 6) return;
    QPainter p(&cache);
    p.setFont(font());
    p.setClipRect(3, 3, width() - 6, height() - 6);
    TsRect r{3, 3, width() - 3, height() - 3};
    WriteTextEx(p, look.text, look.enabled, look.hot, SkinData.SkinIndex, DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX,
                r);
}

void TsEdit::ApplySkinnedFrame(bool skinned) {
    if (skinned) {
        // The native text lands where the skin writes it: 3 pixels in.
        setFrame(false);
        setTextMargins(1, 2, 1, 2);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        setFrame(true);
        setTextMargins(0, 0, 0, 0);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void TsEdit::PaintControl(QPaintEvent* event) {
    if (!SkinData.Skinned()) {
        UseSkinnedFrame(false);
        TsTextBoxControl<QLineEdit, TsEditLook>::PaintControl(event);
        return;
    }
    // While the skin is updating or not ready, nothing is drawn at all.
    if (SkinData.Updating || !GlobalSkinData().Ready) return;
    UseSkinnedFrame(true);
    // This is taken before the hot test, so the cache is current for both ways of showing the
    // edit.
    const QImage& cache = SkinnedLook();
    // When not hot, the cached image, text included, is the whole look.
    if (!SkinData.Hot()) {
        QPainter painter(this);
        SkinData.CopyToScreen(painter);
        return;
    }
    // Focused: the native edit draws its text and caret inside the skin's frame.
    const QColor base = SetTextAreaColor(*this, SectionOf(SkinData).HotColor);
    {
        QPainter painter(this);
        // The interior is filled 2 pixels in, inside the frame, before the native edit paints on
        // top of it.
        painter.fillRect(rect().adjusted(2, 2, -2, -2), base);
    }
    TsTextBoxControl<QLineEdit, TsEditLook>::PaintControl(event);
    QPainter painter(this);
    // The frame goes last so it covers the native edit's edges.
    CopyFrameStrips(painter, cache, 2);
}

bool TsEdit::event(QEvent* e) {
    if (e->type() == TsSkinMessageEvent::EventType()) {
        const TMessage& m = static_cast<TsSkinMessageEvent*>(e)->Message;
        if (m.Msg == SM_REMOVESKIN) UseSkinnedFrame(false);
        if (m.Msg == SM_REMOVESKIN || m.Msg == SM_REFRESH) update();
        // Skin messages are consumed here and never reach the base class.
        return true;
    }
    if (e->type() == QEvent::Show) SkinData.BGChanged = true;  // what lies behind may have changed meanwhile
    return TsTextBoxControl<QLineEdit, TsEditLook>::event(e);
}

void TsEdit::leaveEvent(QEvent* event) {
    TsTextBoxControl<QLineEdit, TsEditLook>::leaveEvent(event);
    SkinData.MouseAbove = false;
    // Leaving can end a hot look, so the cache is marked stale.
    Changed();
}

void TsEdit::changeEvent(QEvent* event) {
    TsTextBoxControl<QLineEdit, TsEditLook>::changeEvent(event);
    // A new enabled state or font changes the look.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) Changed();
}

}  // namespace tarnlok
