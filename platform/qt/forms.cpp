/*
 * Implements the fixed-size top-level window. The constructor makes a client-area child widget and
 * registers the form with the application, and CreateFromDescription feeds a parsed description
 * through SetProperty, SetEvent and Loaded. Every geometry setter ends in UpdateGeometry.
 * Alignment and tab order are worked out from the dynamic properties "align" and "tabOrder" that
 * ControlProperties::Set leaves on child widgets. Placement happens once, before the first show,
 * from either showEvent or ShowModal. Enter and Escape go to the chosen buttons, and closing
 * through the frame yields mrCancel.
 */
#include "platform/qt/forms.h"

#include "platform/qt/application.h"
#include "platform/qt/desktop.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <functional>

namespace tarnlok {

// There is no Qt parent, so the form is always a top-level window; the owner goes only to
// TComponent. The flags give a title and a close button but no minimise or maximise button.
TForm::TForm(TComponent* owner) : QDialog(nullptr), TComponent(owner) {
    client_ = new QWidget(this);
    client_->setObjectName("ClientArea");
    setAutoFillBackground(true);
    setSizeGripEnabled(false);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::NoFocus);
    props_.ApplyFont(this);
    Application().FormCreated(this);
}

TForm::~TForm() {
    // Owned components go while the window still exists.
    DestroyComponents();
    Application().FormDestroyed(this);
}

void TForm::CreateFromDescription(const QString& path) {
    // ReadForm may store onCreate_ through SetEvent and calls Loaded, so the handler is checked
    // only afterwards and runs once the whole tree is built.
    ReadForm(*this, ParseFormFile(path), Handlers());
    if (onCreate_) CallHandler([this] { onCreate_(this); });
}

// Returns true when the name is handled. Names not handled here go to the shared control
// properties and then to TComponent, and their result is returned. Values of the wrong kind throw
// EFormError through the As* accessors.
bool TForm::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        setWindowTitle(QString::fromStdString(v.AsString()));
    } else if (name == "ClientWidth") {
        // ClientWidth and ClientHeight each keep the other dimension, so they may come in either
        // order.
        SetClientSize(static_cast<int>(v.AsInteger()), clientSize_.height());
    } else if (name == "ClientHeight") {
        SetClientSize(clientSize_.width(), static_cast<int>(v.AsInteger()));
    } else if (name == "BorderWidth") {
        SetBorderWidth(static_cast<int>(v.AsInteger()));
    } else if (name == "BorderStyle") {
        const std::string& s = v.AsIdentifier();
        if (s != "bsDialog" && s != "bsSingle")
            throw EFormError("only fixed-size frames are supported, not " + s);
        borderStyle_ = s == "bsDialog" ? TFormBorderStyle::bsDialog : TFormBorderStyle::bsSingle;
    } else if (name == "BorderIcons") {
        // biMinimize, biMaximize and biHelp are accepted but change nothing. Leaving out
        // biSystemMenu removes the close button the constructor set, because the flags are
        // replaced whole.
        bool systemMenu = false;
        for (const std::string& icon : v.AsIdentifiers()) {
            if (icon == "biSystemMenu") systemMenu = true;
            else if (icon != "biMinimize" && icon != "biMaximize" && icon != "biHelp")
                throw EFormError("unknown border icon " + icon);
        }
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
        setWindowFlags(flags);
    } else if (name == "Position") {
        const std::string& s = v.AsIdentifier();
        if (s == "poScreenCenter") position_ = FormPosition::ScreenCenter;
        else if (s == "poMainFormCenter") position_ = FormPosition::MainFormCenter;
        else if (s == "poOwnerFormCenter") position_ = FormPosition::OwnerFormCenter;
        else if (s == "poDesigned") position_ = FormPosition::Designed;
        else throw EFormError("unknown position " + s);
    } else if (name == "Visible") {
        // Only recorded; the form is not shown here.
        visibleAtStart_ = v.AsBoolean();
    } else if (name == "Left" || name == "Top") {
        if (name == "Left") move(static_cast<int>(v.AsInteger()), y());
        else move(x(), static_cast<int>(v.AsInteger()));
    } else if (name == "Color") {
        QPalette p = palette();
        p.setColor(QPalette::Window, ToQColor(ColorValue(v)));
        setPalette(p);
    } else if (name == "Width" || name == "Height" || name == "TabOrder" || name == "Align") {
        // The outer size follows from client size, border and margins, so these names are rejected
        // rather than ignored.
        throw EFormError("a form is sized by ClientWidth and ClientHeight");
    } else {
        return props_.Set(this, name, v) || TComponent::SetProperty(name, v);
    }
    return true;
}

bool TForm::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnCreate") {
        onCreate_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TComponent::SetEvent(event, handler);
}

void TForm::Loaded() {
    // Runs after all children exist, so alignment and tab order see the full tree.
    TComponent::Loaded();
    ApplyAlignment();
    ApplyTabOrder();
}

void TForm::SetClientSize(int width, int height) {
    clientSize_ = QSize(std::max(0, width), std::max(0, height));
    UpdateGeometry();
}

void TForm::SetBorderWidth(int width) {
    borderWidth_ = std::max(0, width);
    UpdateGeometry();
}

void TForm::SetNonClientMargins(const QMargins& margins) {
    nonClient_ = margins;
    UpdateGeometry();
}

// Worked example: a 300x200 client area, border 4 and no margins give a fixed 308x208 window with
// the client area at (4,4). Alignment is redone because the client rectangle may have changed.
void TForm::UpdateGeometry() {
    int b = borderWidth_;
    client_->setGeometry(nonClient_.left() + b, nonClient_.top() + b, clientSize_.width(), clientSize_.height());
    setFixedSize(clientSize_.width() + 2 * b + nonClient_.left() + nonClient_.right(),
                 clientSize_.height() + 2 * b + nonClient_.top() + nonClient_.bottom());
    ApplyAlignment();
}

void TForm::ApplyAlignment() {
    for (QObject* o : client_->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only direct children of the client area whose Align is alClient are stretched to fill
        // it. Other Align values are not acted on here.
        if (w && w->property("align").toString() == "alClient") w->setGeometry(client_->rect());
    }
}

void TForm::ApplyTabOrder() {
    // Depth first: each container's children by their TabOrder, each
    // followed by its own children; then the chain is handed to Qt.
    std::vector<QWidget*> chain;
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        std::vector<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) kids.push_back(w);
        std::stable_sort(kids.begin(), kids.end(), [](QWidget* a, QWidget* b) {
            // A widget without TabOrder sorts as 1<<30, after every numbered one. stable_sort
            // keeps ties in child order, so orders 2, none, 0 become 0, 2, none.
            int ta = a->property("tabOrder").isValid() ? a->property("tabOrder").toInt() : 1 << 30;
            int tb = b->property("tabOrder").isValid() ? b->property("tabOrder").toInt() : 1 << 30;
            return ta < tb;
        });
        for (QWidget* w : kids) {
            // Widgets that cannot take Tab focus stay out of the chain but are still walked, so
            // their children are reached.
            if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
            walk(w);
        }
    };
    walk(client_);
    // Each adjacent pair is linked, making the chain Qt's Tab order; with fewer than two widgets
    // nothing is linked.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm::FocusWindowItself() {
    // The window takes the focus only when asked, never through Tab or a click.
    setFocusPolicy(Qt::NoFocus);
    setFocus(Qt::OtherFocusReason);
}

void TForm::PlaceForFirstShow() {
    // Runs once per form, whether reached through ShowModal or showEvent; later shows leave the
    // window where it is.
    if (placed_) return;
    placed_ = true;
    QSize screen = ScreenSize();
    // Before the first show the desktop's frame is not known; the main
    // window's frame, where it has one, stands for it.
    TForm* main = Application().MainForm();
    QMargins frame;
    // Frame margins are taken from the main form only when it is another, visible window;
    // otherwise they stay zero.
    if (main && main != this && main->isVisible()) {
        QRect outer = main->frameGeometry(), inner = main->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    int outerW = width() + frame.left() + frame.right();
    int outerH = height() + frame.top() + frame.bottom();
    switch (position_) {
    case FormPosition::Designed:
        break;
    case FormPosition::ScreenCenter:
        // Example: a 1920x1080 screen, a 400x300 form and a frame of 8,31,8,8 give an outer
        // 416x339, moved to (752, 370).
        move((screen.width() - outerW) / 2, (screen.height() - outerH) / 2);
        break;
    case FormPosition::MainFormCenter:
    // Both centre over the main form's frame when it is another visible window, else over the
    // screen.
    case FormPosition::OwnerFormCenter:
        if (main && main != this && main->isVisible()) {
            QRect m = main->frameGeometry();
            move(m.left() + (m.width() - outerW) / 2, m.top() + (m.height() - outerH) / 2);
        } else {
            move((screen.width() - outerW) / 2, (screen.height() - outerH) / 2);
        }
        break;
    }
}

int TForm::ShowModal() {
    PlaceForFirstShow();
    // Clears a result left from an earlier showing, so a reused form starts at mrNone.
    setResult(mrNone);
    setWindowModality(Qt::ApplicationModal);
    // exec blocks in its own event loop and returns the value passed to done.
    return exec();
}

void TForm::SetModalResult(int result) {
    setResult(result);
    // mrNone only records the value and leaves the form open; any other value closes it with that
    // result.
    if (result != mrNone) done(result);
}

// Closing through the frame comes here, so ShowModal then returns mrCancel.
void TForm::reject() { done(mrCancel); }

void TForm::PaintNonClient(QPainter&) {}

void TForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    PaintNonClient(painter);
}

void TForm::showEvent(QShowEvent* event) {
    PlaceForFirstShow();
    QDialog::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Shift, Control or Alt hold back the default and cancel buttons, but not a focused push
    // button.
    const bool noModifiers = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    auto pressable = [](QAbstractButton* b) { return b && b->isVisible() && b->isEnabled(); };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter presses the focused push button, else the window's Enter button.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        if (focused && focused->inherits("QPushButton") && pressable(focused)) {
            focused->click();
        } else if (noModifiers && pressable(defaultButton_)) {
            defaultButton_->click();
        }
        // Accepted even when nothing was pressed, so Enter never reaches QDialog's own
        // default-button handling.
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // Escape is accepted whether or not a cancel button exists, so it never rejects the form
        // by itself.
        if (noModifiers && pressable(cancelButton_)) cancelButton_->click();
        event->accept();
        return;
    default:
        // Other keys skip QDialog's handler and go straight to QWidget's.
        QWidget::keyPressEvent(event);
    }
}

}  // namespace tarnlok
