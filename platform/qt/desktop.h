// Desktop services: the busy cursor, pending events, window timers, the
// screen, the message font, the standard icons, and the two platform
// dialogs (open files, plain message box) behind a seam tests replace.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTimer;
class QWidget;

namespace tarnlok {

// Sets the program-wide busy cursor for its lifetime. Restore() brings the
// normal cursor back early; the destructor restores it in every case,
// also when an exception leaves the scope.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void Restore();

private:
    bool set_ = false;
};

// Handles every window event already queued (painting, input, timers) and
// returns without waiting for new ones.
void PumpEvents();

// A timer of the window thread: calls `tick` every `intervalMs`
// milliseconds while enabled.
class WindowTimer {
public:
    WindowTimer(int intervalMs, std::function<void()> tick);
    ~WindowTimer();
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;
    void Start();
    void Stop();
    bool Active() const;

private:
    std::unique_ptr<QTimer> timer_;
};

QSize ScreenSize();

// The font the desktop uses for its own message boxes.
QFont MessageFont();

enum class StandardIcon { Warning, Error, Information, Question };
// The desktop's icon of the kind at 32 x 32 window pixels, with as many
// pixels as a screen of the given device pixel ratio shows.
QPixmap StandardIconPixmap(StandardIcon icon, double devicePixelRatio = 1.0);

enum class PlainIcon { None, Warning, Error, Information, Question };

struct OpenFileRequest {
    std::string title;     // empty: the dialog's own title
    std::string fileName;  // preset name, empty for none
    // Display text and pattern pairs ("All files", "*.*"); several patterns
    // are separated by ";".
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;  // 1-based
    bool multiSelect = false;
};

// A file name of Qt's as the file layer takes it: the system's bytes on
// POSIX systems, UTF-8 with the system's separators on Windows; and back.
std::string LocalFileName(const QString& name);
QString FileNameText(const std::string& name);

// Converts a "Text|pattern|Text|pattern" filter list into its pairs.
std::vector<std::pair<std::string, std::string>> ParseFilterList(const std::string& filter);
// The desktop file chooser's form of one pair: "Text (patterns)", with
// "*.*" standing for every file.
std::string FileChooserFilter(const std::pair<std::string, std::string>& filter);

class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;
    // The chosen files as full paths in the file system's encoding, in the
    // order the dialog reports them; nullopt when the user cancelled.
    virtual std::optional<std::vector<std::string>> OpenFiles(QWidget* parent, const OpenFileRequest& request);
    // The platform's plain message box with one OK button; modal.
    virtual void ShowPlainMessage(QWidget* parent, const std::string& title, const std::string& text,
                                  PlainIcon icon);
};

// The dialogs in use; SetDialogs(nullptr) goes back to the platform's own.
PlatformDialogs& Dialogs();
void SetDialogs(PlatformDialogs* dialogs);

}  // namespace tarnlok
