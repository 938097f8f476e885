// Single-line edit (TsEdit).
#pragma once

#include "skin/sSkinnedControl.h"

#include <QLineEdit>

class QProxyStyle;

namespace tarnlok {

// The key code of a key event as the key handlers see it: 13 for Enter,
// 27 for Escape, upper-case letters and digits as their characters, 0 for
// keys without one.
int VirtualKeyCode(int qtKey);

class TsEdit : public TsSkinnedControl<QLineEdit> {
public:
    explicit TsEdit(TComponent* owner = nullptr);
    ~TsEdit() override;
    std::string ClassName() const override { return "TsEdit"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

    // The text in UTF-8.
    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text) { setText(QString::fromStdString(text)); }
    // 0 for no limit.
    void SetMaxLength(int length);
    // Shows every character as `c`; 0 shows the text itself.
    void SetPasswordChar(char16_t c);
    char16_t PasswordChar() const { return passwordChar_; }

    void SetOnKeyPress(TKeyPressEvent handler) { onKeyPress_ = std::move(handler); }
    void SetOnKeyUp(TKeyEvent handler) { onKeyUp_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    char16_t passwordChar_ = 0;
    QProxyStyle* passwordStyle_ = nullptr;
    TKeyPressEvent onKeyPress_;
    TKeyEvent onKeyUp_;
    TNotifyEvent onChange_;
};

}  // namespace tarnlok
