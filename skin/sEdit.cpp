/*
 * Implements the single-line edit. The constructor forwards textChanged to OnChange. A password
 * character is shown through a proxy style over a fresh copy of the application's style that
 * overrides only the password-character hint; the edit owns it and detaches it before deleting it.
 * keyPressEvent lets OnKeyPress replace or swallow a typed character before QLineEdit sees it, and
 * keyReleaseEvent reports OnKeyUp with a virtual key code and shift flags after QLineEdit has
 * handled the release.
 */
#include "skin/sEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyleFactory>

namespace tarnlok {

namespace {
ComponentRegistration<TsEdit> registration("TsEdit");

// The desktop's style with another password character.
class PasswordCharStyle : public QProxyStyle {
public:
    // The hint is answered with c_ as an int.
    PasswordCharStyle(QStyle* base, char16_t c) : QProxyStyle(base), c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return c_;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    char16_t c_;
};

// Only Shift, Alt and Control are mapped; any other modifier adds nothing.
unsigned ShiftOf(Qt::KeyboardModifiers m) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}
}  // namespace

// Qt's codes for 0-9 and A-Z equal their ASCII codes, so they pass through unchanged: Qt::Key_A
// gives 65. Both Return and keypad Enter give 13; any other key gives 0.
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
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
    return 0;
}

TsEdit::TsEdit(TComponent* owner) : TsSkinnedControl<QLineEdit>(owner) {
    props_.skinSection = "EDIT";
    QObject::connect(this, &QLineEdit::textChanged, [this] {
        if (onChange_) CallHandler([this] { onChange_(this); });
    });
}

TsEdit::~TsEdit() {
    if (passwordStyle_) {
        // Detaching first puts the widget back on the application style before its own style is
        // deleted.
        setStyle(nullptr);
        delete passwordStyle_;
    }
}

// Zero or a negative length means no limit and becomes 32767, QLineEdit's own default.
void TsEdit::SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }

void TsEdit::SetPasswordChar(char16_t c) {
    passwordChar_ = c;
    // Zero turns masking off, but an installed style stays in place.
    if (c == 0) {
        setEchoMode(QLineEdit::Normal);
        return;
    }
    if (!passwordStyle_) {
        // A new style made from the application style's name serves as the base, and the proxy
        // takes ownership of it.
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
        // More than one UTF-16 unit is rejected; an empty string means no password character.
        if (s.size() > 1) throw EFormError("a password character is one character");
        SetPasswordChar(s.isEmpty() ? 0 : s[0].unicode());
    } else if (name == "ReadOnly") {
        setReadOnly(v.AsBoolean());
    } else if (name == "BoundLabel.Active") {
        // Only a false value is accepted.
        if (v.AsBoolean()) throw EFormError("bound labels are not supported");
    } else {
        return TsSkinnedControl<QLineEdit>::SetProperty(name, v);
    }
    return true;
}

bool TsEdit::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnKeyPress") onKeyPress_ = HandlerAs<TKeyPressEvent>(handler, event);
    else if (event == "OnKeyUp") onKeyUp_ = HandlerAs<TKeyEvent>(handler, event);
    else if (event == "OnChange") onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else return TsSkinnedControl<QLineEdit>::SetEvent(event, handler);
    return true;
}

void TsEdit::keyPressEvent(QKeyEvent* event) {
    // Only key presses carrying text reach the handler; keys such as the arrows skip it.
    if (onKeyPress_ && !event->text().isEmpty()) {
        char16_t key = event->text()[0].unicode();
        char16_t typed = key;
        // The handler may change key: 0 swallows the press, another character replaces it.
        CallHandler([&] { onKeyPress_(this, key); });
        if (key == 0) {
            // Swallowed: neither inserted nor passed on to the form.
            event->accept();
            return;
        }
        if (key != typed) {
            QKeyEvent replaced(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(key)));
            TsSkinnedControl<QLineEdit>::keyPressEvent(&replaced);
            return;
        }
    }
    TsSkinnedControl<QLineEdit>::keyPressEvent(event);
}

void TsEdit::keyReleaseEvent(QKeyEvent* event) {
    TsSkinnedControl<QLineEdit>::keyReleaseEvent(event);
    // Auto-repeated releases are skipped, so one OnKeyUp comes per physical release.
    if (event->isAutoRepeat() || !onKeyUp_) return;
    int key = VirtualKeyCode(event->key());
    unsigned shift = ShiftOf(event->modifiers());
    CallHandler([&] { onKeyUp_(this, key, shift); });
}

}  // namespace tarnlok
