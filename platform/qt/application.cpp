#include "platform/qt/application.h"

#include "platform/qt/desktop.h"
#include "platform/qt/forms.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QWidget>

#include <exception>
#include <map>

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

void TApplication::HandleCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        HandleException(e.what());
    } catch (...) {
        HandleException("Unexpected error");
    }
}

}  // namespace tarnlok

namespace tarnlok {

namespace {

bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Qt's settings of the user and of the system, for every format, point
// to a place where nothing can be created or read.
void KeepNoQtSettings() {
    const QString nowhere = QStringLiteral("/dev/null");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

}  // namespace

bool DeliverKeyEvent(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return true;
    // Key events reach the window object first and its focus widget next;
    // the widget's delivery decides.
    if (!receiver->isWidgetType()) return true;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsModifierKey(key->key())) return true;
    static std::map<int, QPointer<QWidget>> wentDownIn;
    QWidget* window = static_cast<QWidget*>(receiver)->window();
    auto it = wentDownIn.find(key->key());
    const bool ownKey = it != wentDownIn.end() && it->second == window;
    if (key->isAutoRepeat()) return ownKey;
    if (type == QEvent::KeyRelease) {
        if (it != wentDownIn.end()) wentDownIn.erase(it);
        return ownKey;
    }
    wentDownIn[key->key()] = window;
    return true;
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) { KeepNoQtSettings(); }

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (!DeliverKeyEvent(receiver, event)) {
            // Accepted, so that a held key's repeats trigger no access key either.
            event->accept();
            return true;
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Application().HandleException(e.what());
    } catch (...) {
        Application().HandleException("Unexpected error");
    }
    return false;
}

}  // namespace tarnlok
