/*
 * Builds the result window from its built-in form description and fills its memo during a run.
 * Done lines go straight into the memo through Append. FileEnded keeps the report of every other
 * file until AppendNotDone turns each into a sentence with NotDoneLine and empties the list. Clear
 * empties both the memo and the kept reports, and the OK button ends the modal window with mrOk.
 */
#include "ui/ciresult.h"

#include "skin/controls/sButton.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sMemo.h"

namespace tarnlok {

namespace {

std::string NameOf(const std::string& path) {
    // The text after the last '/': "/home/a/notes.txt" gives "notes.txt", a path without a slash
    // comes back whole, and one ending in '/' gives "".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A clause as the end of a sentence: a full stop unless it has one.
std::string Ended(const std::string& clause) {
    // An empty clause stays empty instead of becoming a lone ".".
    if (clause.empty()) return clause;
    const char last = clause.back();
    return last == '.' || last == '!' || last == '?' ? clause : clause + ".";
}

}  // namespace

std::string NotDoneLine(const FileReport& report, bool encrypt) {
    const std::string name = NameOf(report.path);
    const std::string notDone = name + (encrypt ? " was not encrypted" : " was not decrypted");
    // Refused and Failed quote the report's reason when it has one. For example, a Refused "x.txt"
    // with reason "name taken", when encrypting, gives "x.txt was not encrypted, because name
    // taken."
    switch (report.outcome) {
    case FileOutcome::Done:
    case FileOutcome::AlreadyDone: break;
    case FileOutcome::Gone: return notDone + ": it was not found (moved or removed after it was picked).";
    case FileOutcome::Repeated: return name + " was named more than once; it was worked on once.";
    case FileOutcome::Refused:
        if (report.reason.empty()) return notDone + "; it is as it was.";
        return notDone + ", because " + Ended(report.reason);
    case FileOutcome::Failed:
        if (report.reason.empty()) return notDone + ": its new contents could not take its place; it is as it was.";
        return notDone + ": " + Ended(report.reason);
    case FileOutcome::WrongPassword: return notDone + ": the password is wrong; it is as it was.";
    case FileOutcome::Cancelled: return notDone + ": the run was cancelled while it was worked on; it is as it was.";
    case FileOutcome::NotTried: return name + " was not tried: the run ended before its turn.";
    }
    // Reached by Done, AlreadyDone and any outcome value outside the listed cases.
    return name;
}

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

void TResultForm::Clear() {
    sMemo->ClearLines();
    notDone_.clear();
}

void TResultForm::Append(const std::string& line) { sMemo->AppendLine(line); }

void TResultForm::FileEnded(const FileReport& report) {
    // Reports are kept in the order they arrive, which is the order AppendNotDone writes them.
    if (report.outcome != FileOutcome::Done && report.outcome != FileOutcome::AlreadyDone) notDone_.push_back(report);
}

void TResultForm::AppendNotDone(bool encrypt) {
    for (const FileReport& report : notDone_) Append(NotDoneLine(report, encrypt));
    // Emptied so that a second call adds no line twice.
    notDone_.clear();
}

void TResultForm::Button1Click(TComponent*) { SetModalResult(mrOk); }

}  // namespace tarnlok
