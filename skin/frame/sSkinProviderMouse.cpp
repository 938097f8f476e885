// The form frame and the mouse: hot and pressed caption buttons, the
// system menu, moving and sizing, and the window's own events.
#include "skin/frame/sSkinProvider.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace tarnlok {

void TsSkinProvider::SetHitCode(int code) {
    // An unchanged code changes no state and draws nothing.
    if (code == hitCode_) return;
    const int old = hitCode_;
    hitCode_ = code;
    // Buttons are drawn straight to the screen only while the cache is current; otherwise only the
    // state changes and the next full paint shows it.
    const bool cacheReady = !SkinData.BGChanged && !SkinData.CacheBmp.isNull();
    auto setState = [&](int c, int state) {
        if (CaptionButton* b = ButtonOf(c)) {
            if (!b->Visible || b->State == state) return;
            b->State = state;
            if (cacheReady) PaintButton(*b, true);
            return;
        }
        const int i = c - HTTITLEBUTTON;
        if (i >= 0 && i < static_cast<int>(TitleButtons.size())) {
            TsTitleButton& t = TitleButtons[static_cast<size_t>(i)];
            if (t.State == state) return;
            t.State = state;
            if (cacheReady) PaintTitleButton(i, true);
        }
    };
    // The button left behind returns to normal; hidden standard buttons keep their state.
    setState(old, 0);
    // A pressed button shows pressed again when the mouse comes back to it.
    setState(code, code == pressedCode_ ? 2 : 1);
}

void TsSkinProvider::PressAt(int code) {
    // Clearing the hit code first makes the next call not a no-op: with the mouse already over
    // close (state 1), it goes to 0 and then, with pressedCode_ set, to 2.
    SetHitCode(HTNOWHERE);
    pressedCode_ = code;
    SetHitCode(code);
    const int i = code - HTTITLEBUTTON;
    // Only title buttons have a mouse-down handler; it runs through CallHandler.
    if (i >= 0 && i < static_cast<int>(TitleButtons.size()) && TitleButtons[static_cast<size_t>(i)].OnMouseDown)
        CallHandler([&] { TitleButtons[static_cast<size_t>(i)].OnMouseDown(this); });
}

void TsSkinProvider::ReleaseAt(int code) {
    const int pressed = pressedCode_;
    pressedCode_ = HTNOWHERE;
    if (CaptionButton* b = ButtonOf(pressed)) {
        // Released over the pressed button it shows hot, elsewhere normal.
        b->State = code == pressed ? 1 : 0;
        if (!SkinData.BGChanged) PaintButton(*b, true);
    }
    // The button acts only when released over the one that was pressed.
    if (code != pressed || !form_) return;
    TForm* f = form_.data();
    switch (code) {
    case HTCLOSE:
        // State and hit code are reset before the form closes, so a form shown again starts with a
        // normal close button.
        close_.State = 0;
        hitCode_ = HTNOWHERE;
        f->close();
        return;
    case HTMAXBUTTON:
        if (f->isMaximized()) f->showNormal();
        else f->showMaximized();
        return;
    case HTMINBUTTON: f->showMinimized(); return;
    // Help starts What's This mode rather than a caption action.
    case HTHELP: QWhatsThis::enterWhatsThisMode(); return;
    default: break;
    }
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) {
        TsTitleButton& t = TitleButtons[static_cast<size_t>(i)];
        // A title button shows hot before its mouse-up handler runs.
        t.State = 1;
        if (!SkinData.BGChanged) PaintTitleButton(i, true);
        if (t.OnMouseUp) CallHandler([&] { t.OnMouseUp(this); });
    }
}

void TsSkinProvider::ShowSystemMenu() {
    TForm* f = form_.data();
    if (!f) return;
    QMenu menu(f);
    QAction* restore = menu.addAction(QStringLiteral("&Restore"), f, &QWidget::showNormal);
    // Restore is enabled only for a maximized or minimized form, and Maximize is disabled while
    // already maximized.
    restore->setEnabled(f->isMaximized() || f->isMinimized());
    if (MinimizeAvailable()) menu.addAction(QStringLiteral("Mi&nimize"), f, &QWidget::showMinimized);
    if (MaximizeAvailable()) {
        QAction* a = menu.addAction(QStringLiteral("Ma&ximize"), f, &QWidget::showMaximized);
        a->setEnabled(!f->isMaximized());
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Close"), f, &QWidget::close);
    const TsFrameMetrics m = Metrics();
    // The menu opens at the left border just below the caption and blocks until it is closed.
    menu.exec(f->mapToGlobal(QPoint(m.BW, m.BH + m.CH)));
}

void TsSkinProvider::SetFormActive(bool active) {
    // A change marks the cache stale because the frame is drawn differently for active and
    // inactive forms.
    if (active == formActive_) return;
    formActive_ = active;
    SkinData.BGChanged = true;
    if (form_) form_->update();
}

bool TsSkinProvider::eventFilter(QObject* watched, QEvent* event) {
    // With the form gone every event passes through unhandled.
    if (!form_) return false;
    const QEvent::Type type = event->type();
    if (type == TsSkinMessageEvent::EventType()) {
        TMessage& m = static_cast<TsSkinMessageEvent*>(event)->Message;
        if (m.Msg == SM_GETCACHE) Publish(m, watched == clientArea_.data());
        // The refresh after a skin change reaches the frame through its form's window.
        else if (m.Msg == SM_REFRESH && watched == form_.data()) HandleSkinMessage(m);
        // Skin messages are always passed on so the widget itself still gets them.
        return false;
    }
    // Other client area events are not the frame's business.
    if (watched == clientArea_.data()) {
        // The mouse went from the frame into the client area.
        if (type == QEvent::Enter && Skinned()) SetHitCode(HTCLIENT);
        return false;
    }
    if (watched != form_.data()) return false;

    switch (type) {
    // These events concern the frame even without a skin, and are never used up.
    case QEvent::ActivationChange: SetFormActive(form_->isActiveWindow()); return false;
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::WindowStateChange: FrameChanged(); return false;
    default: break;
    }
    // Painting and the mouse are taken over only while skinned.
    if (!Skinned()) return false;
    switch (type) {
    case QEvent::Paint: return OnPaint(static_cast<QPaintEvent*>(event));
    case QEvent::MouseMove: return OnMouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonPress: return OnMousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return OnMouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick: return OnDoubleClick(static_cast<QMouseEvent*>(event));
    // Leaving the window clears any hot button.
    case QEvent::Leave: SetHitCode(HTNOWHERE); return false;
    default: return false;
    }
}

void TsSkinProvider::FrameChanged() {
    SkinData.BGChanged = true;
    // Without a skin the flag only waits for the next resolve.
    if (Skinned()) form_->update();
}

bool TsSkinProvider::OnPaint(QPaintEvent* event) {
    TForm* f = form_.data();
    const QImage& picture = FramePicture();
    // A picture not yet of the form's size and scale is not drawn; returning false lets the form
    // paint itself.
    if (!FrameFits()) return false;  // nothing to show yet: the plain form
    QPainter painter(f);
    painter.setClipRegion(event->region());
    DrawBitmap(painter, QPoint(0, 0), picture);
    return true;
}

bool TsSkinProvider::OnMouseMove(QMouseEvent* event) {
    if (!dragging_) {
        // Not dragging, the move only lights the button under the mouse and still reaches the
        // form.
        SetHitCode(HitTest(event->position().toPoint()));
        return false;
    }
    TForm* f = form_.data();
    // The window's new corner keeps the offset recorded at the press.
    QPoint to = event->globalPosition().toPoint() - dragOffset_;
    if (ScreenSnap && f->screen()) {
        const QRect area = f->screen()->availableGeometry();
        // Each edge within SnapBuffer of the screen's free area snaps to it: with buffer 10, an
        // area spanning 0 to 1919 and a 400 wide window, x 1515 puts the right edge 5 pixels
        // short, so x becomes 1520.
        if (std::abs(to.x() - area.left()) <= SnapBuffer) to.setX(area.left());
        if (std::abs(to.y() - area.top()) <= SnapBuffer) to.setY(area.top());
        if (std::abs(to.x() + f->width() - 1 - area.right()) <= SnapBuffer) to.setX(area.right() + 1 - f->width());
        if (std::abs(to.y() + f->height() - 1 - area.bottom()) <= SnapBuffer) to.setY(area.bottom() + 1 - f->height());
    }
    f->move(to);
    return true;
}

bool TsSkinProvider::OnMousePress(QMouseEvent* event) {
    // Only the left button acts on the frame; others go to the form.
    if (event->button() != Qt::LeftButton) return false;
    const int code = HitTest(event->position().toPoint());
    // Standard and title buttons are pressed, not dragged.
    if (ButtonOf(code) || code >= HTTITLEBUTTON) {
        PressAt(code);
        return true;
    }
    if (code == HTSYSMENU) {
        ShowSystemMenu();
        return true;
    }
    // Client, border and grip hits go on to the form.
    if (code != HTCAPTION) return false;
    SetHitCode(code);
    QWindow* window = form_->windowHandle();
    // The window system moves the window when it can; otherwise moves are done by hand in
    // OnMouseMove.
    if (!(window && window->startSystemMove())) {
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - form_->pos();
    }
    return true;
}

bool TsSkinProvider::OnMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    // Any drag ends on release; with nothing pressed the event goes on to the form.
    dragging_ = false;
    if (pressedCode_ == HTNOWHERE) return false;
    // The code under the mouse decides whether the pressed button acts.
    ReleaseAt(HitTest(event->position().toPoint()));
    return true;
}

bool TsSkinProvider::OnDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    TForm* f = form_.data();
    const int code = HitTest(event->position().toPoint());
    // A caption double click toggles maximize only when that is available, but is used up either
    // way.
    if (code == HTCAPTION) {
        if (MaximizeAvailable()) {
            if (f->isMaximized()) f->showNormal();
            else f->showMaximized();
        }
        return true;
    }
    // A quick second click on a caption button is a second press.
    if (ButtonOf(code) || code >= HTTITLEBUTTON) {
        PressAt(code);
        return true;
    }
    return false;
}

}  // namespace tarnlok
