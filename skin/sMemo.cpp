/*
 * A multi-line text control over a plain text edit that gives a line-list view of its document,
 * one text block per line. hasLines_ tells an empty document holding one empty line from one
 * holding none. Caret positions and text length are counted as if every line ended in CR LF;
 * SetSelStart and SelStart convert between that count and document positions.
 */
#include "skin/sMemo.h"

#include <QScrollBar>
#include <QTextBlock>

namespace tarnlok {

namespace {
ComponentRegistration<TsMemo> registration("TsMemo");
}

TsMemo::TsMemo(TComponent* owner) : TsSkinnedControl<QPlainTextEdit>(owner) {
    props_.skinSection = "EDIT";
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool TsMemo::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Lines") {
        SetLines(v.AsStrings());
    } else if (name == "ScrollBars") {
        const std::string& s = v.AsIdentifier();
        bool vertical = s == "ssVertical" || s == "ssBoth";
        bool horizontal = s == "ssHorizontal" || s == "ssBoth";
        // Any value other than ssNone, ssVertical, ssHorizontal or ssBoth is a form error.
        if (!vertical && !horizontal && s != "ssNone") throw EFormError("unknown scroll bars " + s);
        setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    } else if (name == "WordWrap") {
        setLineWrapMode(v.AsBoolean() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    } else if (name == "ReadOnly") {
        setReadOnly(v.AsBoolean());
    } else if (name == "Color") {
        QPalette p = palette();
        p.setColor(QPalette::Base, ToQColor(ColorValue(v)));
        setPalette(p);
    } else if (name == "BoundLabel.Active") {
        // False is accepted and ignored; only true is rejected.
        if (v.AsBoolean()) throw EFormError("bound labels are not supported");
    } else {
        return TsSkinnedControl<QPlainTextEdit>::SetProperty(name, v);
    }
    return true;
}

std::vector<std::string> TsMemo::Lines() const {
    std::vector<std::string> lines;
    if (LineCount() == 0) return lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    return lines;
}

// Example: after AppendLine("") on a cleared memo the document is empty but hasLines_ is set, so
// the count is 1, not 0.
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
    // The first line goes into the document's existing empty block; only later lines open a new
    // block.
    if (LineCount() > 0) cursor.insertBlock();
    cursor.insertText(QString::fromStdString(line));
    hasLines_ = true;
}

int TsMemo::TextLength() const {
    int length = 0;
    // Every line, the last one too, adds 2: lines "ab" and "c" give 4 + 3 = 7.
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
        // Skips the line and its CR LF. Example with lines "ab" and "cd": position 4 leaves 0 and
        // lands at the start of "cd" (3); position 3 falls between CR and LF, leaves -1 and stays
        // at the end of "ab" (2).
        remaining -= len + 2;
        docPos = b.position() + len;
        if (remaining < 0) break;
    }
    QTextCursor cursor = textCursor();
    // A position past the text ends at the last line's end; characterCount counts the final
    // paragraph separator, hence the minus 1.
    cursor.setPosition(std::min(docPos, document()->characterCount() - 1));
    setTextCursor(cursor);
}

int TsMemo::SelStart() const {
    int pos = textCursor().position();
    QTextBlock block = document()->findBlock(pos);
    return pos + block.blockNumber();  // one extra for each CR before it
}

void TsMemo::ScrollLines(int lines) {
    QScrollBar* bar = verticalScrollBar();
    // setValue keeps the value within the bar's range; negative counts scroll up.
    bar->setValue(bar->value() + lines);
}

}  // namespace tarnlok
