// Group box (TsGroupBox) and the radio group (TsRadioGroup) with its radio
// buttons (TsRadioButton).
#pragma once

#include "skin/sSkinnedControl.h"

#include <QGroupBox>
#include <QRadioButton>

#include <string>
#include <vector>

namespace tarnlok {

// Group box of skin section GROUPBOX that takes no keyboard focus and handles Caption and
// ParentBackground itself.
class TsGroupBox : public TsSkinnedControl<QGroupBox> {
public:
    explicit TsGroupBox(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsGroupBox"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;
};

class TsRadioButton : public TsSkinnedControl<QRadioButton> {
public:
    explicit TsRadioButton(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsRadioButton"; }
};

// Group box whose radio buttons are made from its Items property; it keeps one selected index for
// all of them.
class TsRadioGroup : public TsGroupBox {
public:
    explicit TsRadioGroup(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsRadioGroup"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void Loaded() override;

    void SetItems(const std::vector<std::string>& items);
    int ItemCount() const { return static_cast<int>(buttons_.size()); }
    // No bounds check: index must lie in 0 .. ItemCount() - 1.
    TsRadioButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    // -1 for none; values outside -1 .. items - 1 are clamped.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    void SetColumns(int columns);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ArrangeButtons();
    void ButtonClicked(int index);

    // Created and deleted by SetItems; each is also a child widget of this group.
    std::vector<TsRadioButton*> buttons_;
    // Holds -2 only for a moment, to make SetItemIndex apply the index again.
    int itemIndex_ = -1;
    // Never below 1; SetColumns raises smaller values to 1.
    int columns_ = 1;
    TNotifyEvent onClick_;
};

}  // namespace tarnlok
