// The application object: its title, its main window and the report of
// exceptions that no handler caught.
#pragma once

#include <string>

namespace tarnlok {

class TForm;

class TApplication {
public:
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // The first form created becomes the main window.
    TForm* MainForm() const { return mainForm_; }
    void FormCreated(TForm* form);
    void FormDestroyed(TForm* form);

    // Reports an exception that ended a user action: the platform's plain
    // message box with the application title, the error icon and one OK
    // button. The event loop then goes on.
    void HandleException(const std::string& message);
    // The same for the exception being handled (inside a catch block).
    void HandleCurrentException();

private:
    std::string title_;
    TForm* mainForm_ = nullptr;
};

TApplication& Application();

// The text of the report: the message with a full stop appended when its
// last character has a higher code than ".".
std::string ExceptionReportText(const std::string& message);

}  // namespace tarnlok

#include <QApplication>

namespace tarnlok {

// The Qt application object of the program. An exception that leaves the
// handling of an event is reported like one that leaves an event handler,
// and the event loop goes on.
//
// A key belongs to the window that saw it go down: its repeats and its
// release are not delivered to any other window. So the key press that
// closes a box (or accepts the file dialog) never reaches the window below
// it as a new press or as a key-up.
//
// Qt's own dialogs keep what they remember (the file dialog: the folders
// visited) in the user's QtProject settings; the program writes none of
// that, nor reads it.
class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Whether a key event goes to its receiver: false for the repeats and the
// release of a key that went down in another window. Records the window of
// every fresh key press.
bool DeliverKeyEvent(QObject* receiver, QEvent* event);

}  // namespace tarnlok
