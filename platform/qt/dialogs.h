// The open-file dialog component (TOpenDialog).
#pragma once

#include "platform/qt/component.h"

#include <string>
#include <vector>

class QWidget;

namespace tarnlok {

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TOpenDialog"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;

    // "Text|pattern|Text|pattern"; several patterns are separated by ";".
    void SetFilter(const std::string& filter) { filter_ = filter; }
    void SetFileName(const std::string& name) { fileName_ = name; }

    // Shows the dialog modally. On OK, Files holds the chosen full paths in
    // the order the dialog reports them, FileName the first; on cancel
    // both stay as they were and false is returned.
    bool Execute(QWidget* parent);
    std::vector<std::string>& Files() { return files_; }
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::string filter_;
    std::string fileName_;
    std::string title_;
    int filterIndex_ = 1;
    bool multiSelect_ = false;
    std::vector<std::string> files_;
};

// Registers TOpenDialog for window descriptions (see component.h).
void RegisterDialogComponents();

}  // namespace tarnlok
