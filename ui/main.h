// Start-up and the main window (TMainForm): the start page with "Go", the
// action and "About"; the password page; the progress page. It runs the
// engine's FilterSelection and RunBatch and shows the result window.
#pragma once

#include "engine/batch.h"
#include "engine/messages.h"
#include "platform/qt/forms.h"

#include <string>

namespace tarnlok {

class TLbMD5;
class TOpenDialog;
class TResultForm;
class TsButton;
class TsEdit;
class TsGauge;
class TsLabel;
class TsPageControl;
class TsRadioGroup;

// The About message: nine lines joined by CR LF.
std::string AboutText();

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
    void SetMessages(MessageBoxService* messages);
    MessageBoxService& Messages() { return *messages_; }
    void SetEngineSettings(const EngineSettings& settings) { settings_ = settings; }

    // Makes page 0, 1 or 2 the shown page.
    void ShowPage(int index);
    int PageIndex() const;

    // Handlers
    void FormCreate(TComponent* sender);
    void Button1Click(TComponent* sender);
    void OkButtonClick(TComponent* sender);
    void passwordeditKeyPress(TComponent* sender, char16_t& key);
    void passwordeditKeyUp(TComponent* sender, int& key, unsigned shift);
    void sButton2Click(TComponent* sender);
    void sLabel4Click(TComponent* sender);

    // ProgressObserver
    void ReportStatus(const std::string& text) override;
    void ReportProgressMax(long long max) override;
    void ReportProgress(long long position) override;
    void PumpEvents() override;

    TsPageControl* PageControl() const { return sPageControl; }
    TsRadioGroup* ActionGroupControl() const { return ActionGroup; }
    TsEdit* PasswordEditControl() const { return PasswordEdit; }
    TsButton* GoButton() const { return sButton1; }
    TsButton* OkButtonControl() const { return OkButton; }
    TsButton* CancelButton() const { return sButton2; }
    TsLabel* StatusLabel() const { return sLabel1; }
    TsLabel* AboutLabel() const { return sLabel4; }
    TsGauge* ProgressGauge() const { return Progressbar; }
    TOpenDialog* OpenDialog() const { return OpenDialog1; }
    TLbMD5* Md5() const { return LbMD51; }

private:
    TsPageControl* sPageControl = nullptr;
    TsButton* sButton1 = nullptr;
    TsRadioGroup* ActionGroup = nullptr;
    TsLabel* sLabel4 = nullptr;
    TsEdit* PasswordEdit = nullptr;
    TsButton* OkButton = nullptr;
    TsButton* sButton2 = nullptr;
    TsLabel* sLabel1 = nullptr;
    TsGauge* Progressbar = nullptr;
    TLbMD5* LbMD51 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    TResultForm* resultForm_ = nullptr;
    MessageBoxService* messages_ = nullptr;
    EngineSettings settings_;
};

}  // namespace tarnlok
