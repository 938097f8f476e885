// A test's hand on the built window program: loaded into build/tarnlok with
// LD_PRELOAD, it types the password "pw" into the password field (twice,
// as encrypting asks) and presses Enter, as a user at the keyboard would,
// then writes "running" to the file descriptor named by
// TARNLOK_TEST_DRIVER_FD once the run has started. It starts when the
// program makes its application object and acts only through key events.
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

namespace {

int g_entries = 0;      // passwords typed so far
bool g_told = false;    // "running" written
bool g_typing = false;  // a password waits to be typed
QPointer<QLineEdit> g_field;

void Press(QWidget* to, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &up);
}

void Step() {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (field && field->isVisible() && field->text().isEmpty() && g_entries < 2 && !g_typing) {
        ++g_entries;
        g_typing = true;
        g_field = field;
        // Typed from the event loop, not from this timer's call: the run
        // that the second Enter starts must let this timer go on firing.
        QMetaObject::invokeMethod(
            qApp,
            [field = g_field] {
                g_typing = false;
                if (!field) return;
                Press(field, Qt::Key_P, QStringLiteral("p"));
                Press(field, Qt::Key_W, QStringLiteral("w"));
                Press(field, Qt::Key_Return, QStringLiteral("\r"));
            },
            Qt::QueuedConnection);
        return;
    }
    // The second Enter started the run, which handles pending events (this
    // timer's among them) while the progress page shows.
    if (g_told || g_entries < 2 || !g_field || g_field->isVisible()) return;
    g_told = true;
    if (const char* fd = std::getenv("TARNLOK_TEST_DRIVER_FD")) {
        [[maybe_unused]] ssize_t written = write(std::atoi(fd), "running\n", 8);
    }
}

void StartDriving() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, Step);
    timer->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriving)
