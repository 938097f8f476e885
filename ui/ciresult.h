// The result window (TResultForm): the files handled in the last run, one
// line each. Its memo's lines are the engine's ResultLog.
#pragma once

#include "engine/messages.h"
#include "platform/qt/forms.h"

#include <string>
#include <vector>

namespace tarnlok {

// The result line of a file that was not done: its name without folders
// and, in a short sentence, what became of it and why.
std::string NotDoneLine(const FileReport& report, bool encrypt);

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

    // ResultLog: the done lines as they come; the outcome of every other
    // file is kept until AppendNotDone.
    void Clear() override;
    void Append(const std::string& line) override;
    void FileEnded(const FileReport& report) override;
    // After the done lines, a line for each file of the run that was not
    // done (NotDoneLine), in the order of the run's list.
    void AppendNotDone(bool encrypt);

    void Button1Click(TComponent* sender);

protected:
    // The window opens with the focus on "OK", so that Enter closes it.
    void showEvent(QShowEvent* event) override;

private:
    TsGroupBox* sGroupBox1 = nullptr;
    TsMemo* sMemo = nullptr;
    TsButton* sButton1 = nullptr;
    std::vector<FileReport> notDone_;
};

}  // namespace tarnlok
