#include "ui/ciresult.h"

#include "skin/sButton.h"
#include "skin/sGroupBox.h"
#include "skin/sMemo.h"

namespace tarnlok {

TResultForm::TResultForm(TComponent* owner) : TForm(owner) {}

void TResultForm::Create() { CreateFromDescription(":/forms/ciresult.form"); }

HandlerTable TResultForm::Handlers() {
    return {{"Button1Click", TNotifyEvent([this](TComponent* s) { Button1Click(s); })}};
}

void TResultForm::Loaded() {
    TForm::Loaded();
    sGroupBox1 = FindRequired<TsGroupBox>("sGroupBox1");
    sMemo = FindRequired<TsMemo>("sMemo");
    sButton1 = FindRequired<TsButton>("sButton1");
    // The list is read-only; it can still be read through line by line.
    sMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sMemo->setAccessibleName(QStringLiteral("Result"));
}

void TResultForm::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    sButton1->setFocus(Qt::OtherFocusReason);
}

void TResultForm::Clear() { sMemo->ClearLines(); }

void TResultForm::Append(const std::string& line) { sMemo->AppendLine(line); }

void TResultForm::Button1Click(TComponent*) { SetModalResult(mrOk); }

}  // namespace tarnlok
