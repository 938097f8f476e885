// Label (TsLabel): text drawn on its container's background, sized to its
// caption unless AutoSize is off. It is transparent from creation: whatever
// its container paints (the skin's picture, when skinned) shows round the
// text, which is drawn in the label's own font and colour.
#pragma once

#include "platform/qt/control.h"

#include <QWidget>

namespace tarnlok {

class TsLabel : public TControl<QWidget> {
public:
    explicit TsLabel(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsLabel"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

    std::string Caption() const { return caption_.toStdString(); }
    void SetCaption(const std::string& caption);
    void SetAutoSize(bool value);
    void SetWordWrap(bool value);
    // "&" marks the next character as an access key ("&&" shows one "&").
    void SetShowAccelChar(bool value);
    // Opaque labels fill their area with their colour first.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool value);
    // The flags the caption is measured and drawn with.
    int TextFlags() const;
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Whether the label reacts to a click, and the click itself.
    bool Clickable() const { return static_cast<bool>(onClick_); }
    void Click();
    // A label with TabStop set is reached with Tab, shows its focus, and
    // Enter or Space clicks it.
    void SetTabStop(bool value);

protected:
    void PaintControl(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AdjustBounds();

    QString caption_;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    bool pressed_ = false;
    TNotifyEvent onClick_;
};

}  // namespace tarnlok
