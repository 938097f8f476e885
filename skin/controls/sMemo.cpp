/*
 * A plain-text editor that keeps its text as lines and counts positions and lengths as if every
 * line ended in CR LF, two characters, while the QTextDocument stores one break between blocks.
 * Skinned, event() paints the 2-pixel frame strips from the cached look over the editor's own
 * frame, and viewportEvent() tints the text area with the skin section's colour. SyncScrollBar
 * keeps a TsScrollBar child laid over the native vertical bar: it copies range, page and position
 * from the native bar and writes the position back when the skinned bar is moved. It runs on
 * scroll signals, show, resize and enable changes, viewport paints and skin messages; syncing_
 * stops the two bars from feeding each other endlessly.
 */
#include "skin/controls/sMemo.h"

#include "skin/controls/sCtrlPaint.h"
#include "skin/controls/sScrollBar.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

namespace tarnlok {

TsMemo::TsMemo(TComponent* owner) : TsTextBoxControl<QPlainTextEdit, TsMemoLook>(owner) {
    props_.skinSection = "EDIT";
    // Tab moves the focus on instead of being typed into the text.
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Both scroll bars stay off until the ScrollBars property turns them on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The plain frame is kept so ApplySkinnedFrame(false) can put it back after the skin is
    // removed.
    plainFrameStyle_ = frameStyle();
    plainLineWidth_ = lineWidth();
    QScrollBar* v = verticalScrollBar();
    // The range changes as text is added or removed, and the skinned bar must follow.
    QObject::connect(v, &QScrollBar::rangeChanged, [this] { SyncScrollBar(); });
    QObject::connect(v, &QScrollBar::valueChanged, [this] {
        SyncScrollBar();
        // OnVScroll fires on every change of the bar's value, including those made from code such
        // as ScrollLines.
        if (onVScroll_) CallHandler([this] { onVScroll_(this); });
    });
    QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, [this] {
        // OnScrollCaret fires on every caret move, whether or not the view scrolls.
        if (onScrollCaret_) CallHandler([this] { onScrollCaret_(this); });
    });
}

bool TsMemo::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Lines") {
        SetLines(v.AsStrings());
    } else if (name == "ScrollBars") {
        const std::string& s = v.AsIdentifier();
        bool vertical = s == "ssVertical" || s == "ssBoth";
        bool horizontal = s == "ssHorizontal" || s == "ssBoth";
        // ssNone turns both bars off; any other unknown name throws.
        if (!vertical && !horizontal && s != "ssNone") throw EFormError("unknown scroll bars " + s);
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    } else if (name == "WordWrap") {
        // Turning WordWrap off does not by itself show a horizontal bar; only ScrollBars does
        // that.
        setLineWrapMode(v.AsBoolean() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (name == "Color") {
        QPalette p = palette();
        // While the skin is usable, viewport paints set the text area to the section's colour
        // instead.
        p.setColor(QPalette::Base, ToQColor(ColorValue(v)));
        setPalette(p);
    } else {
        return TsTextBoxControl<QPlainTextEdit, TsMemoLook>::SetProperty(name, v);
    }
    return true;
}

bool TsMemo::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnVScroll") onVScroll_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnScrollCaret") onScrollCaret_ = HandlerAs<TNotifyEvent>(handler, event);
    else return TsTextBoxControl<QPlainTextEdit, TsMemoLook>::SetEvent(event, handler);
    return true;
}

std::vector<std::string> TsMemo::Lines() const {
    std::vector<std::string> lines;
    // A memo with no lines gives an empty list, not one empty string.
    if (LineCount() == 0) return lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    return lines;
}

// A cleared document still holds one empty block; hasLines_ tells that apart from one real empty
// line. Example: after ClearLines() the count is 0, after AppendLine("") it is 1 with the same
// empty document.
int TsMemo::LineCount() const { return document()->isEmpty() && !hasLines_ ? 0 : document()->blockCount(); }

void TsMemo::SetLines(const std::vector<std::string>& lines) {
    ClearLines();
    for (const std::string& line : lines) AppendLine(line);
}

void TsMemo::ClearLines() {
    clear();
    hasLines_ = false;
}

void TsMemo::AppendLine(const std::string& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the document's existing empty block; each later one opens a new
    // block first, so SetLines({"a", "b"}) makes two blocks, not three.
    if (LineCount() > 0) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(line));
    hasLines_ = true;
}

int TsMemo::TextLength() const {
    int length = 0;
    // Every line counts its UTF-16 length plus 2 for CR LF, the last one too. Example: {"ab", "c"}
    // gives 4 + 3 = 7.
    for (const std::string& line : Lines()) length += static_cast<int>(QString::fromStdString(line).size()) + 2;
    return length;
}

void TsMemo::SetSelStart(int position) {
    // Each CR LF counts twice there and once in the document.
    int remaining = std::max(0, position);
    int docPos = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        int len = b.length() - 1;  // without its break
        if (remaining <= len) {
            docPos = b.position() + remaining;
            break;
        }
        remaining -= len + 2;
        docPos = b.position() + len;
        if (remaining < 0) break;
    }
    QTextCursor cursor = textCursor();
    // Positions past the text end up at the last caret position.
    cursor.setPosition(std::min(docPos, document()->characterCount() - 1));
    setTextCursor(cursor);
}

int TsMemo::SelStart() const {
    int pos = textCursor().position();
    QTextBlock block = document()->findBlock(pos);
    // Example: the caret at document position 3, in block 1, gives 3 + 1 = 4, the inverse of the
    // SetSelStart example.
    return pos + block.blockNumber();  // one extra for each CR before it
}

void TsMemo::ScrollLines(int lines) {
    QScrollBar* bar = verticalScrollBar();
    // The native bar clamps the new value to its range, so scrolling past either end stops there.
    bar->setValue(bar->value() + lines);
}

// ---- the skinned look ----

TsMemo::Look TsMemo::CurrentLook() const { return Look{SkinData.Hot(), isEnabled(), size()}; }

void TsMemo::ApplySkinnedFrame(bool skinned) {
    if (skinned) {
        // The Base colour is saved before the skin tints the text area, so the unskinned branch
        // can restore it.
        plainBase_ = palette().color(QPalette::Base);
        // A plain 2-pixel panel leaves exactly the border that CopyFrameStrips(…, 2) paints over.
        setFrameStyle(QFrame::Panel | QFrame::Plain);
        setLineWidth(2);
    } else {
        setFrameStyle(plainFrameStyle_);
        setLineWidth(plainLineWidth_);
        if (plainBase_.isValid()) {
            QPalette p = palette();
            p.setColor(QPalette::Base, plainBase_);
            setPalette(p);
        }
    }
}

void TsMemo::SyncScrollBar() {
    // Setting the skinned bar's values can call its change handler, which moves the native bar,
    // whose valueChanged calls back here; the flag cuts that loop.
    if (syncing_) return;
    syncing_ = true;
    QScrollBar* native = verticalScrollBar();
    // The skinned bar is hidden when the skin is unusable, the memo hidden or 15 pixels or less on
    // either side, vertical scrolling off, or the native bar not visible.
    const bool wanted = SkinUsable(SkinData) && isVisible() && width() > 15 && height() > 15 &&
                        verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && native->isVisible();
    if (!wanted) {
        if (bar_) bar_->hide();
        syncing_ = false;
        return;
    }
    if (!bar_) {
        // Made only when first needed, as a child of the memo.
        bar_ = new TsScrollBar(this);
        bar_->setParent(this);
        bar_->SetKind(sbVertical);
        bar_->SetSmooth(true);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->SetOnChange([this](TComponent*) {
            // Only moves of the user's are written back: changes made during a sync, or while the
            // bar is disabled, are ignored.
            if (!syncing_ && bar_->isEnabled()) verticalScrollBar()->setValue(bar_->Position());
        });
    }
    const int extent = ScrollBarExtent();
    // Example: a memo 200 by 100 with a 17-pixel extent and a horizontal bar showing gets the
    // rectangle (181, 2, 17, 79), inside the 2-pixel frame and above the horizontal bar.
    const int barHeight = height() - 4 - (horizontalScrollBar()->isVisible() ? extent : 0);
    // Right to left, the native bar sits at the left edge, and the skinned one with it.
    const int left = layoutDirection() == Qt::RightToLeft ? 2 : width() - extent - 2;
    const QRect place(left, 2, extent, std::max(0, barHeight));
    if (bar_->geometry() != place) bar_->setGeometry(place);

    // The platform's terms: nMax counts the last page whole.
    const int nMin = native->minimum(), nPage = native->pageStep();
    // Example: a native range 0 to 30 with a page of 10 gives nMax 39, and below max = 39 - 10 + 1
    // = 30 again.
    const int nMax = native->maximum() + nPage - 1, nPos = native->value();
    // nMax - nPage is the native maximum minus one, so this rejects a maximum of 0: nothing to
    // scroll.
    if (nMax >= nMin && nMax - nPage != -1 && native->isEnabled()) {
        const int max = nMax - nPage + 1;
        // Values are written only when they differ, so a steady state sets nothing and fires no
        // change.
        if (bar_->Min() != nMin || bar_->Max() != max || bar_->Position() != nPos || bar_->PageSize() != nPage) {
            bar_->SetPageSize(nPage);
            bar_->SetParams(nPos, nMin, max);
        }
        // A page of 0 is raised to 1 so a large step still moves the bar.
        bar_->SetLargeChange(nPage == 0 ? 1 : nPage);
        bar_->setEnabled(true);
    } else {
        if (bar_->Min() != 0 || bar_->Max() != 1 || bar_->Position() != -1 || bar_->PageSize() != nPage)
            bar_->SetRaw(0, 1, -1, nPage);
        bar_->setEnabled(false);
    }
    if (!bar_->isVisible()) bar_->show();
    // Over the native bar, which the memo raises again when it lays out
    // its children; cheap when the bar is on top already.
    bar_->raise();
    syncing_ = false;
}

bool TsMemo::event(QEvent* e) {
    if (e->type() == TsSkinMessageEvent::EventType()) {
        const TMessage& m = static_cast<TsSkinMessageEvent*>(e)->Message;
        // Removing the skin puts the plain frame back before the repaint.
        if (m.Msg == SM_REMOVESKIN) UseSkinnedFrame(false);
        if (m.Msg == SM_REMOVESKIN || m.Msg == SM_REFRESH) {
            update();
            viewport()->update();
            SyncScrollBar();
            // The skin counts as ready only once every control has had the
            // refresh; look again then.
            QTimer::singleShot(0, viewport(), [this] { SyncScrollBar(); });
        }
        // Skin messages end here and are not passed to the base.
        return true;
    }
    if (e->type() == QEvent::Paint) {
        // The memo's own paint is its frame; the text is the viewport's.
        if (!SkinData.Skinned()) {
            // Unskinned, the plain frame comes back and the editor paints itself as usual.
            UseSkinnedFrame(false);
            return TsTextBoxControl<QPlainTextEdit, TsMemoLook>::event(e);
        }
        // Nothing is painted while the skin is changing or not ready yet.
        if (SkinData.Updating || !GlobalSkinData().Ready) return true;
        UseSkinnedFrame(true);
        const QImage& cache = SkinnedLook();
        QPainter painter(this);
        // Only the 2-pixel border strips of the cached image are drawn; the middle belongs to the
        // viewport.
        CopyFrameStrips(painter, cache, 2);
        return true;
    }
    // The base handles the event first, so the sync below sees the new size, visibility or
    // direction.
    const bool handled = TsTextBoxControl<QPlainTextEdit, TsMemoLook>::event(e);
    switch (e->type()) {
    case QEvent::Show:
        SkinData.BGChanged = true;  // what lies behind may have changed meanwhile
        [[fallthrough]];
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        SyncScrollBar();
        // Enabled is part of TsMemoLook, so an enabled change also calls Changed().
        if (e->type() == QEvent::EnabledChange) Changed();
        break;
    default:
        break;
    }
    return handled;
}

bool TsMemo::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Paint && SkinUsable(SkinData)) {
        // The native text area wears the section's colour.
        const TsSectionInfo& s = SectionOf(SkinData);
        // The hot colour while hovered or focused, the plain one otherwise, set before the base
        // paints the text.
        SetTextAreaColor(*this, SkinData.Hot() ? s.HotColor : s.Color);
    }
    const bool handled = TsTextBoxControl<QPlainTextEdit, TsMemoLook>::viewportEvent(e);
    // Resynced after every viewport paint as well.
    if (e->type() == QEvent::Paint) SyncScrollBar();
    return handled;
}

}  // namespace tarnlok
