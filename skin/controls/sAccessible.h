// What assistive technology (a screen reader) learns of the skinned
// controls that Qt knows no accessible interface for. Each such control's
// module holds its interface: the label (its text; a clickable one is a
// link that can be pressed), the gauge (a progress bar with its
// percentage), the skinned scroll bar, and the page control (the page
// shown, without the hidden ones). The controls built on Qt's own
// widgets (push buttons, edits, the memo, group boxes, radio buttons) keep
// the interfaces Qt gives them.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QVariant>

namespace tarnlok {

// Puts the accessible interface `Interface` in place for the controls of
// class `Control`; each such control calls it when made (its module holds
// its interface). Qt's own widget interfaces are put in place with the
// application object and answer for any plain widget; the factory installed
// last is asked first, so these come before them.
template <typename Control, typename Interface>
void UseAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (!object || !object->isWidgetType()) return nullptr;
            auto* control = dynamic_cast<Control*>(object);
            return control ? new Interface(control) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

// A caption as it reads: an "&" marking an access key is left out, "&&"
// stands for one "&".
QString AccessibleText(const QString& caption);

// Tell assistive technology, when it is listening, that a control's name or
// value has changed.
void NotifyAccessibleNameChanged(QObject* control);
void NotifyAccessibleValueChanged(QObject* control, const QVariant& value);

}  // namespace tarnlok
