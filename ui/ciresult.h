// The result window (TResultForm): the files handled in the last run, one
// line each. Its memo's lines are the engine's ResultLog.
#pragma once

#include "engine/messages.h"
#include "platform/qt/forms.h"

namespace tarnlok {

class TsMemo;
class TsButton;
class TsGroupBox;

class TResultForm : public TForm, public ResultLog {
public:
    explicit TResultForm(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TResultForm"; }
    HandlerTable Handlers() override;
    void Loaded() override;

    // Builds the window from its built-in description; it stays hidden.
    void Create();

    TsMemo* Memo() const { return sMemo; }
    TsButton* OkButton() const { return sButton1; }

    // ResultLog
    void Clear() override;
    void Append(const std::string& line) override;

    void Button1Click(TComponent* sender);

protected:
    // The window opens with the focus on "OK", so that Enter closes it.
    void showEvent(QShowEvent* event) override;

private:
    TsGroupBox* sGroupBox1 = nullptr;
    TsMemo* sMemo = nullptr;
    TsButton* sButton1 = nullptr;
};

}  // namespace tarnlok
