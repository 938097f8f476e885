// The skinned controls under the built-in skin: a window to put them in,
// and the mouse and focus events a user would cause.
#pragma once

#include "platform/qt/forms.h"
#include "skin_fixtures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace controls_test {

// The built-in skin and an empty 300 x 200 window.
class BuiltInSkin : public skin_test::BuiltInSkin {
protected:
    void SetUp() override {
        skin_test::BuiltInSkin::SetUp();
        ASSERT_EQ(tarnlok::SectionTable().size(), 57u);
        form = std::make_unique<tarnlok::TForm>();
        form->SetClientSize(300, 200);
    }
    void TearDown() override {
        form.reset();
        skin_test::BuiltInSkin::TearDown();
    }

    // Shows the window and makes it the active one, so that focus changes arrive.
    void ShowForm() {
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    std::unique_ptr<tarnlok::TForm> form;
};

inline void Enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}

inline void Leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// What the control shows on screen, as 24-bit pixels.
inline QImage Shown(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_BGR888); }

}  // namespace controls_test
