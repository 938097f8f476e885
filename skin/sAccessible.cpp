/*
 * Gives assistive tools a readable view of the skinned label, gauge and scroll bar.
 * UseSkinnedAccessibleInterfaces installs SkinnedControlInterface as a Qt accessibility factory,
 * exactly once; Qt then asks it for an interface per object, and it picks AccessibleLabel,
 * AccessibleGauge or AccessibleScrollBar by the object's runtime type, or returns null so Qt looks
 * elsewhere. Each interface reaches its control through widget(), cast back to the control type,
 * and reads it afresh on every query. The Notify functions post name and value changes, and do
 * nothing while no accessibility client is active.
 */
#include "skin/sAccessible.h"

#include "skin/sGauge.h"
#include "skin/sLabel.h"
#include "skin/sScrollBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tarnlok {

// Drops each '&' and keeps the character after it, so a doubled "&&" leaves one '&'. Example:
// "Save && &Exit" becomes "Save & Exit".
QString AccessibleText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A lone '&' at the end has no character after it, so it is dropped and the loop ends.
            if (++i == caption.size()) break;
        }
        text += caption[i];
    }
    return text;
}

void NotifyAccessibleNameChanged(QObject* control) {
    // Saves building and posting the event when nothing is listening.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleValueChanged(QObject* control, const QVariant& value) {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

namespace {

// A label reads as its text; one that reacts to a click is a link.
class AccessibleLabel : public QAccessibleWidget {
public:
    // The role is fixed here from Clickable(), while state, actions and doAction below ask
    // Clickable() on every call.
    explicit AccessibleLabel(TsLabel* label)
        : QAccessibleWidget(label, label->Clickable() ? QAccessible::Link : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // A name set explicitly on the widget wins. Otherwise the caption is used, with the
        // markers stripped only when the label shows mnemonics, since without that flag an '&' is
        // displayed as it is.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const QString caption = QString::fromStdString(Label()->Caption());
            return (Label()->TextFlags() & Qt::TextShowMnemonic) ? AccessibleText(caption) : caption;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (Label()->Clickable()) s.linked = true;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Puts the press action in front of the inherited actions.
        if (Label()->Clickable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        // A press is honoured only while the label is still clickable; every other name goes to
        // the base class.
        if (name == pressAction() && Label()->Clickable()) Label()->Click();
        else QAccessibleWidget::doAction(name);
    }

private:
    TsLabel* Label() const { return static_cast<TsLabel*>(widget()); }
};

// The gauge is a progress bar: its value and range, read as the text it
// shows ("25%").
class AccessibleGauge : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleGauge(TsGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    // Qt asks through this cast for the value interface; answering with this object is what
    // exposes the gauge's value and range.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::fromStdString(Gauge()->Text());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return QVariant::fromValue<qlonglong>(Gauge()->Progress()); }
    void setCurrentValue(const QVariant&) override {}  // shows progress; not set by the user
    QVariant maximumValue() const override { return QVariant::fromValue<qlonglong>(Gauge()->MaxValue()); }
    QVariant minimumValue() const override { return QVariant::fromValue<qlonglong>(Gauge()->MinValue()); }
    // Zero, since the gauge is not stepped by the user.
    QVariant minimumStepSize() const override { return 0; }

private:
    TsGauge* Gauge() const { return static_cast<TsGauge*>(widget()); }
};

class AccessibleScrollBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleScrollBar(TsScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(Bar()->Position());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Bar()->Position(); }
    // Lets an assistive tool move the bar; a variant that does not convert to a number gives 0.
    void setCurrentValue(const QVariant& value) override { Bar()->SetPosition(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant minimumStepSize() const override { return Bar()->SmallChange(); }

private:
    TsScrollBar* Bar() const { return static_cast<TsScrollBar*>(widget()); }
};

QAccessibleInterface* SkinnedControlInterface(const QString&, QObject* object) {
    // Non-widgets are rejected before any dynamic_cast; null lets Qt use another factory or its
    // default.
    if (!object || !object->isWidgetType()) return nullptr;
    // The new interface is handed to Qt, which keeps it for the object.
    if (auto* label = dynamic_cast<TsLabel*>(object)) return new AccessibleLabel(label);
    if (auto* gauge = dynamic_cast<TsGauge*>(object)) return new AccessibleGauge(gauge);
    if (auto* bar = dynamic_cast<TsScrollBar*>(object)) return new AccessibleScrollBar(bar);
    return nullptr;
}

}  // namespace

void UseSkinnedAccessibleInterfaces() {
    // The factory installed last is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(SkinnedControlInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace tarnlok
