/*
 * Provides three skinned controls. The group box keeps its painted image in SkinData.CacheBmp,
 * repaints it only when it no longer fits or its background or title has changed, leaves a gap in
 * the frame line behind the caption, and after each repaint tells its child widgets that their
 * parent was repainted. The radio button paints itself afresh on every paint, taking its glyph
 * from its own pictures or from the skin's glyph masks and its hot state from the mouse. The radio
 * group builds one radio button per item string, lays them out in columns and keeps exactly the
 * button at ItemIndex checked. While a description is being read the index is only stored, and
 * Loaded() applies it.
 */
#include "skin/controls/sGroupBox.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tarnlok {

namespace {
// Painting waits while the skin is being changed.
bool PaintSuspended(const TsCommonData& link) { return link.Updating || !GlobalSkinData().Ready; }

// Packs red into the low byte, green into the next and blue into the third, the layout in which
// section colours are kept.
TsColor FromQColor(const QColor& q) { return (q.blue() << 16) | (q.green() << 8) | q.red(); }

// The width of a section's bevel: none, soft (one pixel) or hard (two).
int BevelWidth(TsControlBevel bevel) {
    switch (bevel) {
    case cbRaisedSoft:
    case cbLoweredSoft: return 1;
    case cbRaisedHard:
    case cbLoweredHard: return 2;
    case cbNone: break;
    }
    // cbNone and any value not listed give no bevel.
    return 0;
}

TsCaptionLayout CaptionLayoutByName(const std::string& name) {
    if (name == "clTopLeft") return clTopLeft;
    if (name == "clTopCenter") return clTopCenter;
    if (name == "clTopRight") return clTopRight;
    // Any other name throws EFormError.
    throw EFormError("unknown caption layout " + name);
}

// Combines the listed flags with OR; an empty list gives 0, and an unknown flag throws EFormError.
TsDisabledKind DisabledKindOf(const FormValue& v) {
    TsDisabledKind kind = 0;
    for (const std::string& flag : v.AsIdentifiers()) {
        if (flag == "dkBlended") kind |= dkBlended;
        else if (flag == "dkGrayed") kind |= dkGrayed;
        else throw EFormError("unknown disabled kind " + flag);
    }
    return kind;
}

// Draws a picture with magenta pixels left out, enlarged to the target's scale.
void DrawTransparent(QImage& target, QPoint at, const QImage& picture) {
    // The offset is multiplied by the same scale as the picture, so the position is given in
    // unscaled pixels.
    const int scale = ScaleOf(target);
    const QImage src = Enlarged(picture, scale);
    at *= scale;
    for (int y = 0; y < src.height(); ++y) {
        const int ty = at.y() + y;
        // Rows and columns that fall outside the target are skipped one by one, so a picture may
        // hang over any edge.
        if (ty < 0 || ty >= target.height()) continue;
        const std::uint8_t* s = src.constScanLine(y);
        std::uint8_t* d = target.scanLine(ty);
        for (int x = 0; x < src.width(); ++x) {
            const int tx = at.x() + x;
            if (tx < 0 || tx >= target.width()) continue;
            // Reads three bytes per pixel, so both images are taken to be 24-bit; a pixel whose
            // first and third bytes are 0xFF and whose middle byte is 0 is left out.
            const std::uint8_t* px = s + 3 * x;
            if (px[0] == 0xFF && px[1] == 0 && px[2] == 0xFF) continue;
            std::copy(px, px + 3, d + 3 * tx);
        }
    }
}
}  // namespace

TsGroupBox::TsGroupBox(TComponent* owner) : TsSkinnedControl<QGroupBox>(owner) {
    props_.skinSection = "GROUPBOX";
    setFocusPolicy(Qt::NoFocus);
}

bool TsGroupBox::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        setTitle(QString::fromStdString(v.AsString()));
        SkinData.Invalidate();
    } else if (name == "CaptionLayout") {
        SetCaptionLayout(CaptionLayoutByName(v.AsIdentifier()));
    } else if (name == "CaptionYOffset") {
        SetCaptionYOffset(static_cast<int>(v.AsInteger()));
    } else if (name == "ParentBackground") {
        // ParentBackground true turns Qt's background fill off, so the parent shows through.
        setAutoFillBackground(!v.AsBoolean());
    } else {
        return TsSkinnedControl<QGroupBox>::SetProperty(name, v);
    }
    return true;
}

void TsGroupBox::SetCaptionLayout(TsCaptionLayout layout) {
    captionLayout_ = layout;
    SkinData.Invalidate();
}

void TsGroupBox::SetCaptionYOffset(int offset) {
    captionYOffset_ = offset;
    SkinData.Invalidate();
}

// Example: for a width of 200 and a title 60 pixels wide, clTopCenter gives Left (200 - 60 - 10) /
// 2 = 65 and Right 133, and clTopRight gives Left 126 and Right 194. Left never drops below 0 here
// and Right never passes the width.
TsRect TsGroupBox::CaptionRect() const {
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(title());
    const int w = width();
    TsRect r;
    r.Top = captionYOffset_;
    r.Bottom = captionYOffset_ + fm.height();
    switch (captionLayout_) {
    case clTopLeft: r.Left = 6; break;
    case clTopCenter: r.Left = (w - textWidth - 10) / 2; break;
    case clTopRight: r.Left = w - textWidth - 14; break;
    }
    r.Left = std::max(r.Left, 0);
    r.Right = std::min(r.Left + textWidth + 8, w);
    // The bevel is 0 when there is no valid skin index.
    const int bevel = IsValidSkinIndex(SkinData.SkinIndex)
                          ? BevelWidth(SectionTable()[static_cast<size_t>(SkinData.SkinIndex)].Bevel)
                          : 0;
    // A caption narrower than twice the bevel is widened by the bevel on both sides.
    if (r.Width() < 2 * bevel) {
        r.Left -= bevel;
        r.Right += bevel;
    }
    return r;
}

bool TsGroupBox::UpdateCache() {
    if (!SkinData.Skinned()) return false;
    // A title that changed since the last cache repaint marks the background as changed, so the
    // caption is redrawn.
    if (title() != paintedTitle_) SkinData.BGChanged = true;
    // While painting is suspended the old cache is kept; a cache that does not fit is always
    // repainted, a changed background only when the cache is not frozen.
    if (!PaintSuspended(SkinData) &&
        (!SkinData.CacheFits() || (SkinData.BGChanged && !SkinData.FrozenCache)))
        RepaintCache();
    // The caller draws the cache only when this is true.
    return SkinData.CacheFits();
}

void TsGroupBox::RepaintCache() {
    SkinData.PrepareCache();
    QImage& cache = SkinData.CacheBmp;
    if (cache.isNull()) return;
    const int si = SkinData.SkinIndex;
    const std::string& section = SkinData.SkinSection();
    const TsSectionInfo& info = SectionTable()[static_cast<size_t>(si)];
    PaintSection(si, section, SkinData.ParentBackground(), cache, pos(), BitmapRect(width(), height()), 0);
    TsRect caption = CaptionRect();
    const int mask = GetMaskIndex(si, section, "BORDERSMASK");
    if (mask >= 0) {
        // The frame line stops behind the caption: the caption's area is
        // kept as it was before the frame is laid.
        const QRect keep = QRect(caption.Left, caption.Top, caption.Width(), caption.Height()) & rect();
        // The caption's area is copied before the frame is painted and copied back afterwards, so
        // the frame line stops at the caption; keep is clipped to the box, and an empty keep is
        // not restored.
        const QImage saved = CopyPart(cache, keep);
        // The frame's top edge lies half a font height below the caption offset, so the line runs
        // level with the middle of the caption text.
        const TsRect frame{0, QFontMetrics(font()).height() / 2 + captionYOffset_, width(), height()};
        PaintBorders(cache, frame, false, 0, MaskTable()[static_cast<size_t>(mask)], TsParentInfo{});
        if (!keep.isEmpty()) CopyRect24(cache, keep.left(), keep.top(), saved, 0, 0, keep.width(), keep.height());
    }
    // When the section's ReservedBoolean is set, the caption text is not written.
    if (!info.ReservedBoolean) {
        QPainter painter(&cache);
        painter.setFont(font());
        WriteTextEx(painter, title(), true, false, si, DT_CENTER | DT_NOPREFIX, caption);
    }
    paintedTitle_ = title();
    SkinData.BGChanged = false;
    // The controls in the group stand on this image.
    for (QObject* o : children()) {
        // Only embedded child widgets are told; child windows are skipped. Each one gets
        // SM_PARENTCHANGED and then SM_PARENTPAINTED.
        if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow()) {
            SendSkinMessage(child, SM_PARENTCHANGED);
            SendSkinMessage(child, SM_PARENTPAINTED);
        }
    }
}

void TsGroupBox::PaintControl(QPaintEvent* event) {
    // With a skin but no fitting cache, for example while painting is suspended, nothing is drawn;
    // only an unskinned box falls back to the base paint.
    if (!UpdateCache()) {
        if (!SkinData.Skinned()) TsSkinnedControl<QGroupBox>::PaintControl(event);
        return;
    }
    QPainter painter(this);
    DrawBitmap(painter, QPoint(0, 0), SkinData.CacheBmp);
}

void TsGroupBox::changeEvent(QEvent* event) {
    TsSkinnedControl<QGroupBox>::changeEvent(event);
    // A new font moves the caption, and a change of the enabled state may change its colour, so
    // the cache is marked stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) SkinData.Invalidate();
}

TsRadioButton::TsRadioButton(TComponent* owner) : TsSkinnedControl<QRadioButton>(owner) {
    props_.skinSection = "RADIOBUTTON";
}

bool TsRadioButton::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") setText(QString::fromStdString(v.AsString()));
    else if (name == "Checked") setChecked(v.AsBoolean());
    else if (name == "Margin") SetMargin(static_cast<int>(v.AsInteger()));
    else if (name == "TextIndent") SetTextIndent(static_cast<int>(v.AsInteger()));
    else if (name == "ShowFocus") SetShowFocus(v.AsBoolean());
    else if (name == "ReadOnly") SetReadOnly(v.AsBoolean());
    else if (name == "DisabledKind") SetDisabledKind(DisabledKindOf(v));
    else if (name == "WordWrap") SetWordWrap(v.AsBoolean());
    else if (name == "Alignment") {
        const std::string& a = v.AsIdentifier();
        if (a != "taLeftJustify" && a != "taRightJustify") throw EFormError("unknown alignment " + a);
        SetAlignment(a == "taLeftJustify" ? taLeftJustify : taRightJustify);
    } else {
        return TsSkinnedControl<QRadioButton>::SetProperty(name, v);
    }
    return true;
}

// These setters only schedule a repaint: the button keeps no cached image, so the next paint uses
// the new value.
void TsRadioButton::SetMargin(int margin) {
    margin_ = margin;
    update();
}

void TsRadioButton::SetTextIndent(int indent) {
    textIndent_ = indent;
    update();
}

void TsRadioButton::SetShowFocus(bool value) {
    showFocus_ = value;
    update();
}

void TsRadioButton::SetDisabledKind(TsDisabledKind kind) {
    disabledKind_ = kind;
    update();
}

void TsRadioButton::SetAlignment(TsTextAlignment alignment) {
    alignment_ = alignment;
    update();
}

void TsRadioButton::SetWordWrap(bool value) {
    wordWrap_ = value;
    update();
}

void TsRadioButton::SetGlyphs(const QImage& checked, const QImage& unchecked) {
    glyphChecked_ = checked;
    glyphUnchecked_ = unchecked;
    update();
}

// State 1 is the hot look; a read-only button never shows it.
int TsRadioButton::SkinState() const { return SkinData.Hot() && !readOnly_ ? 1 : 0; }

int TsRadioButton::MaskIndexFor(bool checked) const {
    if (!IsValidSkinIndex(SkinData.SkinIndex)) return -1;
    return GetMaskIndex(SkinData.SkinIndex, SkinData.SkinSection(), checked ? "GLYPHCHECKED" : "GLYPHUNCHECKED");
}

// The button's own picture for the current check state wins. Otherwise the skin mask gives the
// size: a bitmap mask holds three states across and two rows, so a 48 by 32 bitmap gives 16 by 16.
QSize TsRadioButton::GlyphSize() const {
    const QImage& own = isChecked() ? glyphChecked_ : glyphUnchecked_;
    if (!own.isNull()) return own.size();
    const int mi = MaskIndexFor(isChecked());
    if (mi >= 0) {
        const TsMaskInfo& m = MaskTable()[static_cast<size_t>(mi)];
        if (!m.Bmp.isNull()) return QSize(m.Bmp.width() / 3, m.Bmp.height() / 2);
        // Otherwise the mask rectangle is split into ImageCount columns and MaskType + 1 rows.
        if (m.ImageCount > 0) return QSize(m.R.Width() / m.ImageCount, m.R.Height() / (m.MaskType + 1));
    }
    // Without glyph masks the glyph's room stays empty.
    return QSize(16, 16);
}

QRect TsRadioButton::GlyphRect() const {
    const QSize g = GlyphSize();
    // taRightJustify puts the glyph on the left, at the margin, with the text to its right;
    // taLeftJustify puts it against the right edge. The glyph is centred vertically.
    const int x = alignment_ == taRightJustify ? margin_ : width() - margin_ - g.width();
    return QRect(QPoint(x, (height() - g.height()) / 2), g);
}

TsRect TsRadioButton::TextRect() const {
    const int glyph = GlyphSize().width();
    TsRect r;
    r.Top = margin_;
    r.Bottom = height() - margin_;
    if (alignment_ == taRightJustify) {
        // The text leaves room for the glyph and the text indent on the glyph's side, and two
        // extra pixels on the far side.
        r.Left = glyph + textIndent_ + margin_;
        r.Right = width() - margin_ - 2;
    } else {
        r.Left = margin_ + 2;
        r.Right = width() - glyph - textIndent_ - margin_;
    }
    return r;
}

void TsRadioButton::PaintSkinned(QImage& cache) {
    const int si = SkinData.SkinIndex;
    if (!IsValidSkinIndex(si) || cache.isNull()) return;
    const std::string& section = SkinData.SkinSection();
    QWidget* parent = parentWidget();
    // Where the section fills with its plain colour, the parent's colour is used.
    TsOverrideColorScope overrideColor(parent ? FromQColor(parent->palette().color(parent->backgroundRole()))
                                              : sTransparentColor);
    const int state = SkinState();
    const TsParentInfo behind = SkinData.ParentBackground();
    PaintItem(si, section, behind, cache, pos(), state, true);

    const QRect glyph = GlyphRect();
    const QImage& own = isChecked() ? glyphChecked_ : glyphUnchecked_;
    if (!own.isNull()) {
        DrawTransparent(cache, glyph.topLeft(), own);
    } else if (const int mi = MaskIndexFor(isChecked()); mi >= 0) {
        // A button held down uses glyph state 2; otherwise the glyph follows the hot state.
        DrawSkinGlyph(cache, glyph.topLeft(), isDown() ? 2 : state, MaskTable()[static_cast<size_t>(mi)], 1);
    }

    TsRect r = TextRect();
    unsigned flags = wordWrap_ ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    // With taLeftJustify the glyph is on the right, and the text is right-aligned, towards it.
    if (alignment_ == taLeftJustify) flags |= DT_RIGHT;
    {
        QPainter painter(&cache);
        painter.setFont(font());
        WriteTextEx(painter, text(), true, state != 0, si, flags, r);
    }
    // Focus dots are drawn only when the button has focus, ShowFocus is on and the text is not
    // empty.
    if (hasFocus() && showFocus_ && !text().isEmpty()) {
        // A single line comes back from WriteTextEx already grown by one.
        if (wordWrap_) r = TsRect{r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
        PaintFocusDots(cache, r);
    }
    // The disabled look is applied last, so it covers the glyph, the text and the focus dots.
    if (!isEnabled()) ApplyDisabledLook(cache, disabledKind_, parent, pos(), behind);
}

void TsRadioButton::PaintControl(QPaintEvent* event) {
    if (!SkinData.Skinned()) {
        TsSkinnedControl<QRadioButton>::PaintControl(event);
        return;
    }
    if (PaintSuspended(SkinData)) return;
    // Drawn fully on every paint; the image is not kept.
    QImage image = MakeBitmap24(width(), height(), SkinData.Scale());
    PaintSkinned(image);
    QPainter painter(this);
    DrawBitmap(painter, QPoint(0, 0), image);
}

void TsRadioButton::enterEvent(QEnterEvent* event) {
    TsSkinnedControl<QRadioButton>::enterEvent(event);
    // Repainting on enter and leave lets SkinState switch between the hot and normal looks.
    if (SkinData.Skinned()) update();
}

void TsRadioButton::leaveEvent(QEvent* event) {
    TsSkinnedControl<QRadioButton>::leaveEvent(event);
    if (SkinData.Skinned()) update();
}

void TsRadioButton::mousePressEvent(QMouseEvent* event) {
    // A read-only button swallows mouse presses and releases, so clicks never change its check
    // state.
    if (readOnly_) {
        event->accept();
        return;
    }
    TsSkinnedControl<QRadioButton>::mousePressEvent(event);
}

void TsRadioButton::mouseReleaseEvent(QMouseEvent* event) {
    if (readOnly_) {
        event->accept();
        return;
    }
    TsSkinnedControl<QRadioButton>::mouseReleaseEvent(event);
}

void TsRadioButton::keyPressEvent(QKeyEvent* event) {
    // Only Space is swallowed on a read-only button; every other key goes to the base handler.
    if (readOnly_ && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    TsSkinnedControl<QRadioButton>::keyPressEvent(event);
}

void TsRadioButton::keyReleaseEvent(QKeyEvent* event) {
    if (readOnly_ && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    TsSkinnedControl<QRadioButton>::keyReleaseEvent(event);
}

TsRadioGroup::TsRadioGroup(TComponent* owner) : TsGroupBox(owner) {}

bool TsRadioGroup::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Items") {
        std::vector<std::string> items = v.AsStrings();
        SetItems(items);
    } else if (name == "ItemIndex") {
        SetItemIndex(static_cast<int>(v.AsInteger()));
    } else if (name == "Columns") {
        SetColumns(static_cast<int>(v.AsInteger()));
    } else {
        return TsGroupBox::SetProperty(name, v);
    }
    return true;
}

bool TsRadioGroup::SetEvent(const std::string& event, const std::any& handler) {
    if (event == "OnClick") {
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
        return true;
    }
    return TsGroupBox::SetEvent(event, handler);
}

void TsRadioGroup::Loaded() {
    TsGroupBox::Loaded();
    // While the description was read the index was only stored.
    int index = itemIndex_;
    itemIndex_ = -2;
    SetItemIndex(index);
}

void TsRadioGroup::SetItems(const std::vector<std::string>& items) {
    // The old buttons are deleted, and a new button is made for each item; each button's click
    // reports its position in the list.
    for (TsRadioButton* b : buttons_) delete b;
    buttons_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new TsRadioButton(this);
        button->SetName("");
        button->setParent(this);
        button->setText(QString::fromStdString(items[i]));
        int index = static_cast<int>(i);
        QObject::connect(button, &QRadioButton::clicked, [this, index] { ButtonClicked(index); });
        button->show();
        buttons_.push_back(button);
    }
    // An index past the new list becomes -1 (nothing checked).
    if (itemIndex_ >= static_cast<int>(buttons_.size())) itemIndex_ = -1;
    ArrangeButtons();
    // Outside loading the index is applied again through the -2 sentinel, so the new buttons show
    // the check.
    if (!Loading()) {
        int index = itemIndex_;
        itemIndex_ = -2;
        SetItemIndex(index);
    }
}

void TsRadioGroup::SetItemIndex(int index) {
    // Clamped to -1 .. count - 1, where -1 means no button is checked; while loading the index is
    // only stored.
    index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
    if (Loading()) {
        itemIndex_ = index;
        return;
    }
    if (index == itemIndex_) return;
    itemIndex_ = index;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // Auto-exclusivity is lifted while the check states are set because Qt does not let a
        // checked auto-exclusive button be unchecked directly, which index -1 needs.
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(static_cast<int>(i) == index);
        buttons_[i]->setAutoExclusive(true);
    }
}

void TsRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    ArrangeButtons();
}

void TsRadioGroup::ButtonClicked(int index) {
    // A click on the button already selected neither sets the index again nor fires OnClick.
    if (index == itemIndex_) return;
    SetItemIndex(index);
    if (onClick_) CallHandler([this] { onClick_(this); });
}

void TsRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    int count = static_cast<int>(buttons_.size());
    // Buttons fill column by column. Example: 5 items in 2 columns on a 200 by 100 box with a
    // 16-pixel font give 3 rows, items 95 wide and 26 high (79 / 3), and a top of 19; item 3 lands
    // at x 103, y 19.
    int rows = (count + columns_ - 1) / columns_;
    int itemWidth = (width() - 10) / columns_;
    int h = QFontMetrics(font()).height();
    int available = height() - h - 5;
    int itemHeight = available / rows;
    int top = (available % rows) / 2 + h + 3;
    for (int i = 0; i < count; ++i) {
        int x = (i / rows) * itemWidth + 8;
        // For right-to-left layouts the column positions are mirrored across the box.
        if (layoutDirection() == Qt::RightToLeft) x = width() - x - itemWidth;
        buttons_[static_cast<size_t>(i)]->setGeometry(x, (i % rows) * itemHeight + top, itemWidth, itemHeight);
    }
}

void TsRadioGroup::resizeEvent(QResizeEvent* event) {
    TsGroupBox::resizeEvent(event);
    // The buttons are laid out again when the size changes, and on a font change below, since the
    // caption height sets where the rows start.
    ArrangeButtons();
}

void TsRadioGroup::changeEvent(QEvent* event) {
    TsGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) ArrangeButtons();
}

}  // namespace tarnlok
