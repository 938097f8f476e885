// Single-line edit (TsEdit).
#pragma once

#include "skin/controls/sCachedControl.h"

#include <QLineEdit>

class QProxyStyle;

namespace tarnlok {

// The key code of a key event as the key handlers see it: 13 for Enter,
// 27 for Escape, upper-case letters and digits as their characters, 0 for
// keys without one.
int VirtualKeyCode(int qtKey);

// What the edit's cache shows.
struct TsEditLook {
    bool hot = false, focused = false, enabled = false;
    QString text;
    QSize size;
    QFont font;
    bool operator==(const TsEditLook&) const = default;
};

class TsEdit : public TsTextBoxControl<QLineEdit, TsEditLook> {
public:
    explicit TsEdit(TComponent* owner = nullptr);
    ~TsEdit() override;
    std::string ClassName() const override { return "TsEdit"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

    // The text in UTF-8.
    std::string Text() const { return text().toStdString(); }
    // A password field wipes the characters of the text it gives up.
    void SetText(const std::string& text);
    // 0 for no limit.
    void SetMaxLength(int length);
    // Shows every character as `c`; 0 shows the text itself. A password
    // field that becomes empty forgets its undo history.
    void SetPasswordChar(char16_t c);

    // The text as the skin writes it: one PasswordChar per character when set.
    QString DisplayText() const;
    // SkinnedLook() is the frame, the background and this text.

protected:
    bool event(QEvent* e) override;
    void PaintControl(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    using Look = TsEditLook;
    Look CurrentLook() const override;
    void PaintText(QImage& cache, const Look& look) override;
    // While skinned the native edit draws no frame of its own and keeps
    // its text where the skin writes it; unskinned it is the plain edit.
    void ApplySkinnedFrame(bool skinned) override;

    char16_t passwordChar_ = 0;
    QProxyStyle* passwordStyle_ = nullptr;
    TKeyPressEvent onKeyPress_;
    TKeyEvent onKeyUp_;
    TNotifyEvent onChange_;
};

}  // namespace tarnlok
