// Start-up and the main window (TMainForm): the start page with "Go", the
// action and "About"; the password page; the progress page. It runs the
// engine's FilterSelection and RunBatch and shows the result window.
#pragma once

#include "engine/batch.h"
#include "engine/messages.h"
#include "platform/qt/forms.h"

#include <QString>

#include <string>

namespace tarnlok {

class TLbMD5;
class TOpenDialog;
class TResultForm;
class TsTabSheet;
class WindowMessageBoxes;
class TsButton;
class TsEdit;
class TsGauge;
class TsLabel;
class TsPageControl;
class TsRadioGroup;

// The About message: nine lines joined by CR LF.
std::string AboutText();

// The window asks for the password twice when encrypting (the label then
// reads "Confirm password:") and asks before encrypting with an empty
// password (No being the answer Enter gives). The password field never
// holds more than 16 characters or a character without a Windows-1252 byte,
// whatever puts the text there (keys, a paste, a drop, an input method,
// assistive technology). Page 2 offers "Cancel" (and Escape), which stops
// the run through the engine's cancellation; closing the window during a
// run asks whether to stop it.
//
// A run works on its own copy of the chosen files; while it goes on, only
// page 2's controls are enabled (those of the other pages are disabled,
// and hidden from assistive technology with their pages). Every copy of the
// password but the one the run needs is wiped before the run starts, and
// that one as soon as the run ends, before any box or window opens. The
// result window names every file of the run: the done lines first, then
// each file that was not done with what became of it.
class TMainForm : public TForm, public ProgressObserver {
public:
    explicit TMainForm(TComponent* owner = nullptr);
    ~TMainForm() override;
    std::string ClassName() const override { return "TMainForm"; }
    HandlerTable Handlers() override;
    void Loaded() override;

    // Builds the window from its built-in description (FormCreate runs).
    void Create();

    void SetResultForm(TResultForm* form) { resultForm_ = form; }
    // The message box channel; the skinned message box unless replaced.
    void SetMessages(WindowMessageBoxes* messages);
    MessageBoxService& Messages();
    void SetEngineSettings(const EngineSettings& settings) { settings_ = settings; }

    // Makes page 0, 1 or 2 the shown page; Escape presses the page's
    // "Cancel". Page 0 comes with the focus on "Go".
    void ShowPage(int index);
    int PageIndex() const;

    // Whether a run is going on.
    bool Running() const { return running_; }
    // Ends the program as a termination signal asks, without a question: a
    // run is cancelled first (its working files go), boxes and dialogs in
    // front of the window are closed, then the window closes.
    void Terminate();

    // Handlers
    void FormCreate(TComponent* sender);
    void Button1Click(TComponent* sender);
    // What "Go" does with the files its dialog chose, also for files named
    // on the command line or dropped (ui/openfiles.cpp): the selection is
    // filtered (FilterSelection) and, when files are left, the password
    // page shows. True when it shows.
    bool ChooseFiles(std::vector<std::string> files);
    void OkButtonClick(TComponent* sender);
    void passwordeditKeyPress(TComponent* sender, char16_t& key);
    void passwordeditKeyUp(TComponent* sender, int& key, unsigned shift);
    void sButton2Click(TComponent* sender);
    void sButton3Click(TComponent* sender);
    void sLabel4Click(TComponent* sender);

    // ProgressObserver
    void ReportStatus(const std::string& text) override;
    void ReportProgressMax(long long max) override;
    void ReportProgress(long long position) override;
    void PumpEvents() override;
    void KeepAlive() override;
    bool CancelRequested() override { return cancelRequested_; }

    TsPageControl* PageControl() const { return sPageControl; }
    TsRadioGroup* ActionGroupControl() const { return ActionGroup; }
    TsEdit* PasswordEditControl() const { return PasswordEdit; }
    TsButton* GoButton() const { return sButton1; }
    TsButton* OkButtonControl() const { return OkButton; }
    TsButton* CancelButton() const { return sButton2; }
    TsLabel* PasswordLabel() const { return sLabel2; }
    TsButton* StopButton() const { return sButton3; }
    TsLabel* StatusLabel() const { return sLabel1; }
    TsLabel* AboutLabel() const { return sLabel4; }
    TsGauge* ProgressGauge() const { return Progressbar; }
    TOpenDialog* OpenDialog() const { return OpenDialog1; }
    TLbMD5* Md5() const { return LbMD51; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The engine's and the window's messages; none is shown once the
    // program is being ended by a signal.
    class WindowMessages : public MessageBoxService {
    public:
        explicit WindowMessages(TMainForm& form) : form_(form) {}
        int ShowMessageBox(const std::string& text, MessageKind kind, MessageButtons buttons,
                           int helpContext) override;

    private:
        TMainForm& form_;
    };

    int Say(const std::string& text, MessageKind kind, MessageButtons buttons = ButtonSet(mbOK));
    // First or second entry of the password; empties the field.
    void SetPasswordStep(bool confirm);
    // The warning shown once the field has finished with a text it refused.
    void TellRefusal(const std::string& text);
    // A text that a program (not typing) put in the field is checked here.
    void CheckFieldText(const QString& text);
    // Runs the batch on a copy of the chosen files with `password` (its
    // Windows-1252 bytes), which is wiped as soon as the batch returns.
    void Run(std::string& password, bool encrypt);
    // Pages 0 and 1 take part while no run goes on.
    void SetRunning(bool running);

    TsPageControl* sPageControl = nullptr;
    TsTabSheet* sTabSheet1 = nullptr;
    TsTabSheet* sTabSheet2 = nullptr;
    TsButton* sButton1 = nullptr;
    TsRadioGroup* ActionGroup = nullptr;
    TsLabel* sLabel4 = nullptr;
    TsLabel* sLabel2 = nullptr;
    TsEdit* PasswordEdit = nullptr;
    TsButton* OkButton = nullptr;
    TsButton* sButton2 = nullptr;
    TsLabel* sLabel1 = nullptr;
    TsGauge* Progressbar = nullptr;
    TsButton* sButton3 = nullptr;
    TLbMD5* LbMD51 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    TResultForm* resultForm_ = nullptr;
    WindowMessageBoxes* messages_ = nullptr;
    WindowMessages windowMessages_{*this};
    EngineSettings settings_;

    std::string enterCaption_;    // the label of the first entry
    int maxPasswordLength_ = 16;  // the description's MaxLength
    std::string firstPassword_;   // the first entry while the second is typed
    bool confirming_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool closeAfterRun_ = false;
    bool quitting_ = false;
    std::string pendingRefusal_;  // the warning about to be shown, if any
};

}  // namespace tarnlok
