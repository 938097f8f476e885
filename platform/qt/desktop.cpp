#include "platform/qt/desktop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSizeF>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace tarnlok {

#ifdef _WIN32
namespace {

// Under wine the event loop was seen to sleep on past events posted to it
// (a call queued for a modal loop, the end of the loop once the last
// window had closed) until some message came: there a timer gives it one
// every 50 ms, from the start of every application.
void WakeUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->start(50);
}

}  // namespace
Q_COREAPP_STARTUP_FUNCTION(WakeUnderWine)
#endif

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    set_ = true;
}

BusyCursor::~BusyCursor() { Restore(); }

void BusyCursor::Restore() {
    if (!set_) return;
    set_ = false;
    QApplication::restoreOverrideCursor();
}

void PumpEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

WindowTimer::WindowTimer(int intervalMs, std::function<void()> tick) : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(intervalMs);
    QObject::connect(timer_.get(), &QTimer::timeout, std::move(tick));
}

WindowTimer::~WindowTimer() = default;

void WindowTimer::Start() { timer_->start(); }
void WindowTimer::Stop() { timer_->stop(); }
bool WindowTimer::Active() const { return timer_->isActive(); }

QSize ScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
    return QSize(1024, 768);
}

QFont MessageFont() { return QApplication::font("QMessageBox"); }

QPixmap StandardIconPixmap(StandardIcon icon, double devicePixelRatio) {
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxWarning;
    switch (icon) {
    case StandardIcon::Warning: which = QStyle::SP_MessageBoxWarning; break;
    case StandardIcon::Error: which = QStyle::SP_MessageBoxCritical; break;
    case StandardIcon::Information: which = QStyle::SP_MessageBoxInformation; break;
    case StandardIcon::Question: which = QStyle::SP_MessageBoxQuestion; break;
    }
    const qreal ratio = std::max(1.0, devicePixelRatio);
    const QSize size = (QSizeF(32, 32) * ratio).toSize();
    QPixmap pixmap = QApplication::style()->standardIcon(which).pixmap(QSize(32, 32), ratio);
    pixmap.setDevicePixelRatio(1.0);
    if (pixmap.size() != size) pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

std::string LocalFileName(const QString& name) {
#ifdef _WIN32
    return QDir::toNativeSeparators(name).toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

QString FileNameText(const std::string& name) {
#ifdef _WIN32
    return QString::fromStdString(name);
#else
    return QFile::decodeName(name.c_str());
#endif
}

std::vector<std::pair<std::string, std::string>> ParseFilterList(const std::string& filter) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

std::string FileChooserFilter(const std::pair<std::string, std::string>& filter) {
    QStringList patterns;
    for (const QString& p : QString::fromStdString(filter.second).split(';', Qt::SkipEmptyParts)) {
        QString pattern = p.trimmed();
        // On this desktop "*.*" would only match names holding a dot.
        patterns << (pattern == "*.*" ? QStringLiteral("*") : pattern);
    }
    QString text = QString::fromStdString(filter.first).trimmed();
    // The chooser reads the patterns from the text's last parentheses, so a
    // text that already shows its own patterns there gets the converted ones
    // in their place instead of a second pair.
    QString shown = "(" + QString::fromStdString(filter.second) + ")";
    if (text.endsWith(shown)) text.chop(shown.size());
    return (text.trimmed() + " (" + patterns.join(' ') + ")").toStdString();
}

std::optional<std::vector<std::string>> PlatformDialogs::OpenFiles(QWidget* parent, const OpenFileRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    // The desktop's own chooser may note the folders visited in its list of
    // recent places; Qt's, with its settings kept nowhere, notes nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& f : request.filters) filters << QString::fromStdString(FileChooserFilter(f));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        int index = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.fileName.empty()) dialog.selectFile(FileNameText(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& f : dialog.selectedFiles()) files.push_back(LocalFileName(f));
    return files;
}

namespace {

// What the box's icon says: the name assistive technology gives the box and
// its icon.
QString IconName(PlainIcon icon) {
    switch (icon) {
    case PlainIcon::None: break;
    case PlainIcon::Warning: return QStringLiteral("Warning");
    case PlainIcon::Error: return QStringLiteral("Error");
    case PlainIcon::Information: return QStringLiteral("Information");
    case PlainIcon::Question: return QStringLiteral("Question");
    }
    return QString();
}

// A plain message box centred over its parent window. The box takes its
// final size only as it is shown, after Qt has placed it for the size it
// had before; so it is placed again then, before it appears, and once more
// when the window manager has mapped it (and may have placed it itself).
// A frame that is not known yet (a window just mapped reports a frame of
// one pixel) counts as none.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(PlainIcon icon, Icon qicon, const QString& title, const QString& text, QWidget* parent)
        : QMessageBox(qicon, title, text, QMessageBox::Ok, parent), iconName_(IconName(icon)) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setAccessibleName(iconName_);
    }
    const QString& IconNameText() const { return iconName_; }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        Centre();
        QTimer::singleShot(0, this, [this] { Centre(); });
    }

private:
    static QRect Outline(const QWidget* window) {
        const QRect frame = window->frameGeometry();
        return frame.width() >= window->width() && frame.height() >= window->height() ? frame : window->geometry();
    }
    void Centre() {
        QWidget* parent = parentWidget() ? parentWidget()->window() : nullptr;
        if (!parent || !parent->isVisible()) return;
        const QRect over = Outline(parent);
        const QSize size = Outline(this).size();
        move(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
    }

    QString iconName_;
};

// Assistive technology reads the box as an alert named by its icon
// ("Error"), then its text; the title names only the program.
class AccessiblePlainBox : public QAccessibleWidget {
public:
    explicit AccessiblePlainBox(CentredMessageBox* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        auto* box = static_cast<CentredMessageBox*>(widget());
        switch (t) {
        case QAccessible::Name: return box->IconNameText().isEmpty() ? box->windowTitle() : box->IconNameText();
        case QAccessible::Description:
        case QAccessible::Value: return box->text();
        default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* PlainBoxInterface(const QString&, QObject* object) {
    if (auto* box = object && object->isWidgetType() ? dynamic_cast<CentredMessageBox*>(object) : nullptr)
        return new AccessiblePlainBox(box);
    return nullptr;
}

}  // namespace

void PlatformDialogs::ShowPlainMessage(QWidget* parent, const std::string& title, const std::string& text,
                                       PlainIcon icon) {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case PlainIcon::None: qicon = QMessageBox::NoIcon; break;
    case PlainIcon::Warning: qicon = QMessageBox::Warning; break;
    case PlainIcon::Error: qicon = QMessageBox::Critical; break;
    case PlainIcon::Information: qicon = QMessageBox::Information; break;
    case PlainIcon::Question: qicon = QMessageBox::Question; break;
    }
    static const bool accessible = [] {
        QAccessible::installFactory(PlainBoxInterface);
        return true;
    }();
    (void)accessible;
    CentredMessageBox box(icon, qicon, QString::fromStdString(title), QString::fromStdString(text), parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {
PlatformDialogs*& ReplacedDialogs() {
    static PlatformDialogs* dialogs = nullptr;
    return dialogs;
}
}  // namespace

PlatformDialogs& Dialogs() {
    static PlatformDialogs platformDialogs;
    return ReplacedDialogs() ? *ReplacedDialogs() : platformDialogs;
}

void SetDialogs(PlatformDialogs* dialogs) { ReplacedDialogs() = dialogs; }

}  // namespace tarnlok
