#include "platform/qt/application.h"

#include "platform/qt/desktop.h"
#include "platform/qt/forms.h"

#include <QString>

#include <exception>

namespace tarnlok {

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::FormCreated(TForm* form) {
    if (!mainForm_) mainForm_ = form;
}

void TApplication::FormDestroyed(TForm* form) {
    if (mainForm_ == form) mainForm_ = nullptr;
}

std::string ExceptionReportText(const std::string& message) {
    QString text = QString::fromUtf8(message);
    if (!text.isEmpty() && text.back() > QChar('.')) text += '.';
    return text.toStdString();
}

void TApplication::HandleException(const std::string& message) {
    // The report is modal over every window of the program; the busy cursor,
    // if one is set, stays as it is until its owner restores it.
    Dialogs().ShowPlainMessage(mainForm_, title_, ExceptionReportText(message), PlainIcon::Error);
}

}  // namespace tarnlok

namespace tarnlok {

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Application().HandleException(e.what());
    } catch (...) {
        Application().HandleException("Unexpected error");
    }
    return false;
}

}  // namespace tarnlok
