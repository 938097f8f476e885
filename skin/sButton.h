// Push button (TsButton) and the bitmap button of the message box (TsBitBtn).
#pragma once

#include "skin/sSkinnedControl.h"

#include <QPushButton>

namespace tarnlok {

class TsButton : public TsSkinnedControl<QPushButton> {
public:
    explicit TsButton(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsButton"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void SetParentComponent(TComponent* parent) override;

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // A non-zero result closes the button's form with it when clicked.
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Pressed by Enter (Default) or Escape (Cancel) anywhere in the form.
    void SetDefault(bool value);
    void SetCancel(bool value);
    bool IsDefault() const { return default_; }
    bool IsCancel() const { return cancel_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

private:
    void Clicked();
    void RegisterRoles();

    int modalResult_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    TNotifyEvent onClick_;
};

class TsBitBtn : public TsButton {
public:
    using TsButton::TsButton;
    std::string ClassName() const override { return "TsBitBtn"; }
};

}  // namespace tarnlok
