#include "ui/main.h"

#include "crypto/wipe.h"
#include "engine/codepage.h"
#include "platform/qt/application.h"
#include "platform/qt/desktop.h"
#include "platform/qt/dialogs.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sMemo.h"
#include "skin/controls/sPageControl.h"
#include "ui/LbHash.h"
#include "ui/ciresult.h"
#include "ui/sDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QValidator>

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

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
    "A character that cannot be used in a Tarnlok password was not inserted.\r\n"
    "Use letters, digits and signs of Western European languages only.";
constexpr char kMismatch[] = "The two passwords are not the same. Type the password again, then confirm it.";
constexpr char kEmptyPassword[] =
    "An empty password gives the files no protection: Tarnlok then encrypts them with a fixed pass phrase "
    "that anyone can type.\r\nEncrypt with an empty password all the same?";
constexpr char kStopRun[] =
    "Tarnlok is still working on the files. Stop and close it?\r\n"
    "The file being worked on stays as it was; the files already done stay done.";

enum class PasswordFault { None, TooLong, Character };

// The one check of everything that would become the password field's text.
PasswordFault CheckPassword(const QString& text, qsizetype maxLength) {
    if (text.size() > maxLength) return PasswordFault::TooLong;
    for (QChar c : text) {
        // A surrogate (half of a character beyond 0xFFFF) has no byte either.
        if (!ToWindows1252(c.unicode())) return PasswordFault::Character;
    }
    return PasswordFault::None;
}

// Holds back every edit that the user makes in the field (typing, pasting,
// dropping, an input method) whose result fails CheckPassword: the field
// keeps the text it had. Typing stops at the greatest length without a
// word; a longer text put in at once, and a character without a byte, are
// told to `refused`.
class PasswordValidator : public QValidator {
public:
    PasswordValidator(int maxLength, std::function<void(PasswordFault)> refused, QObject* parent)
        : QValidator(parent), maxLength_(maxLength), refused_(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        const PasswordFault fault = CheckPassword(input, maxLength_);
        if (fault == PasswordFault::None) {
            length_ = input.size();
            return Acceptable;
        }
        if (fault == PasswordFault::Character || input.size() - length_ > 1) refused_(fault);
        return Invalid;
    }

private:
    qsizetype maxLength_;
    mutable qsizetype length_ = 0;  // of the text last accepted
    std::function<void(PasswordFault)> refused_;
};

// The Windows-1252 bytes of the field's text, made without a copy in
// another encoding; nullopt when a character has none.
std::optional<std::string> PasswordBytes(const QString& text) {
    std::optional<std::string> bytes(std::in_place);
    bytes->reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        const std::optional<uint8_t> b = ToWindows1252(c.unicode());
        if (!b) {
            Wipe(*bytes);
            return std::nullopt;
        }
        bytes->push_back(static_cast<char>(*b));
    }
    return bytes;
}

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

void TMainForm::SetMessages(WindowMessageBoxes* messages) { messages_ = messages ? messages : &DefaultMessages(); }

MessageBoxService& TMainForm::Messages() { return *messages_; }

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
    sTabSheet1 = FindRequired<TsTabSheet>("sTabSheet1");
    sTabSheet2 = FindRequired<TsTabSheet>("sTabSheet2");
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
    // the check keeps the description's limit instead: the validator for
    // what the user does in the field, CheckFieldText for a text set
    // through the field's interface (assistive technology).
    maxPasswordLength_ = PasswordEdit->maxLength();
    PasswordEdit->setMaxLength(32767);
    PasswordEdit->setValidator(new PasswordValidator(
        maxPasswordLength_,
        [this](PasswordFault fault) {
            TellRefusal(fault == PasswordFault::TooLong ? "The text was not inserted: a password has at most " +
                                                              std::to_string(maxPasswordLength_) + " characters."
                                                        : kNotWindows1252);
        },
        PasswordEdit));
    QObject::connect(PasswordEdit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { CheckFieldText(text); });
    PasswordEdit->setAccessibleName(QStringLiteral("Password"));
    Progressbar->setAccessibleName(QStringLiteral("Progress"));
}

void TMainForm::ShowPage(int index) {
    sPageControl->SetActivePageIndex(index);
    sButton2->SetCancel(false);
    sButton3->SetCancel(false);
    if (index == 1) sButton2->SetCancel(true);
    if (index == 2) sButton3->SetCancel(true);
    if (index == 0 && !running_) sButton1->setFocus(Qt::OtherFocusReason);
}

int TMainForm::PageIndex() const { return sPageControl->ActivePageIndex(); }

void TMainForm::SetRunning(bool running) {
    running_ = running;
    sTabSheet1->setEnabled(!running);
    sTabSheet2->setEnabled(!running);
}

void TMainForm::FormCreate(TComponent*) { ShowPage(0); }

void TMainForm::Button1Click(TComponent*) {
    if (running_ || quitting_) return;
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    OpenDialog1->SetFileName("");
    OpenDialog1->SetFilter(encrypt ? kEncryptFilter : kDecryptFilter);
    if (!OpenDialog1->Execute(this)) return;
    ChooseFiles(OpenDialog1->Files());
}

bool TMainForm::ChooseFiles(std::vector<std::string> files) {
    if (running_ || quitting_) return false;
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    OpenDialog1->Files() = std::move(files);
    OpenDialog1->SetFileName(OpenDialog1->Files().empty() ? std::string() : OpenDialog1->Files().front());
    FilterSelection(OpenDialog1->Files(), encrypt, windowMessages_);
    if (OpenDialog1->Files().empty()) return false;
    SetPasswordStep(false);
    ShowPage(1);
    PasswordEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void TMainForm::SetPasswordStep(bool confirm) {
    confirming_ = confirm;
    if (!confirm) Wipe(firstPassword_);
    sLabel2->SetCaption(confirm ? kConfirmCaption : enterCaption_);
    PasswordEdit->setAccessibleName(confirm ? QStringLiteral("Confirm password") : QStringLiteral("Password"));
    PasswordEdit->SetText("");
}

void TMainForm::CheckFieldText(const QString& text) {
    const PasswordFault fault = CheckPassword(text, maxPasswordLength_);
    if (fault == PasswordFault::None) return;
    // The text is refused whole; it may be a password, and the field gives
    // it up wiped. What was there before is gone with it: retyped.
    PasswordEdit->SetText("");
    TellRefusal(fault == PasswordFault::TooLong
                    ? "The text was not taken: a password has at most " + std::to_string(maxPasswordLength_) +
                          " characters. Type the password again."
                    : "The text was not taken: it holds a character that cannot be used in a Tarnlok password. "
                      "Type the password again.");
}

void TMainForm::OkButtonClick(TComponent*) {
    if (running_ || quitting_ || PageIndex() != 1) return;
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    // The password's bytes are its Windows-1252 encoding, made straight
    // from the field's text. No copy of it outlives this handler, and none
    // but the one the run needs is left when a box opens.
    std::optional<std::string> password = PasswordBytes(PasswordEdit->text());
    if (!password) {
        // The field lets no such character in; kept as a last guard.
        SetPasswordStep(false);
        Say(kNotWindows1252, MessageKind::Warning);
        PasswordEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const WipeOnExit<std::string> wipePassword(*password);
    if (encrypt && !confirming_) {
        if (password->empty()) {
            // Nothing to mistype; the question is the confirmation, and a
            // stray Enter answers No.
            if (messages_->Ask(kEmptyPassword, MessageKind::Confirmation, ButtonSet(mbYes) | ButtonSet(mbNo), mbNo) !=
                mrYes) {
                if (!quitting_) PasswordEdit->setFocus(Qt::OtherFocusReason);
                return;
            }
        } else {
            // The first entry waits, wiped from the field, for the second.
            firstPassword_ = *password;
            SetPasswordStep(true);
            PasswordEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    } else if (encrypt) {
        const bool same = *password == firstPassword_;
        SetPasswordStep(false);
        if (!same) {
            Wipe(*password);
            Say(kMismatch, MessageKind::Warning);
            PasswordEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    Run(*password, encrypt);
}

void TMainForm::Run(std::string& password, bool encrypt) {
    // The field has given up its password: it keeps no copy, nor any undo
    // history, while the run goes on or after it. A new run starts from an
    // emptied field anyway.
    SetPasswordStep(false);
    // The run's own list: nothing done during the run can change it.
    const std::vector<std::string> files = OpenDialog1->Files();
    SetRunning(true);
    cancelRequested_ = false;
    sButton3->setEnabled(true);
    ShowPage(2);
    BatchCounts counts;
    bool failed = false;
    try {
        BusyCursor busy;  // restored on every way out, exceptions included
        counts = RunBatch(files, encrypt, password, *this, *resultForm_, windowMessages_, *LbMD51, settings_);
    } catch (...) {
        failed = true;
        Wipe(password);
        SetRunning(false);
        // Reported like any error that ends a user action, before the
        // result window tells what became of each file.
        if (!quitting_) Application().HandleCurrentException();
    }
    Wipe(password);
    SetRunning(false);
    if (closeAfterRun_) {
        ShowPage(0);
        close();
        return;
    }
    if (counts.wrongPassword > 0) Say("Wrong password...", MessageKind::Warning);
    resultForm_->AppendNotDone(encrypt);
    TsMemo* memo = resultForm_->Memo();
    memo->SetSelStart(memo->TextLength() - 1);
    memo->ScrollLines(memo->LineCount());
    if (!quitting_ && (counts.done >= 1 || counts.cancelled || failed)) resultForm_->ShowModal();
    ShowPage(0);
}

void TMainForm::passwordeditKeyPress(TComponent*, char16_t& key) {
    if (key == 13) key = 0;
}

void TMainForm::passwordeditKeyUp(TComponent* sender, int& key, unsigned) {
    if (key == 13 && !PasswordEdit->text().isEmpty()) OkButtonClick(sender);
}

void TMainForm::sButton2Click(TComponent*) {
    if (running_) return;
    SetPasswordStep(false);
    ShowPage(0);
}

void TMainForm::sButton3Click(TComponent*) {
    if (!running_) return;
    cancelRequested_ = true;
    sButton3->setEnabled(false);
}

void TMainForm::sLabel4Click(TComponent*) {
    if (running_) return;
    Say(AboutText(), MessageKind::Information);
}

void TMainForm::TellRefusal(const std::string& text) {
    // Told once the field has finished with the refused text; one warning
    // for one refusal, however often the field asked.
    const bool pending = !pendingRefusal_.empty();
    pendingRefusal_ = text;
    if (pending) return;
    QTimer::singleShot(0, this, [this] {
        const std::string shown = std::move(pendingRefusal_);
        pendingRefusal_.clear();
        Say(shown, MessageKind::Warning);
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

void TMainForm::KeepAlive() { tarnlok::PumpEvents(); }

}  // namespace tarnlok
