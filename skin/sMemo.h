// Multi-line memo (TsMemo).
#pragma once

#include "skin/sSkinnedControl.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace tarnlok {

class TsMemo : public TsSkinnedControl<QPlainTextEdit> {
public:
    explicit TsMemo(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsMemo"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;

    std::vector<std::string> Lines() const;
    int LineCount() const;
    void SetLines(const std::vector<std::string>& lines);
    void ClearLines();
    void AppendLine(const std::string& line);
    // The caret's place counted in characters of the text with CR LF
    // line breaks.
    void SetSelStart(int position);
    int SelStart() const;
    // The length of the whole text with CR LF after every line.
    int TextLength() const;
    // Scrolls the view down by `lines` lines.
    void ScrollLines(int lines);

private:
    bool hasLines_ = false;  // tells one empty line from none
};

}  // namespace tarnlok
