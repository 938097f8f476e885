#include "ui/ciresult.h"

#include "skin/sButton.h"
#include "skin/sGroupBox.h"
#include "skin/sMemo.h"

namespace tarnlok {

namespace {
template <typename T>
T* Find(TComponent& owner, const std::string& name) {
    auto* c = dynamic_cast<T*>(owner.FindComponent(name));
    if (!c) throw EFormError("The window description lacks " + name);
    return c;
}
}  // namespace

TResultForm::TResultForm(TComponent* owner) : TForm(owner) {}

void TResultForm::Create() { CreateFromDescription(":/forms/ciresult.form"); }

HandlerTable TResultForm::Handlers() {
    return {{"Button1Click", TNotifyEvent([this](TComponent* s) { Button1Click(s); })}};
}

void TResultForm::Loaded() {
    TForm::Loaded();
    sGroupBox1 = Find<TsGroupBox>(*this, "sGroupBox1");
    sMemo = Find<TsMemo>(*this, "sMemo");
    sButton1 = Find<TsButton>(*this, "sButton1");
}

void TResultForm::Clear() { sMemo->ClearLines(); }

void TResultForm::Append(const std::string& line) { sMemo->AppendLine(line); }

void TResultForm::Button1Click(TComponent*) { SetModalResult(mrOk); }

}  // namespace tarnlok
