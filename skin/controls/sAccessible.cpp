#include "skin/controls/sAccessible.h"

#include "skin/controls/sGauge.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sPageControl.h"
#include "skin/controls/sScrollBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tarnlok {

QString AccessibleText(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (++i == caption.size()) break;
        }
        text += caption[i];
    }
    return text;
}

void NotifyAccessibleNameChanged(QObject* control) {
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
    explicit AccessibleLabel(TsLabel* label)
        : QAccessibleWidget(label, label->Clickable() ? QAccessible::Link : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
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
        if (Label()->Clickable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && Label()->Clickable() && Label()->isEnabled()) Label()->Click();
        else QAccessibleWidget::doAction(name);
    }

private:
    TsLabel* Label() const { return static_cast<TsLabel*>(widget()); }
};

// The gauge is a progress bar. Its value is the percentage it shows, in
// the range 0 to 100 whatever the gauge's own range (which changes from
// file to file, and is empty for a short one), and it reads as its text
// ("25%").
class AccessibleGauge : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleGauge(TsGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::fromStdString(Gauge()->Text());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Gauge()->PercentDone(); }
    void setCurrentValue(const QVariant&) override {}  // shows progress; not set by the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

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
    void setCurrentValue(const QVariant& value) override { Bar()->SetPosition(value.toInt()); }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return Bar()->Min(); }
    QVariant minimumStepSize() const override { return Bar()->SmallChange(); }

private:
    TsScrollBar* Bar() const { return static_cast<TsScrollBar*>(widget()); }
};

// A page control shows one page at a time, without tabs; assistive
// technology sees that page alone, as the user does, and none of the
// controls of the hidden ones.
class AccessiblePageControl : public QAccessibleWidget {
public:
    explicit AccessiblePageControl(TsPageControl* control) : QAccessibleWidget(control) {}

    int childCount() const override { return Shown() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Shown() ? QAccessible::queryAccessibleInterface(Shown()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && Shown() && child->object() == Shown() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* page = child(0);
        return page && page->rect().contains(x, y) ? page : nullptr;
    }

private:
    QWidget* Shown() const {
        TsTabSheet* page = static_cast<TsPageControl*>(widget())->ActivePage();
        return page && !page->isHidden() ? page : nullptr;
    }
};

QAccessibleInterface* SkinnedControlInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* pages = dynamic_cast<TsPageControl*>(object)) return new AccessiblePageControl(pages);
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
