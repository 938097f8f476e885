#include "ui/openfiles.h"

#include "engine/container.h"
#include "engine/messages.h"
#include "platform/file.h"
#include "platform/qt/desktop.h"
#include "skin/controls/sGroupBox.h"
#include "ui/main.h"

#include <sys/stat.h>

#include <QApplication>
#include <QByteArray>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <utility>

namespace tarnlok {

namespace {

bool IsFolder(const std::string& path) {
#ifdef _WIN32
    const std::optional<FileStatus> status = StatusOf(path);
    return status && status->kind == FileKind::Folder;
#else
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

// The marker of a regular file; nothing for other kinds of files and for
// files that cannot be read, which FilterSelection then deals with.
std::optional<bool> Marked(const std::string& path) {
    const std::optional<FileStatus> status = StatusOf(path);
    if (!status || status->kind != FileKind::Regular) return std::nullopt;
    try {
        return HasSignature(path);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The local paths of a drop's URLs, or nothing when it holds anything but
// files of this machine.
std::optional<std::vector<std::string>> DroppedPaths(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
    std::vector<std::string> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost")) return std::nullopt;
#ifdef _WIN32
        paths.push_back(LocalFileName(url.toLocalFile()));
#else
        paths.push_back(LocalFileName(url.path(QUrl::FullyDecoded)));
#endif
    }
    return paths;
}

class DropTarget : public QObject {
public:
    explicit DropTarget(TMainForm& form) : QObject(&form), form_(&form) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != form_) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (Acceptable(*drag)) {
                    drag->setDropAction(Qt::CopyAction);
                    drag->accept();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (!Acceptable(*drop)) {
                    drop->ignore();
                    return true;
                }
                // Copy, never move: the source must not delete what it dropped.
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                // Opened once the drop has ended, since opening may show
                // message boxes with modal loops of their own.
                QPointer<TMainForm> form = form_;
                QTimer::singleShot(0, form_, [form, files = *DroppedPaths(drop->mimeData())] {
                    if (form && form->PageIndex() == 0) OpenFiles(*form, files);
                });
                return true;
            }
            default:
                return false;
        }
    }

private:
    bool Acceptable(const QDropEvent& event) const {
        return form_->PageIndex() == 0 && QApplication::activeModalWidget() == nullptr &&
               (event.possibleActions() & Qt::CopyAction) && DroppedPaths(event.mimeData()).has_value();
    }

    TMainForm* form_;
};

}  // namespace

bool OpenFiles(TMainForm& form, std::vector<std::string> files) {
    std::vector<std::string> kept;
    for (std::string& path : files) {
        if (IsFolder(path)) {
            form.Messages().ShowMessageBox(
                "Folder \"" + path + "\" is left out: only files can be encrypted or decrypted.",
                MessageKind::Warning, ButtonSet(mbOK), 0);
        } else {
            kept.push_back(std::move(path));
        }
    }
    if (kept.empty()) return false;

    bool anyMarked = false, anyPlain = false;
    for (const std::string& path : kept) {
        if (const std::optional<bool> marked = Marked(path)) (*marked ? anyMarked : anyPlain) = true;
    }
    if (anyMarked != anyPlain) form.ActionGroupControl()->SetItemIndex(anyMarked ? 1 : 0);

    // The rest is what "Go" does with the dialog's answer.
    return form.ChooseFiles(std::move(kept));
}

void AcceptDroppedFiles(TMainForm& form) {
    form.setAcceptDrops(true);
    form.installEventFilter(new DropTarget(form));
}

}  // namespace tarnlok
