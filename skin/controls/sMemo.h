// Multi-line memo (TsMemo).
#pragma once

#include "skin/controls/sCachedControl.h"

#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace tarnlok {

class TsScrollBar;

// What the memo's cache shows.
struct TsMemoLook {
    bool hot = false, enabled = false;
    QSize size;
    bool operator==(const TsMemoLook&) const = default;
};

// The memo paints its 2-pixel frame from the skin around the native text
// area, and lays a skinned scroll bar over its native vertical one.
class TsMemo : public TsTextBoxControl<QPlainTextEdit, TsMemoLook> {
public:
    explicit TsMemo(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsMemo"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;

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

    // The skinned scroll bar, null until it is first needed.
    TsScrollBar* SkinnedScrollBar() const { return bar_; }
    // Brings the skinned scroll bar in line with the native one: shown,
    // placed and given its range, or hidden when the skin cannot paint it.
    void SyncScrollBar();
    // SkinnedLook() is the frame and the background.

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    using Look = TsMemoLook;
    Look CurrentLook() const override;
    void ApplySkinnedFrame(bool skinned) override;

    bool hasLines_ = false;  // tells one empty line from none
    TsScrollBar* bar_ = nullptr;  // owned by the memo
    bool syncing_ = false;
    int plainFrameStyle_ = 0;
    int plainLineWidth_ = 1;
    QColor plainBase_;
    TNotifyEvent onVScroll_;
    TNotifyEvent onScrollCaret_;
};

}  // namespace tarnlok
