// The visual component: a Qt widget that is also a component of a form
// description, with the common control properties and an overridable paint
// path.
#pragma once

#include "platform/qt/component.h"
#include "platform/qt/props.h"

#include <QPaintEvent>
#include <QWidget>

namespace tarnlok {

class TForm;

// The form that holds a widget, if any.
TForm* ParentForm(QWidget* widget);

template <typename Base>
class TControl : public Base, public TComponent {
public:
    explicit TControl(TComponent* owner) : Base(nullptr), TComponent(owner) {}

    QWidget* Widget() override { return this; }

    void SetParentComponent(TComponent* parent) override {
        QWidget* container = parent ? parent->ContainerWidget() : nullptr;
        if (!container) return;
        this->setParent(container);
        this->show();
    }

    bool SetProperty(const std::string& name, const FormValue& value) override {
        return props_.Set(this, name, value) || TComponent::SetProperty(name, value);
    }

    // The skin section the control is drawn from; empty until set.
    const std::string& SkinSection() const { return props_.skinSection; }
    void SetSkinSection(const std::string& section) { props_.skinSection = section; }

protected:
    void paintEvent(QPaintEvent* event) override { PaintControl(event); }
    // Draws the control; the plain platform control unless overridden.
    virtual void PaintControl(QPaintEvent* event) { Base::paintEvent(event); }

    ControlProperties props_;
};

}  // namespace tarnlok
