// What assistive technology (a screen reader) learns of the skinned
// controls that Qt knows no accessible interface for: the label (its text;
// a clickable one is a link that can be pressed), the gauge (a progress bar
// with its percentage), the skinned scroll bar, and the page control (the
// page shown, without the hidden ones). The controls built on Qt's own
// widgets (push buttons, edits, the memo, group boxes, radio buttons) keep
// the interfaces Qt gives them.
#pragma once

#include <QString>
#include <QVariant>

class QObject;

namespace tarnlok {

// Puts these interfaces in place; each such control calls it when made.
// (Qt's own widget interfaces are put in place with the application object
// and answer for any plain widget, so these come after them.)
void UseSkinnedAccessibleInterfaces();

// A caption as it reads: an "&" marking an access key is left out, "&&"
// stands for one "&".
QString AccessibleText(const QString& caption);

// Tell assistive technology, when it is listening, that a control's name or
// value has changed.
void NotifyAccessibleNameChanged(QObject* control);
void NotifyAccessibleValueChanged(QObject* control, const QVariant& value);

}  // namespace tarnlok
