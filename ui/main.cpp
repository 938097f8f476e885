#include "ui/main.h"

#include "crypto/wipe.h"
#include "engine/codepage.h"
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "platform/qt/dialogs.h"
#include "skin/sButton.h"
#include "skin/sEdit.h"
#include "skin/sGauge.h"
#include "skin/sGroupBox.h"
#include "skin/sLabel.h"
#include "skin/sMemo.h"
#include "skin/sPageControl.h"
#include "ui/LbHash.h"
#include "ui/ciresult.h"
#include "ui/sDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QValidator>

#include <functional>
#include <iterator>

namespace tarnlok {

namespace {

SkinnedMessageBoxes& DefaultMessages() {
    static SkinnedMessageBoxes messages;
    return messages;
}

constexpr char kEncryptFilter[] = "All files|*.*";
constexpr char kDecryptFilter[] = "Tarnlok files (*.tlk)|*.tlk|All files (*.*)|*.*";

constexpr char kConfirmCaption[] = "Confirm password:";
constexpr char kNotWindows1252[] =
    "The password contains a character that cannot be used in a Tarnlok password.\r\n"
    "Use letters, digits and signs of Western European languages only.";
constexpr char kMismatch[] = "The two passwords are not the same. Type the password again, then confirm it.";
constexpr char kEmptyPassword[] =
    "An empty password gives the files no protection: Tarnlok then encrypts them with a fixed pass phrase "
    "that anyone can type.\r\nEncrypt with an empty password all the same?";
constexpr char kStopRun[] =
    "Tarnlok is still working on the files. Stop and close it?\r\n"
    "The file being worked on stays as it was; the files already done stay done.";
constexpr char kCancelled[] = "The run was cancelled; the files above are done, the others are unchanged.";
constexpr char kCancelledAtOnce[] = "The run was cancelled before any file was done; the files are unchanged.";

// Typing stops at the password's greatest length, as before; a longer text
// put in at once (pasted, dropped) is refused whole, and `refused` is told.
class PasswordLengthValidator : public QValidator {
public:
    PasswordLengthValidator(int maxLength, std::function<void()> refused, QObject* parent)
        : QValidator(parent), maxLength_(maxLength), refused_(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        if (input.size() <= maxLength_) {
            length_ = input.size();
            return Acceptable;
        }
        if (input.size() - length_ > 1) refused_();
        return Invalid;
    }

private:
    qsizetype maxLength_;
    mutable qsizetype length_ = 0;  // of the text last accepted
    std::function<void()> refused_;
};

}  // namespace

std::string AboutText() {
    // The project has no public home page, so no address line follows.
    static const char* const lines[] = {
        "Tarnlok version 1.0",
        "",
        "A simple file encryption program.",
        "",
        "+ Supporting multiple file select (use ctrl when picking files).",
        "+ Passwords are case sensitive.",
        "+ Embedded signiture to detect if valid Tarnlok file before handling it. ",
        "",
        "Code date: 25-jun-2005",
    };
    std::string text = lines[0];
    for (size_t i = 1; i < std::size(lines); ++i) text += std::string("\r\n") + lines[i];
    return text;
}

TMainForm::TMainForm(TComponent* owner) : TForm(owner), messages_(&DefaultMessages()) {}

TMainForm::~TMainForm() { Wipe(firstPassword_); }

void TMainForm::Create() { CreateFromDescription(":/forms/main.form"); }

void TMainForm::SetMessages(MessageBoxService* messages) { messages_ = messages ? messages : &DefaultMessages(); }

int TMainForm::WindowMessages::ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                                              int helpContext) {
    if (form_.quitting_) return mrCancel;
    return form_.messages_->ShowMessageBox(text, kind, buttons, helpContext);
}

int TMainForm::Say(const std::string& text, MessageKind kind, MessageButtons buttons) {
    return windowMessages_.ShowMessageBox(text, kind, buttons, 0);
}

HandlerTable TMainForm::Handlers() {
    return {
        {"FormCreate", TNotifyEvent([this](TComponent* s) { FormCreate(s); })},
        {"Button1Click", TNotifyEvent([this](TComponent* s) { Button1Click(s); })},
        {"OkButtonClick", TNotifyEvent([this](TComponent* s) { OkButtonClick(s); })},
        {"passwordeditKeyPress", TKeyPressEvent([this](TComponent* s, char16_t& k) { passwordeditKeyPress(s, k); })},
        {"passwordeditKeyUp",
         TKeyEvent([this](TComponent* s, int& k, unsigned shift) { passwordeditKeyUp(s, k, shift); })},
        {"sButton2Click", TNotifyEvent([this](TComponent* s) { sButton2Click(s); })},
        {"sButton3Click", TNotifyEvent([this](TComponent* s) { sButton3Click(s); })},
        {"sLabel4Click", TNotifyEvent([this](TComponent* s) { sLabel4Click(s); })},
    };
}

void TMainForm::Loaded() {
    TForm::Loaded();
    sPageControl = FindRequired<TsPageControl>("sPageControl");
    sButton1 = FindRequired<TsButton>("sButton1");
    ActionGroup = FindRequired<TsRadioGroup>("ActionGroup");
    sLabel4 = FindRequired<TsLabel>("sLabel4");
    sLabel2 = FindRequired<TsLabel>("sLabel2");
    PasswordEdit = FindRequired<TsEdit>("PasswordEdit");
    OkButton = FindRequired<TsButton>("OkButton");
    sButton2 = FindRequired<TsButton>("sButton2");
    sLabel1 = FindRequired<TsLabel>("sLabel1");
    Progressbar = FindRequired<TsGauge>("Progressbar");
    sButton3 = FindRequired<TsButton>("sButton3");
    LbMD51 = FindRequired<TLbMD5>("LbMD51");
    OpenDialog1 = FindRequired<TOpenDialog>("OpenDialog1");
    // Without a skin the desktop draws the frame; it offers a close button
    // too, so that the window can still be closed.
    setWindowFlag(Qt::WindowCloseButtonHint, true);

    enterCaption_ = sLabel2->Caption();
    // The field's own limit would cut a pasted text short without a word;
    // the validator keeps the description's limit instead.
    maxPasswordLength_ = PasswordEdit->maxLength();
    PasswordEdit->setMaxLength(32767);
    PasswordEdit->setValidator(
        new PasswordLengthValidator(maxPasswordLength_, [this] { PasteTooLong(); }, PasswordEdit));
    PasswordEdit->setAccessibleName(QStringLiteral("Password"));
    Progressbar->setAccessibleName(QStringLiteral("Progress"));
}

void TMainForm::ShowPage(int index) {
    sPageControl->SetActivePageIndex(index);
    sButton2->SetCancel(false);
    sButton3->SetCancel(false);
    if (index == 1) sButton2->SetCancel(true);
    if (index == 2) sButton3->SetCancel(true);
}

int TMainForm::PageIndex() const { return sPageControl->ActivePageIndex(); }

void TMainForm::FormCreate(TComponent*) { ShowPage(0); }

void TMainForm::Button1Click(TComponent*) {
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    OpenDialog1->SetFileName("");
    OpenDialog1->SetFilter(encrypt ? kEncryptFilter : kDecryptFilter);
    if (!OpenDialog1->Execute(this)) return;
    FilterSelection(OpenDialog1->Files(), encrypt, windowMessages_);
    if (OpenDialog1->Files().empty()) return;
    SetPasswordStep(false);
    ShowPage(1);
    PasswordEdit->setFocus(Qt::OtherFocusReason);
}

void TMainForm::SetPasswordStep(bool confirm) {
    confirming_ = confirm;
    if (!confirm) Wipe(firstPassword_);
    sLabel2->SetCaption(confirm ? kConfirmCaption : enterCaption_);
    PasswordEdit->setAccessibleName(confirm ? QStringLiteral("Confirm password") : QStringLiteral("Password"));
    PasswordEdit->SetText("");
}

bool TMainForm::PasswordSettled(const std::string& typed) {
    if (!confirming_) {
        if (typed.empty()) {
            // Nothing to mistype; the question is the confirmation.
            if (Say(kEmptyPassword, MessageKind::Confirmation, ButtonSet(mbYes) | ButtonSet(mbNo)) == mrYes)
                return true;
            PasswordEdit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        firstPassword_ = typed;
        SetPasswordStep(true);
        PasswordEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool same = typed == firstPassword_;
    SetPasswordStep(false);
    if (same) return true;
    Say(kMismatch, MessageKind::Warning);
    PasswordEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

void TMainForm::OkButtonClick(TComponent*) {
    if (running_ || quitting_) return;
    // The password's bytes are its Windows-1252 encoding; a character that
    // has none is refused rather than replaced. Both copies are wiped
    // however this ends.
    std::string typed = PasswordEdit->Text();
    const WipeOnExit<std::string> wipeTyped(typed);
    std::optional<std::string> password = Utf8ToWindows1252(typed);
    if (!password) {
        Say(kNotWindows1252, MessageKind::Warning);
        PasswordEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const WipeOnExit<std::string> wipePassword(*password);
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    if (!encrypt || PasswordSettled(*password)) Run(*password, encrypt);
}

void TMainForm::Run(const std::string& password, bool encrypt) {
    // The field has given up its password: it keeps no copy, nor any undo
    // history, while the run goes on or after it. A new run starts from an
    // emptied field anyway.
    SetPasswordStep(false);
    running_ = true;
    cancelRequested_ = false;
    sButton3->setEnabled(true);
    ShowPage(2);
    BatchCounts counts;
    try {
        BusyCursor busy;  // restored on every way out, exceptions included
        counts = RunBatch(OpenDialog1->Files(), encrypt, password, *this, *resultForm_, windowMessages_, *LbMD51,
                          settings_);
    } catch (...) {
        running_ = false;
        // Reported like any error that ends a user action; then the start
        // page is back, so that the window is not left without a control.
        if (!quitting_) Application().HandleCurrentException();
        ShowPage(0);
        if (closeAfterRun_) close();
        return;
    }
    running_ = false;
    if (closeAfterRun_) {
        ShowPage(0);
        close();
        return;
    }
    if (counts.wrongPassword > 0) Say("Wrong password...", MessageKind::Warning);
    if (counts.cancelled) resultForm_->Append(counts.done > 0 ? kCancelled : kCancelledAtOnce);
    TsMemo* memo = resultForm_->Memo();
    memo->SetSelStart(memo->TextLength() - 1);
    memo->ScrollLines(memo->LineCount());
    if (counts.done >= 1 || counts.cancelled) resultForm_->ShowModal();
    ShowPage(0);
}

void TMainForm::passwordeditKeyPress(TComponent*, char16_t& key) {
    if (key == 13) key = 0;
}

void TMainForm::passwordeditKeyUp(TComponent* sender, int& key, unsigned) {
    if (key == 13 && !PasswordEdit->text().isEmpty()) OkButtonClick(sender);
}

void TMainForm::sButton2Click(TComponent*) {
    SetPasswordStep(false);
    ShowPage(0);
}

void TMainForm::sButton3Click(TComponent*) {
    if (!running_) return;
    cancelRequested_ = true;
    sButton3->setEnabled(false);
}

void TMainForm::sLabel4Click(TComponent*) { Say(AboutText(), MessageKind::Information); }

void TMainForm::PasteTooLong() {
    // Told once the field has finished with the refused text.
    if (pasteRefusalPending_) return;
    pasteRefusalPending_ = true;
    QTimer::singleShot(0, this, [this] {
        pasteRefusalPending_ = false;
        Say("The pasted text was not inserted: a password has at most " + std::to_string(maxPasswordLength_) +
                " characters.",
            MessageKind::Warning);
    });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!running_) {
        TForm::closeEvent(event);
        return;
    }
    // The run ends first; the window closes when it has.
    event->ignore();
    if (closeAfterRun_) return;
    const bool stop =
        quitting_ || Say(kStopRun, MessageKind::Confirmation, ButtonSet(mbYes) | ButtonSet(mbNo)) == mrYes || quitting_;
    if (!stop || !running_) return;
    cancelRequested_ = true;
    closeAfterRun_ = true;
}

void TMainForm::Terminate() {
    quitting_ = true;
    if (running_) {
        cancelRequested_ = true;
        closeAfterRun_ = true;
    }
    // Boxes and dialogs in front of the window close; whatever opened them
    // then finishes, and the window closes after that.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal()) w->close();
    if (!running_) QTimer::singleShot(0, this, [this] { close(); });
}

void TMainForm::ReportStatus(const std::string& text) { sLabel1->SetCaption(text); }

void TMainForm::ReportProgressMax(long long max) { Progressbar->SetMaxValue(max); }

void TMainForm::ReportProgress(long long position) { Progressbar->SetProgress(position); }

void TMainForm::PumpEvents() { tarnlok::PumpEvents(); }

}  // namespace tarnlok
