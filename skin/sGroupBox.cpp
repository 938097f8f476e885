/*
 * A group box that maps form properties onto its widget, and a radio group that builds one child
 * radio button per item and lays them out in columns. While the form loads, the chosen index is
 * only stored; Loaded or SetItems then push it onto the buttons. Button clicks come back through
 * ButtonClicked, which sets the index and then calls OnClick. The layout is redone whenever the
 * items, columns, size or font change.
 */
#include "skin/sGroupBox.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace tarnlok {

namespace {
ComponentRegistration<TsGroupBox> groupRegistration("TsGroupBox");
ComponentRegistration<TsRadioGroup> radioGroupRegistration("TsRadioGroup");
}  // namespace

TsGroupBox::TsGroupBox(TComponent* owner) : TsSkinnedControl<QGroupBox>(owner) {
    props_.skinSection = "GROUPBOX";
    setFocusPolicy(Qt::NoFocus);
}

bool TsGroupBox::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        setTitle(QString::fromStdString(v.AsString()));
    } else if (name == "ParentBackground") {
        // A parent background means no fill of its own, so the parent shows through; false turns
        // filling back on.
        setAutoFillBackground(!v.AsBoolean());
    } else {
        return TsSkinnedControl<QGroupBox>::SetProperty(name, v);
    }
    return true;
}

TsRadioButton::TsRadioButton(TComponent* owner) : TsSkinnedControl<QRadioButton>(owner) {
    props_.skinSection = "RADIOBUTTON";
}

TsRadioGroup::TsRadioGroup(TComponent* owner) : TsGroupBox(owner) {}

bool TsRadioGroup::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Items") {
        std::vector<std::string> items = v.AsStrings();
        SetItems(items);
    } else if (name == "ItemIndex") {
        SetItemIndex(static_cast<int>(v.AsInteger()));
    } else if (name == "Columns") {
        SetColumns(static_cast<int>(v.AsInteger()));
    } else {
        return TsGroupBox::SetProperty(name, v);
    }
    return true;
}

bool TsRadioGroup::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnClick") {
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TsGroupBox::SetEvent(event, handler);
}

void TsRadioGroup::Loaded() {
    TsGroupBox::Loaded();
    // While the description was read the index was only stored.
    int index = itemIndex_;
    // -2 is a value the clamped index can never take, so SetItemIndex cannot return early and
    // checks the stored item on the buttons.
    itemIndex_ = -2;
    SetItemIndex(index);
}

void TsRadioGroup::SetItems(const std::vector<std::string>& items) {
    // A kept index is dropped to -1 below if the new list is too short for it.
    for (TsRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new TsRadioButton(this);
        button->SetName("");
        button->setParent(this);
        button->setText(QString::fromStdString(items[i]));
        int index = static_cast<int>(i);
        // The item's position is captured by value, so each button reports its own index.
        QObject::connect(button, &QRadioButton::clicked, [this, index] { ButtonClicked(index); });
        button->show();
        buttons_.push_back(button);
    }
    if (itemIndex_ >= static_cast<int>(buttons_.size())) itemIndex_ = -1;
    ArrangeButtons();
    // New buttons start unchecked, so outside loading the -2 step makes SetItemIndex check the
    // stored item again.
    if (!Loading()) {
        int index = itemIndex_;
        itemIndex_ = -2;
        SetItemIndex(index);
    }
}

void TsRadioGroup::SetItemIndex(int index) {
    // With no items every value clamps to -1.
    index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
    if (Loading()) {
        itemIndex_ = index;
        return;
    }
    if (index == itemIndex_) return;
    itemIndex_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Auto-exclusive radio buttons refuse to uncheck the checked one, so exclusivity is off
        // while the states are set; this lets index -1 uncheck all.
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(static_cast<int>(i) == index);
        buttons_[i]->setAutoExclusive(true);
    }
}

void TsRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    ArrangeButtons();
}

void TsRadioGroup::ButtonClicked(int index) {
    // Clicking the item already chosen fires no OnClick.
    if (index == itemIndex_) return;
    SetItemIndex(index);
    if (onClick_) CallHandler([this] { onClick_(this); });
}

void TsRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    int count = static_cast<int>(buttons_.size());
    // Items fill columns top to bottom: item i sits in column i / rows, row i % rows. Example: 5
    // items in 2 columns give 3 rows, with item 3 in column 1, row 0.
    int rows = (count + columns_ - 1) / columns_;
    int itemWidth = (width() - 10) / columns_;
    int h = QFontMetrics(font()).height();
    // Example: height 100 and font height 16 give 79, so item height 26, and the 1 pixel left over
    // gives top 0 + 16 + 3 = 19.
    int available = height() - h - 5;
    int itemHeight = available / rows;
    int top = (available % rows) / 2 + h + 3;
    for (int i = 0; i < count; ++i) {
        int x = (i / rows) * itemWidth + 8;
        // Right to left mirrors each column across the box's width.
        if (layoutDirection() == Qt::RightToLeft) x = width() - x - itemWidth;
        buttons_[static_cast<size_t>(i)]->setGeometry(x, (i % rows) * itemHeight + top, itemWidth, itemHeight);
    }
}

void TsRadioGroup::resizeEvent(QResizeEvent* event) {
    TsGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TsRadioGroup::changeEvent(QEvent* event) {
    TsGroupBox::changeEvent(event);
    // A new font changes the caption height and so the item rows.
    if (event->type() == QEvent::FontChange) ArrangeButtons();
}

}  // namespace tarnlok
