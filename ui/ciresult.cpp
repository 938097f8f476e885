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
}

void TResultForm::Clear() { sMemo->ClearLines(); }

void TResultForm::Append(const std::string& line) { sMemo->AppendLine(line); }

void TResultForm::Button1Click(TComponent*) { SetModalResult(mrOk); }

}  // namespace tarnlok
