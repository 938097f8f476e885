#include "ui/main.h"

#include "engine/codepage.h"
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

#include <iterator>

namespace tarnlok {

namespace {

SkinnedMessageBoxes& DefaultMessages() {
    static SkinnedMessageBoxes messages;
    return messages;
}

constexpr char kEncryptFilter[] = "All files|*.*";
constexpr char kDecryptFilter[] = "Tarnlok files (*.tlk)|*.tlk|All files (*.*)|*.*";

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

TMainForm::~TMainForm() = default;

void TMainForm::Create() { CreateFromDescription(":/forms/main.form"); }

void TMainForm::SetMessages(MessageBoxService* messages) { messages_ = messages ? messages : &DefaultMessages(); }

HandlerTable TMainForm::Handlers() {
    return {
        {"FormCreate", TNotifyEvent([this](TComponent* s) { FormCreate(s); })},
        {"Button1Click", TNotifyEvent([this](TComponent* s) { Button1Click(s); })},
        {"OkButtonClick", TNotifyEvent([this](TComponent* s) { OkButtonClick(s); })},
        {"passwordeditKeyPress", TKeyPressEvent([this](TComponent* s, char16_t& k) { passwordeditKeyPress(s, k); })},
        {"passwordeditKeyUp",
         TKeyEvent([this](TComponent* s, int& k, unsigned shift) { passwordeditKeyUp(s, k, shift); })},
        {"sButton2Click", TNotifyEvent([this](TComponent* s) { sButton2Click(s); })},
        {"sLabel4Click", TNotifyEvent([this](TComponent* s) { sLabel4Click(s); })},
    };
}

void TMainForm::Loaded() {
    TForm::Loaded();
    sPageControl = FindRequired<TsPageControl>("sPageControl");
    sButton1 = FindRequired<TsButton>("sButton1");
    ActionGroup = FindRequired<TsRadioGroup>("ActionGroup");
    sLabel4 = FindRequired<TsLabel>("sLabel4");
    PasswordEdit = FindRequired<TsEdit>("PasswordEdit");
    OkButton = FindRequired<TsButton>("OkButton");
    sButton2 = FindRequired<TsButton>("sButton2");
    sLabel1 = FindRequired<TsLabel>("sLabel1");
    Progressbar = FindRequired<TsGauge>("Progressbar");
    LbMD51 = FindRequired<TLbMD5>("LbMD51");
    OpenDialog1 = FindRequired<TOpenDialog>("OpenDialog1");
    // Without a skin the desktop draws the frame; it offers a close button
    // too, so that the window can still be closed.
    setWindowFlag(Qt::WindowCloseButtonHint, true);
}

void TMainForm::ShowPage(int index) { sPageControl->SetActivePageIndex(index); }

int TMainForm::PageIndex() const { return sPageControl->ActivePageIndex(); }

void TMainForm::FormCreate(TComponent*) { ShowPage(0); }

void TMainForm::Button1Click(TComponent*) {
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    OpenDialog1->SetFileName("");
    OpenDialog1->SetFilter(encrypt ? kEncryptFilter : kDecryptFilter);
    if (!OpenDialog1->Execute(this)) return;
    FilterSelection(OpenDialog1->Files(), encrypt, *messages_);
    if (OpenDialog1->Files().empty()) return;
    PasswordEdit->SetText("");
    ShowPage(1);
    PasswordEdit->setFocus(Qt::OtherFocusReason);
}

void TMainForm::OkButtonClick(TComponent*) {
    // The password's bytes are its Windows-1252 encoding; a character that
    // has none is refused rather than replaced.
    std::optional<std::string> password = Utf8ToWindows1252(PasswordEdit->Text());
    if (!password) {
        messages_->ShowMessageBox(
            "The password contains a character that cannot be used in a Tarnlok password.\r\n"
            "Use letters, digits and signs of Western European languages only.",
            MessageKind::Warning, ButtonSet(mbOK), 0);
        PasswordEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool encrypt = ActionGroup->ItemIndex() == 0;
    ShowPage(2);
    BusyCursor busy;  // restored on every way out, exceptions included
    BatchCounts counts = RunBatch(OpenDialog1->Files(), encrypt, *password, *this, *resultForm_, *messages_,
                                  *LbMD51, settings_);
    busy.Restore();
    if (counts.wrongPassword > 0)
        messages_->ShowMessageBox("Wrong password...", MessageKind::Warning, ButtonSet(mbOK), 0);
    TsMemo* memo = resultForm_->Memo();
    memo->SetSelStart(memo->TextLength() - 1);
    memo->ScrollLines(memo->LineCount());
    if (counts.done >= 1) resultForm_->ShowModal();
    ShowPage(0);
}

void TMainForm::passwordeditKeyPress(TComponent*, char16_t& key) {
    if (key == 13) key = 0;
}

void TMainForm::passwordeditKeyUp(TComponent* sender, int& key, unsigned) {
    if (key == 13 && !PasswordEdit->Text().empty()) OkButtonClick(sender);
}

void TMainForm::sButton2Click(TComponent*) { ShowPage(0); }

void TMainForm::sLabel4Click(TComponent*) {
    messages_->ShowMessageBox(AboutText(), MessageKind::Information, ButtonSet(mbOK), 0);
}

void TMainForm::ReportStatus(const std::string& text) { sLabel1->SetCaption(text); }

void TMainForm::ReportProgressMax(long long max) { Progressbar->SetMaxValue(max); }

void TMainForm::ReportProgress(long long position) { Progressbar->SetProgress(position); }

void TMainForm::PumpEvents() { tarnlok::PumpEvents(); }

}  // namespace tarnlok
