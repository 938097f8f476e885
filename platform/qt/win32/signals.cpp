// Windows' requests to end the program, numbered as the POSIX signals that
// tarnlok-cli gives them too: the end of the session or of the system
// (WM_QUERYENDSESSION, and a console's logoff and shutdown events) and a
// WM_CLOSE sent from outside (taskkill without /F) for SIGTERM (status 143),
// the console's Ctrl-C for SIGINT (130), Ctrl-Break for SIGQUIT (131), the
// closing of the console for SIGHUP (129). A WM_CLOSE that follows the
// window menu's Close (Alt+F4, the taskbar) is the user's, and closes the
// window as its close button does.
#include "platform/qt/signals.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace tarnlok {

namespace {

constexpr int kHangUp = 1;
constexpr int kInterrupt = 2;
constexpr int kQuit = 3;
constexpr int kTerminate = 15;

std::atomic<int> g_received{0};
// The watch's receiver on the window thread, while a watch lives; the
// console's events come on a thread of their own.
std::mutex g_lock;
QObject* g_receiver = nullptr;
std::function<void()>* g_onSignal = nullptr;

// Notes `signal` and has the watch's call made on the window thread.
void Note(int signal) {
    int none = 0;
    g_received.compare_exchange_strong(none, signal);
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_receiver == nullptr) return;
    std::function<void()>* onSignal = g_onSignal;
    QMetaObject::invokeMethod(
        g_receiver, [onSignal] { (*onSignal)(); }, Qt::QueuedConnection);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: Note(kInterrupt); return TRUE;
    case CTRL_BREAK_EVENT: Note(kQuit); return TRUE;
    case CTRL_CLOSE_EVENT: Note(kHangUp); break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: Note(kTerminate); break;
    default: return FALSE;
    }
    // The system ends the process as soon as this returns: the window
    // thread is given the time the system allows (some seconds) to cancel
    // the run, and ends the process itself (EndBySignal).
    Sleep(INFINITE);
    return TRUE;
}

class MessageFilter : public QAbstractNativeEventFilter {
public:
    explicit MessageFilter(const std::function<bool()>& busy) : busy_(busy) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        if (type != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        switch (msg->message) {
        case WM_SYSCOMMAND:
            if ((msg->wParam & 0xFFF0) == SC_CLOSE) closeFromMenu_ = true;
            return false;
        case WM_CLOSE:
            if (closeFromMenu_) {
                closeFromMenu_ = false;
                return false;
            }
            Note(kTerminate);
            // (Messages that were posted come here first from the event
            // loop, without a place for a result.)
            if (result) *result = 0;
            return true;
        case WM_QUERYENDSESSION: {
            Note(kTerminate);
            // The session may end at once when nothing is going on; a run
            // is cancelled first, and the session waits, with the reason
            // shown, until the program has ended.
            const bool wait = busy_ && busy_();
            if (wait) ShutdownBlockReasonCreate(msg->hwnd, L"Tarnlok is cancelling its run.");
            if (result) *result = wait ? FALSE : TRUE;
            return true;
        }
        case WM_ENDSESSION:
            // A session that ends all the same (forced) ends the process as
            // soon as this returns; what the run leaves then is cleared by
            // the next run in its folder.
            if (msg->wParam) Note(kTerminate);
            return false;
        default: return false;
        }
    }

private:
    const std::function<bool()>& busy_;
    bool closeFromMenu_ = false;
};

// The receiver of the calls, with the message filter that it installs.
class Watcher : public QObject {
public:
    explicit Watcher(const std::function<bool()>& busy) : filter_(busy) {
        QCoreApplication::instance()->installNativeEventFilter(&filter_);
    }
    ~Watcher() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(&filter_);
    }

private:
    MessageFilter filter_;
};

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, std::function<bool()> busy)
    : onSignal_(std::move(onSignal)), busy_(std::move(busy)) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_receiver != nullptr) throw std::logic_error("Signals are already being watched");
    g_received = 0;
    watcher_ = std::make_unique<Watcher>(busy_);
    g_receiver = watcher_.get();
    g_onSignal = &onSignal_;
    // A Ctrl-C that is ignored on entry (a process group started without
    // it) is never passed on to a handler, so it stays ignored.
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    std::lock_guard<std::mutex> hold(g_lock);
    // Calls still queued go with their receiver.
    watcher_.reset();
    g_receiver = nullptr;
    g_onSignal = nullptr;
}

int TerminationSignals::Received() const { return g_received.load(); }

void EndBySignal(int signal) { ExitProcess(static_cast<UINT>(128 + signal)); }

void TerminationSignals::Drain() {}

}  // namespace tarnlok
