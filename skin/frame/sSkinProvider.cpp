// The form frame skinner as a component: its properties, the skin it
// resolves, and the skin messages. Its metrics and hit testing, its
// painting and its mouse handling are in sSkinProviderMetrics.cpp,
// sSkinProviderPaint.cpp and sSkinProviderMouse.cpp.
#include "skin/frame/sSkinProvider.h"

#include "platform/qt/formfile.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace tarnlok {

namespace {

// Passed through PlainColor and ToQColorBgr wherever the skin gives no GLOBALINFO color and when
// the skin is removed.
constexpr TsColor sBtnFace = static_cast<TsColor>(0xFF000000u | 15u);

// The color is read with red in the lowest byte, green in the next and blue in the third, so a
// plain value of 0x00FF0000 gives blue.
QColor ToQColorBgr(TsColor c) {
    const TsColor rgb = PlainColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The bytes of a binary form value are decoded by QImage; bytes it cannot decode leave the image
// null.
QImage ReadBitmap(const FormValue& v) {
    const auto& b = v.AsBinary();
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(b.data()), static_cast<int>(b.size()));
    return image;
}

}  // namespace

// ---- creation and properties ----

TsSkinProvider::TsSkinProvider(TComponent* owner)
    : QObject(nullptr), TComponent(owner), SkinData(static_cast<QObject*>(this), ckForm) {
    // FORM is only the default: a SkinData.SkinSection line in the description replaces it through
    // SetProperty before Loaded resolves anything.
    SkinData.SetSkinSection("FORM");
    // Each standard caption button carries its own hit code.
    close_.HitCode = HTCLOSE;
    max_.HitCode = HTMAXBUTTON;
    min_.HitCode = HTMINBUTTON;
    help_.HitCode = HTHELP;
    // An owner that is not a form leaves form_ null; then Attach does nothing and every method
    // that checks form_ returns early.
    form_ = dynamic_cast<TForm*>(owner);
    Attach();
}

TsSkinProvider::~TsSkinProvider() { Detach(); }

// Filters both the form and its client area: the form's events drive the frame, and the client
// area's Enter and SM_GETCACHE events are told apart by their watched object in eventFilter.
void TsSkinProvider::Attach() {
    if (!form_) return;
    clientArea_ = form_->ClientArea();
    form_->installEventFilter(this);
    if (clientArea_) clientArea_->installEventFilter(this);
}

void TsSkinProvider::Detach() {
    if (!form_) return;
    form_->removeEventFilter(this);
    if (clientArea_) clientArea_->removeEventFilter(this);
    // A form that goes away takes its frame with it; one that stays gets
    // the desktop's frame back.
    if (frameApplied_ && !form_->Destroying()) {
        // Without a skin index Skinned() is false, so ApplyFrame takes its restoring branch: zero
        // margins, the saved window flags and the saved mouse tracking.
        SkinData.SkinIndex = -1;
        ApplyFrame();
    }
}

bool TsSkinProvider::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "BorderIcons") {
        // The list replaces the whole set; an empty list leaves 0, so no standard caption button
        // is laid out or hit.
        TsBorderIcons icons = 0;
        for (const std::string& s : v.AsIdentifiers()) {
            if (s == "biSystemMenu") icons |= biSystemMenu;
            else if (s == "biMinimize") icons |= biMinimize;
            else if (s == "biMaximize") icons |= biMaximize;
            else if (s == "biHelp") icons |= biHelp;
            else throw EFormError("line " + std::to_string(v.line) + ": unknown border icon " + s);
        }
        // Any identifier outside the four names has already thrown, so only known bits reach the
        // property.
        BorderIcons = icons;
    } else if (name == "CaptionAlignment") {
        const std::string& s = v.AsIdentifier();
        if (s == "taLeftJustify") CaptionAlignment = TsCaptionAlignment::Left;
        else if (s == "taRightJustify") CaptionAlignment = TsCaptionAlignment::Right;
        else if (s == "taCenter") CaptionAlignment = TsCaptionAlignment::Center;
        else throw EFormError("line " + std::to_string(v.line) + ": unknown alignment " + s);
    } else if (name == "SkinData.SkinSection") {
        // Only the section name is stored here; the indexes follow in Loaded.
        SkinData.SetSkinSection(v.AsString());
    } else if (name == "GripMode") {
        const std::string& s = v.AsIdentifier();
        if (s == "gmNone") GripMode = TsGripMode::None;
        else if (s == "gmRightBottom") GripMode = TsGripMode::RightBottom;
        else throw EFormError("line " + std::to_string(v.line) + ": unknown grip mode " + s);
    } else if (name == "MakeSkinMenu") {
        MakeSkinMenu = v.AsBoolean();
    } else if (name == "ResizeMode") {
        const std::string& s = v.AsIdentifier();
        if (s == "rmStandard") ResizeMode = TsResizeMode::Standard;
        else if (s == "rmBorder") ResizeMode = TsResizeMode::Border;
        else throw EFormError("line " + std::to_string(v.line) + ": unknown resize mode " + s);
    } else if (name == "ScreenSnap") {
        ScreenSnap = v.AsBoolean();
    } else if (name == "SnapBuffer") {
        SnapBuffer = static_cast<int>(v.AsInteger());
    } else if (name == "ShowAppIcon") {
        ShowAppIcon = v.AsBoolean();
    } else if (name == "UseGlobalColor") {
        UseGlobalColor = v.AsBoolean();
    } else if (name == "TitleButtons") {
        // The description's list replaces any buttons already present; each record adds one button
        // in list order, and that order fixes its slot and its hit code.
        TitleButtons.clear();
        for (const FormValue& item : v.AsList()) {
            TsTitleButton b;
            for (const FormProperty& p : item.AsRecord()) {
                if (p.name == "Name") b.Name = p.value.AsString();
                else if (p.name == "Enabled") b.Enabled = p.value.AsBoolean();
                else if (p.name == "UseSkinData") b.UseSkinData = p.value.AsBoolean();
                else if (p.name == "Glyph") b.Glyph = ReadBitmap(p.value);
                else throw EFormError("line " + std::to_string(p.line) + ": TsTitleButton has no property " + p.name);
            }
            // The record's properties not named in it keep the struct's defaults (enabled, using
            // the skin's data).
            TitleButtons.push_back(std::move(b));
        }
    } else if (name == "TitleIcon.Glyph") {
        TitleIcon.Glyph = ReadBitmap(v);
    } else if (name == "TitleIcon.Width") {
        TitleIcon.Width = static_cast<int>(v.AsInteger());
    } else if (name == "TitleIcon.Height") {
        TitleIcon.Height = static_cast<int>(v.AsInteger());
    } else {
        // Names not handled here go to the component, whose answer is returned as is.
        return TComponent::SetProperty(name, v);
    }
    return true;
}

// The order matters: SkinData must know its indexes before ResolveSkin looks up masks, and
// ApplyFrame decides frameless or not from Skinned(), which needs the resolved index.
void TsSkinProvider::Loaded() {
    TComponent::Loaded();
    SkinData.Loaded();
    ResolveSkin();
    ApplyFrame();
}

void TsSkinProvider::SetSkinSection(const std::string& section) {
    SkinData.SetSkinSection(section);
    ResolveSkin();
    ApplyFrame();
}

// ---- the skin ----

void TsSkinProvider::ResolveSkin() {
    // With no sections loaded at all, both indexes are cleared so Skinned() is false.
    if (SectionTable().empty()) {
        SkinData.SkinIndex = -1;
        SkinData.BorderIndex = -1;
    } else {
        SkinData.UpdateIndexes();
    }
    const int si = SkinData.SkinIndex;
    const std::string& section = SkinData.SkinSection();
    // Without a skin index every mask lookup gives -1, so nothing below reads the mask table.
    auto mask = [&](const char* property) { return si >= 0 ? GetMaskIndex(si, section, property) : -1; };
    // A section without caption buttons of its own (DIALOG, in the built-in
    // skin) borrows those of the standard frame, so that a window's close
    // button can be seen where it can be clicked.
    const bool ownButtons = mask("BICONCLOSE") >= 0;
    // For example a DIALOG section without BICONCLOSE: formIndex becomes the index of FORM, so all
    // five button masks come from FORM, while the grip and title button masks still come from
    // DIALOG.
    const int formIndex = ownButtons || si < 0 ? -1 : GetSkinIndex("FORM");
    auto button = [&](const char* property) {
        return formIndex >= 0 ? GetMaskIndex(formIndex, "FORM", property) : mask(property);
    };
    close_.MaskIndex = button("BICONCLOSE");
    max_.MaskIndex = button("BICONMAX");
    min_.MaskIndex = button("BICONMIN");
    help_.MaskIndex = button("BICONHELP");
    normMask_ = button("BICONNORM");
    gripMask_ = mask("GRIPIMAGE");
    titleButtonMask_ = mask("TITLEBUTTON");
    titleIndex_ = si >= 0 ? GetSkinIndex("FORMTITLE") : -1;
    // The saved background belongs to the old skin; clearing it and setting BGChanged makes the
    // next paint build both anew.
    savedBackground_ = QImage();
    SkinData.BGChanged = true;
    if (Skinned()) ApplyGlobalColor();
}

bool TsSkinProvider::Skinned() const {
    // False while either the provider or its form is being destroyed, so no frame work runs during
    // teardown.
    return form_ && !Destroying() && !form_->Destroying() && IsValidSkinIndex(SkinData.SkinIndex);
}

// The form's Window color becomes the GLOBALINFO section's color, or sBtnFace when the skin has no
// such section.
void TsSkinProvider::ApplyGlobalColor() {
    if (!UseGlobalColor || !form_) return;
    const int gi = GetSkinIndex("GLOBALINFO");
    QPalette p = form_->palette();
    p.setColor(QPalette::Window, ToQColorBgr(gi >= 0 ? SectionTable()[gi].Color : sBtnFace));
    form_->setPalette(p);
}

void TsSkinProvider::ApplyFrame() {
    // A form already gone or being destroyed is left alone.
    TForm* f = form_.data();
    if (!f || f->Destroying()) return;
    auto setFlags = [f](Qt::WindowFlags flags) {
        if (f->isVisible() && f->windowHandle()) {
            // Changing the flags of a shown window the usual way hides it,
            // which would end a modal loop; tell the window system directly.
            f->overrideWindowFlags(flags);
            f->windowHandle()->setFlags(flags);
        } else {
            f->setWindowFlags(flags);
        }
    };
    // The desktop's caption buttons go with its frame; the form's own
    // flags are kept for when the desktop draws the frame again.
    auto setFrameless = [&](bool on) {
        if (on) {
            // The flags are saved only on the step into the skinned frame, because
            // setFrameless(true) runs only when frameApplied_ was false; later calls cannot
            // overwrite them with the frameless flags.
            formFlags_ = f->windowFlags();
            // Only the window type bits are kept, so the form's other hints are dropped while
            // skinned and come back with formFlags_.
            setFlags((formFlags_ & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
        } else {
            setFlags(formFlags_);
        }
    };
    if (Skinned()) {
        const TsFrameMetrics m = Metrics();
        // For bsSizeable (BW 5, BH 5, CH 22) the margins are 5, 28, 5, 5: the caption row and one
        // extra pixel sit above the client area.
        const QMargins margins = f->BorderStyle() == TFormBorderStyle::bsNone
                                     ? QMargins()
                                     : QMargins(m.BW, m.BH + m.CH + 1, m.BW, m.BH);
        if (!frameApplied_) {
            frameApplied_ = true;
            // Tracking is switched on so that moves without a pressed button reach OnMouseMove and
            // light caption buttons; the form's own setting is kept for restoring.
            formTracking_ = f->hasMouseTracking();
            setFrameless(true);
            f->setMouseTracking(true);
        }
        // Set only on a change, so repeated skin messages with the same border style leave the
        // form's layout alone.
        if (f->NonClientMargins() != margins) f->SetNonClientMargins(margins);
    } else if (frameApplied_) {
        frameApplied_ = false;
        f->SetNonClientMargins(QMargins());
        f->clearMask();
        setFrameless(false);
        f->setMouseTracking(formTracking_);
        // Hot and pressed states and any drag are dropped so nothing stale shows when a skin comes
        // back.
        for (CaptionButton* b : {&close_, &max_, &min_, &help_}) b->State = 0;
        for (TsTitleButton& b : TitleButtons) b.State = 0;
        hitCode_ = pressedCode_ = HTNOWHERE;
        dragging_ = false;
    }
    // Both branches end with the cache marked stale and a repaint, so the next Paint rebuilds the
    // frame or the form paints itself.
    SkinData.BGChanged = true;
    f->update();
}

void TsSkinProvider::HandleSkinMessage(TMessage& m) {
    switch (m.Msg) {
    // Same as Loaded without SkinData.Loaded: new indexes, then the frame.
    case SM_SETNEWSKIN:
        ResolveSkin();
        ApplyFrame();
        break;
    case SM_REMOVESKIN:
        // Clearing the skin index makes Skinned() false, which is what makes the closing
        // ApplyFrame restore the desktop frame.
        SkinData.SkinIndex = -1;
        SkinData.BorderIndex = -1;
        titleIndex_ = -1;
        for (CaptionButton* b : {&close_, &max_, &min_, &help_}) b->MaskIndex = -1;
        normMask_ = gripMask_ = titleButtonMask_ = -1;
        SkinData.CacheBmp = QImage();
        savedBackground_ = QImage();
        captionEnd_ = QImage();
        // The palette goes back to sBtnFace unless the form is being destroyed.
        if (form_ && !form_->Destroying()) {
            QPalette p = form_->palette();
            p.setColor(QPalette::Window, ToQColorBgr(sBtnFace));
            form_->setPalette(p);
        }
        ApplyFrame();
        break;
    case SM_REFRESH:
        SkinData.BGChanged = true;
        savedBackground_ = QImage();
        // Clearing Updating lets drawing resume before the repaint.
        SkinData.Updating = false;
        if (form_) form_->update();
        break;
    case SM_GETCACHE:
        // A direct SM_GETCACHE always answers with the client area's origin; eventFilter picks the
        // origin from the watched widget instead.
        Publish(m, true);
        break;
    default:
        SkinData.HandleMessage(m);
        break;
    }
}

void TsSkinProvider::Publish(TMessage& m, bool forClientArea) const {
    // Answers only when skinned and LParam points to a TsParentInfo; otherwise Result is left as
    // it was.
    if (!Skinned() || !m.LParam) return;
    auto* self = const_cast<TsSkinProvider*>(this);
    // Builds the cache first if it is out of date, so the published bitmap is current; the
    // const_cast is needed because Publish is const.
    self->FramePicture();
    auto* info = reinterpret_cast<TsParentInfo*>(m.LParam);
    // The pointer refers to the provider's own cache bitmap; the asker reads it and does not own
    // it.
    info->Bmp = &self->SkinData.CacheBmp;
    // Controls on the form stand in its client area, which begins after the
    // frame and the form's own border band.
    const QPoint origin = forClientArea && clientArea_ ? clientArea_->pos() : QPoint(0, 0);
    info->X = origin.x();
    info->Y = origin.y();
    info->Ready = true;
    m.Result = 1;
}

}  // namespace tarnlok
