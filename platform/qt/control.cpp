/*
 * Finds a widget's form by casting its top-level window.
 */
#include "platform/qt/control.h"

#include "platform/qt/forms.h"

namespace tarnlok {

TForm* ParentForm(QWidget* widget) { return widget ? dynamic_cast<TForm*>(widget->window()) : nullptr; }

}  // namespace tarnlok
