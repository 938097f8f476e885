// Shared pieces of the window tests: the application object, fake platform
// dialogs and message boxes, and a way to act inside a modal loop.
#pragma once

#include "engine/messages.h"
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "ui/sDialogs.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnlok::test {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new TQtApplication(argc, argv);
        Application().SetTitle("Tarnlok");
        return a;
    }();
    return *app;
}

class FakeDialogs : public PlatformDialogs {
public:
    FakeDialogs() { SetDialogs(this); }
    ~FakeDialogs() override { SetDialogs(nullptr); }

    std::optional<std::vector<std::string>> OpenFiles(QWidget*, const OpenFileRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    void ShowPlainMessage(QWidget*, const std::string& title, const std::string& text, PlainIcon icon) override {
        plain.push_back({title, text, icon, QApplication::overrideCursor() != nullptr});
        if (onPlain) onPlain();
    }

    struct Plain {
        std::string title, text;
        PlainIcon icon;
        bool busyCursor;
    };
    std::optional<std::vector<std::string>> answer;  // nullopt: cancelled
    std::vector<OpenFileRequest> requests;
    std::vector<Plain> plain;
    std::function<void()> onPlain;  // called while the report shows
};

class RecordingMessages : public WindowMessageBoxes {
public:
    int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons, int help) override {
        shown.push_back({text, kind, buttons, help, QApplication::overrideCursor() != nullptr, std::nullopt});
        if (onShow) onShow();
        return reply;
    }
    int Ask(const std::string& text, MessageKind kind, MessageButtons buttons, MessageButton enterButton) override {
        shown.push_back({text, kind, buttons, 0, QApplication::overrideCursor() != nullptr, enterButton});
        if (onShow) onShow();
        return reply;
    }
    struct Shown {
        std::string text;
        MessageKind kind;
        MessageButtons buttons;
        int help;
        bool busyCursor;
        std::optional<MessageButton> enterButton;  // chosen by the caller
    };
    std::vector<Shown> shown;
    std::function<void()> onShow;
    int reply = 1;  // the button that closes every box
};

// Runs `action` once the modal window of class T is showing (polled from the
// event loop), for actions that have to happen inside a modal loop.
template <typename T>
void WhenModalShows(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = dynamic_cast<T*>(w); window && window->isVisible() && window->isModal()) {
                timer->stop();
                timer->deleteLater();
                action(window);
                return;
            }
        }
    });
    timer->start();
}

}  // namespace tarnlok::test
