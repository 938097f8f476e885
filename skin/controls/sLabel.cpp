/*
 * Implements the label's text, sizing, clicking and accessibility. The setters that change the
 * caption, wrapping or accelerator display call AdjustBounds, which resizes the label to the
 * caption as measured with TextFlags(), and then repaint. A left-button press and release inside
 * the label, or Enter or Space while it has focus, ends in Click(), which runs onClick_ only when
 * one is set. AccessibleLabel reads the caption and Clickable() from the label, so assistive
 * technology gets the linked state and a press action exactly when a click handler is set.
 */
#include "skin/controls/sLabel.h"

#include "skin/controls/sAccessible.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tarnlok {

namespace {

// A label reads as its text; one that reacts to a click is a link.
class AccessibleLabel : public QAccessibleWidget {
public:
    // The role is picked once, from Clickable() when the interface is made; state() and
    // actionNames() check Clickable() again on every call.
    explicit AccessibleLabel(TsLabel* label)
        : QAccessibleWidget(label, label->Clickable() ? QAccessible::Link : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // An explicit accessibleName wins; the caption serves as the name only when none is set.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const QString caption = QString::fromStdString(Label()->Caption());
            // With mnemonics shown, the caption is passed through AccessibleText, since the drawn
            // text treats "&" as an access-key marker.
            return (Label()->TextFlags() & Qt::TextShowMnemonic) ? AccessibleText(caption) : caption;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Label()->Clickable()) s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Label()->Clickable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        // A press from assistive technology runs the same Click() as the mouse, but only while the
        // label is clickable and enabled; any other action goes to the base.
        if (name == pressAction() && Label()->Clickable() && Label()->isEnabled()) Label()->Click();
        else QAccessibleWidget::doAction(name);
    }

private:
    TsLabel* Label() const { return static_cast<TsLabel*>(widget()); }
};

}  // namespace

TsLabel::TsLabel(TComponent* owner) : TControl<QWidget>(owner) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    // No focus until SetTabStop(true) asks for Tab focus.
    setFocusPolicy(Qt::NoFocus);
    // Turns automatic background filling off, so the container's painting shows round the text
    // from the start.
    SetTransparent(true);
    UseAccessibleInterface<TsLabel, AccessibleLabel>();
}

void TsLabel::SetTransparent(bool value) {
    // autoFillBackground is also what Transparent() reads back, so this one flag holds the whole
    // setting.
    setAutoFillBackground(!value);
    update();
}

void TsLabel::SetCaption(const std::string& caption) {
    caption_ = QString::fromStdString(caption);
    AdjustBounds();
    update();
    // The accessible name comes from the caption when none is set, so a caption change is
    // announced.
    NotifyAccessibleNameChanged(this);
}

void TsLabel::SetTabStop(bool value) {
    setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus);
    setProperty("tabStop", value);
}

void TsLabel::Click() {
    // With no handler set, a click does nothing.
    if (onClick_) CallHandler([this] { onClick_(this); });
}

void TsLabel::SetAutoSize(bool value) {
    autoSize_ = value;
    // Switching AutoSize off keeps the current size; switching it on resizes at once.
    AdjustBounds();
}

void TsLabel::SetWordWrap(bool value) {
    wordWrap_ = value;
    AdjustBounds();
    update();
}

void TsLabel::SetShowAccelChar(bool value) {
    showAccelChar_ = value;
    AdjustBounds();
    update();
}

int TsLabel::TextFlags() const {
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    // Example: the caption "&Save" with showAccelChar_ draws "Save" with the S underlined; without
    // it the "&" is drawn as it stands.
    flags |= showAccelChar_ ? Qt::TextShowMnemonic : 0;
    if (wordWrap_) flags |= Qt::TextWordWrap;
    return flags;
}

void TsLabel::AdjustBounds() {
    if (!autoSize_) return;
    QFontMetrics fm(font());
    // An empty caption is measured as a space, so an auto-sized label keeps one line's height
    // instead of shrinking to nothing.
    QString text = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
    // A word-wrapped label keeps its width and grows downwards.
    QRect r = fm.boundingRect(QRect(0, 0, wordWrap_ ? width() : 100000, 100000), TextFlags(), text);
    // Example: a wrapped label 80 pixels wide whose caption breaks into three lines stays 80 wide
    // and becomes three lines tall; the height is never less than one line.
    resize(wordWrap_ ? width() : r.width(), std::max(r.height(), fm.height()));
}

bool TsLabel::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        SetCaption(v.AsString());
    } else if (name == "AutoSize") {
        SetAutoSize(v.AsBoolean());
    } else if (name == "WordWrap") {
        SetWordWrap(v.AsBoolean());
    } else if (name == "ShowAccelChar") {
        SetShowAccelChar(v.AsBoolean());
    } else if (name == "Transparent") {
        SetTransparent(v.AsBoolean());
    } else if (name == "TabStop") {
        SetTabStop(v.AsBoolean());
    } else if (TControl<QWidget>::SetProperty(name, v)) {
        // Font properties go to the base first, then the caption is measured again, since its size
        // depends on the font.
        if (name.rfind("Font", 0) == 0 || name == "ParentFont") AdjustBounds();
    } else {
        return false;
    }
    return true;
}

bool TsLabel::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnClick") {
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TControl<QWidget>::SetEvent(event, handler);
}

void TsLabel::PaintControl(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    QPalette::ColorRole text = QPalette::WindowText;
    // A label gets focus only with TabStop set, so only such a label ever shows this highlight.
    if (hasFocus()) {
        // Focused, the text stands out in the desktop's highlight.
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
        text = QPalette::HighlightedText;
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, text));
    painter.drawText(rect(), TextFlags(), caption_);
}

void TsLabel::mousePressEvent(QMouseEvent* event) {
    // Only a press with the left button arms the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TsLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The press and the release must both be the left button, and the release must fall inside the
    // label, so dragging out before letting go cancels the click.
    bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) Click();
}

void TsLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Combinations with Ctrl or Alt are passed on to the base handler untouched.
    if (Clickable() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        // An auto-repeated key is accepted but does not click again, so holding the key down
        // clicks once.
        if (!event->isAutoRepeat()) Click();
        return;
    }
    TControl<QWidget>::keyPressEvent(event);
}

void TsLabel::focusInEvent(QFocusEvent* event) {
    TControl<QWidget>::focusInEvent(event);
    // Repaints so the focus highlight appears or goes away.
    update();
}

void TsLabel::focusOutEvent(QFocusEvent* event) {
    TControl<QWidget>::focusOutEvent(event);
    update();
}

void TsLabel::changeEvent(QEvent* event) {
    // Covers font changes that arrive from outside, such as an inherited parent font, not only
    // those set through properties.
    if (event->type() == QEvent::FontChange) AdjustBounds();
    TControl<QWidget>::changeEvent(event);
}

}  // namespace tarnlok
