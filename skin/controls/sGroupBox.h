// Group box (TsGroupBox) and the radio group (TsRadioGroup) with its radio
// buttons (TsRadioButton). Skinned, the group box keeps its painted image
// (background, frame, caption) and the controls in it stand on that image;
// a radio button draws itself afresh on every paint.
#pragma once

#include "skin/paint/sGraphUtils.h"
#include "skin/controls/sSkinnedControl.h"

#include <QGroupBox>
#include <QImage>
#include <QRadioButton>

#include <string>
#include <vector>

namespace tarnlok {

enum TsCaptionLayout { clTopLeft, clTopCenter, clTopRight };

class TsGroupBox : public TsSkinnedControl<QGroupBox> {
public:
    explicit TsGroupBox(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsGroupBox"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;

    TsCaptionLayout CaptionLayout() const { return captionLayout_; }
    void SetCaptionLayout(TsCaptionLayout layout);
    int CaptionYOffset() const { return captionYOffset_; }
    void SetCaptionYOffset(int offset);
    // Where the caption is written, its frame line left out behind it.
    TsRect CaptionRect() const;

    // Repaints the painted image from the skin when it is out of date;
    // false when the group is not skinned.
    bool UpdateCache();

protected:
    void PaintControl(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RepaintCache();

    TsCaptionLayout captionLayout_ = clTopLeft;
    int captionYOffset_ = 0;
    QString paintedTitle_;  // the caption in the painted image
};

enum TsTextAlignment { taLeftJustify, taRightJustify };

class TsRadioButton : public TsSkinnedControl<QRadioButton> {
public:
    explicit TsRadioButton(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsRadioButton"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;

    // Space between the edges and the glyph and text.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    // Space between the glyph and the text (3 pixels unless set).
    int TextIndent() const { return textIndent_; }
    void SetTextIndent(int indent);
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool value);
    // A read-only button is never checked or unchecked by the user and
    // does not turn hot.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind kind);
    // taRightJustify: glyph at the left, text on its right (the usual
    // look); taLeftJustify: the other way round.
    TsTextAlignment Alignment() const { return alignment_; }
    void SetAlignment(TsTextAlignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    // Glyph pictures of the button's own, one state each, magenta
    // transparent; they take the place of the skin's glyphs.
    void SetGlyphs(const QImage& checked, const QImage& unchecked);

    // 0 normal, 1 hot (hovered or focused, and not read-only).
    int SkinState() const;
    // The glyph's place and the rectangle offered to the text.
    QRect GlyphRect() const;
    TsRect TextRect() const;
    // Draws the skinned look into `target` (the button's size).
    void PaintSkinned(QImage& target);

protected:
    void PaintControl(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int MaskIndexFor(bool checked) const;
    QSize GlyphSize() const;

    int margin_ = 2;
    int textIndent_ = 3;
    bool showFocus_ = true;
    bool readOnly_ = false;
    TsDisabledKind disabledKind_ = dkBlended;
    TsTextAlignment alignment_ = taRightJustify;
    bool wordWrap_ = false;
    QImage glyphChecked_;
    QImage glyphUnchecked_;
};

class TsRadioGroup : public TsGroupBox {
public:
    explicit TsRadioGroup(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TsRadioGroup"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void Loaded() override;

    void SetItems(const std::vector<std::string>& items);
    int ItemCount() const { return static_cast<int>(buttons_.size()); }
    TsRadioButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    // -1 for none; values outside -1 .. items - 1 are clamped.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    void SetColumns(int columns);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ArrangeButtons();
    void ButtonClicked(int index);

    std::vector<TsRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    TNotifyEvent onClick_;
};

}  // namespace tarnlok
