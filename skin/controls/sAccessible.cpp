/*
 * Strips access-key markers from captions and sends Qt accessibility events for a control's
 * changed name or value. Both notifications return at once unless QAccessible reports an active
 * client.
 */
#include "skin/controls/sAccessible.h"

#include <QAccessible>

namespace tarnlok {

QString AccessibleText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // The "&" itself is dropped and the character after it is kept as it is. "Save &As"
            // reads "Save As", "&&" becomes one "&", and a trailing lone "&" is dropped.
            if (++i == caption.size()) break;
        }
        text += caption[i];
    }
    return text;
}

void NotifyAccessibleNameChanged(QObject* control) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleValueChanged(QObject* control, const QVariant& value) {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tarnlok
