#include "skin/frame/sSkinProvider.h"

#include "platform/qt/formfile.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/model/sPictures.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWhatsThis>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace tarnlok {

namespace {

// The desktop's frame metrics at 96 pixels per inch: the sizing frame, the
// caption and the small (tool window) caption.
constexpr int SM_CXFRAME = 5;
constexpr int SM_CYFRAME = 5;
constexpr int SM_CYCAPTION = 22;
constexpr int SM_CYSMCAPTION = 18;

// The cell a caption button takes when the skin has no close button.
constexpr int sDefaultButtonSize = 21;

constexpr TsColor sBtnFace = static_cast<TsColor>(0xFF000000u | 15u);

bool IsToolWindow(TFormBorderStyle s) {
    return s == TFormBorderStyle::bsToolWindow || s == TFormBorderStyle::bsSizeToolWin;
}

bool HasIconStyle(TFormBorderStyle s) {
    return s == TFormBorderStyle::bsSingle || s == TFormBorderStyle::bsSizeable;
}

QColor ToQColorBgr(TsColor c) {
    const TsColor rgb = PlainColor(c);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Width and height of one state image of a mask.
QSize GlyphSize(const TsMaskInfo& m) {
    if (!m.Bmp.isNull()) return QSize(m.Bmp.width() / 3, m.Bmp.height() / 2);
    const int n = std::max<int>(1, m.ImageCount);
    return QSize(m.R.Width() / n, m.R.Height() / (m.MaskType + 1));
}

QImage ReadBitmap(const FormValue& v) {
    const auto& b = v.AsBinary();
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(b.data()), static_cast<int>(b.size()));
    return image;
}

}  // namespace

TsFrameMetrics FrameMetricsFor(TFormBorderStyle style) {
    using S = TFormBorderStyle;
    if (style == S::bsNone) return {};
    TsFrameMetrics m;
    m.BW = (style == S::bsSingle || style == S::bsDialog || style == S::bsToolWindow) ? SM_CXFRAME - 1 : SM_CXFRAME;
    m.BH = (style == S::bsSingle || style == S::bsDialog) ? SM_CYFRAME - 1 : SM_CYFRAME;
    if (IsToolWindow(style))
        m.CH = SM_CYSMCAPTION - (style == S::bsToolWindow ? 1 : 0);
    else
        m.CH = SM_CYCAPTION;
    return m;
}

QString ShortenCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(caption) <= width) return caption;
    const QString dots = QStringLiteral("...");
    if (metrics.horizontalAdvance(dots) > width) return QString();
    QString text = caption;
    while (!text.isEmpty() && metrics.horizontalAdvance(text + dots) > width) text.chop(1);
    return text + dots;
}

// ---- creation and properties ----

TsSkinProvider::TsSkinProvider(TComponent* owner)
    : QObject(nullptr), TComponent(owner), SkinData(static_cast<QObject*>(this), ckForm) {
    SkinData.SetSkinSection("FORM");
    close_.HitCode = HTCLOSE;
    max_.HitCode = HTMAXBUTTON;
    min_.HitCode = HTMINBUTTON;
    help_.HitCode = HTHELP;
    form_ = dynamic_cast<TForm*>(owner);
    Attach();
}

TsSkinProvider::~TsSkinProvider() { Detach(); }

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
        SkinData.SkinIndex = -1;
        ApplyFrame();
    }
}

bool TsSkinProvider::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "BorderIcons") {
        TsBorderIcons icons = 0;
        for (const std::string& s : v.AsIdentifiers()) {
            if (s == "biSystemMenu") icons |= biSystemMenu;
            else if (s == "biMinimize") icons |= biMinimize;
            else if (s == "biMaximize") icons |= biMaximize;
            else if (s == "biHelp") icons |= biHelp;
            else throw EFormError("line " + std::to_string(v.line) + ": unknown border icon " + s);
        }
        BorderIcons = icons;
    } else if (name == "CaptionAlignment") {
        const std::string& s = v.AsIdentifier();
        if (s == "taLeftJustify") CaptionAlignment = TsCaptionAlignment::Left;
        else if (s == "taRightJustify") CaptionAlignment = TsCaptionAlignment::Right;
        else if (s == "taCenter") CaptionAlignment = TsCaptionAlignment::Center;
        else throw EFormError("line " + std::to_string(v.line) + ": unknown alignment " + s);
    } else if (name == "SkinData.SkinSection") {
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
            TitleButtons.push_back(std::move(b));
        }
    } else if (name == "TitleIcon.Glyph") {
        TitleIcon.Glyph = ReadBitmap(v);
    } else if (name == "TitleIcon.Width") {
        TitleIcon.Width = static_cast<int>(v.AsInteger());
    } else if (name == "TitleIcon.Height") {
        TitleIcon.Height = static_cast<int>(v.AsInteger());
    } else {
        return TComponent::SetProperty(name, v);
    }
    return true;
}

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
    if (SectionTable().empty()) {
        SkinData.SkinIndex = -1;
        SkinData.BorderIndex = -1;
    } else {
        SkinData.UpdateIndexes();
    }
    const int si = SkinData.SkinIndex;
    const std::string& section = SkinData.SkinSection();
    auto mask = [&](const char* property) { return si >= 0 ? GetMaskIndex(si, section, property) : -1; };
    // A section without caption buttons of its own (DIALOG, in the built-in
    // skin) borrows those of the standard frame, so that a window's close
    // button can be seen where it can be clicked.
    const bool ownButtons = mask("BICONCLOSE") >= 0;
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
    savedBackground_ = QImage();
    SkinData.BGChanged = true;
    if (Skinned()) ApplyGlobalColor();
}

bool TsSkinProvider::Skinned() const {
    return form_ && !Destroying() && !form_->Destroying() && IsValidSkinIndex(SkinData.SkinIndex);
}

void TsSkinProvider::ApplyGlobalColor() {
    if (!UseGlobalColor || !form_) return;
    const int gi = GetSkinIndex("GLOBALINFO");
    QPalette p = form_->palette();
    p.setColor(QPalette::Window, ToQColorBgr(gi >= 0 ? SectionTable()[gi].Color : sBtnFace));
    form_->setPalette(p);
}

void TsSkinProvider::ApplyFrame() {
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
            formFlags_ = f->windowFlags();
            setFlags((formFlags_ & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
        } else {
            setFlags(formFlags_);
        }
    };
    if (Skinned()) {
        const TsFrameMetrics m = Metrics();
        const QMargins margins = f->BorderStyle() == TFormBorderStyle::bsNone
                                     ? QMargins()
                                     : QMargins(m.BW, m.BH + m.CH + 1, m.BW, m.BH);
        if (!frameApplied_) {
            frameApplied_ = true;
            formTracking_ = f->hasMouseTracking();
            setFrameless(true);
            f->setMouseTracking(true);
        }
        if (f->NonClientMargins() != margins) f->SetNonClientMargins(margins);
    } else if (frameApplied_) {
        frameApplied_ = false;
        f->SetNonClientMargins(QMargins());
        f->clearMask();
        setFrameless(false);
        f->setMouseTracking(formTracking_);
        for (CaptionButton* b : {&close_, &max_, &min_, &help_}) b->State = 0;
        for (TsTitleButton& b : TitleButtons) b.State = 0;
        hitCode_ = pressedCode_ = HTNOWHERE;
        dragging_ = false;
    }
    SkinData.BGChanged = true;
    f->update();
}

void TsSkinProvider::HandleSkinMessage(TMessage& m) {
    switch (m.Msg) {
    case SM_SETNEWSKIN:
        ResolveSkin();
        ApplyFrame();
        break;
    case SM_REMOVESKIN:
        SkinData.SkinIndex = -1;
        SkinData.BorderIndex = -1;
        titleIndex_ = -1;
        for (CaptionButton* b : {&close_, &max_, &min_, &help_}) b->MaskIndex = -1;
        normMask_ = gripMask_ = titleButtonMask_ = -1;
        SkinData.CacheBmp = QImage();
        savedBackground_ = QImage();
        captionEnd_ = QImage();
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
        SkinData.Updating = false;
        if (form_) form_->update();
        break;
    case SM_GETCACHE:
        Publish(m, true);
        break;
    default:
        SkinData.HandleMessage(m);
        break;
    }
}

void TsSkinProvider::Publish(TMessage& m, bool forClientArea) const {
    if (!Skinned() || !m.LParam) return;
    auto* self = const_cast<TsSkinProvider*>(this);
    self->FramePicture();
    auto* info = reinterpret_cast<TsParentInfo*>(m.LParam);
    info->Bmp = &self->SkinData.CacheBmp;
    // Controls on the form stand in its client area, which begins after the
    // frame and the form's own border band.
    const QPoint origin = forClientArea && clientArea_ ? clientArea_->pos() : QPoint(0, 0);
    info->X = origin.x();
    info->Y = origin.y();
    info->Ready = true;
    m.Result = 1;
}

// ---- geometry ----

TsFrameMetrics TsSkinProvider::Metrics() const {
    return FrameMetricsFor(form_ ? form_->BorderStyle() : TFormBorderStyle::bsDialog);
}

int TsSkinProvider::ButtonWidth() const {
    if (!IsValidMaskIndex(close_.MaskIndex)) return sDefaultButtonSize;
    return GlyphSize(MaskTable()[close_.MaskIndex]).width();
}

int TsSkinProvider::ButtonHeight() const {
    if (!IsValidMaskIndex(close_.MaskIndex)) return sDefaultButtonSize;
    return GlyphSize(MaskTable()[close_.MaskIndex]).height();
}

bool TsSkinProvider::MinimizeAvailable() const {
    return (BorderIcons & biSystemMenu) && (BorderIcons & biMinimize) && form_ && HasIconStyle(form_->BorderStyle());
}

bool TsSkinProvider::MaximizeAvailable() const {
    return (BorderIcons & biSystemMenu) && (BorderIcons & biMaximize) && form_ && HasIconStyle(form_->BorderStyle());
}

bool TsSkinProvider::HelpAvailable() const { return (BorderIcons & biSystemMenu) && (BorderIcons & biHelp); }

int TsSkinProvider::VisibleButtonCount() const {
    if (!(BorderIcons & biSystemMenu)) return 0;
    return 1 + (MaximizeAvailable() ? 1 : 0) + (MinimizeAvailable() ? 1 : 0) + (HelpAvailable() ? 1 : 0);
}

bool TsSkinProvider::IconShown() const { return ShowAppIcon && form_ && HasIconStyle(form_->BorderStyle()); }

int TsSkinProvider::Slot(int k) const {
    const int w = form_ ? form_->width() : 0;
    return w - Metrics().BW - k * (ButtonWidth() + 1);
}

void TsSkinProvider::LayoutButtons() {
    const TsFrameMetrics m = Metrics();
    const int bw = ButtonWidth(), bh = ButtonHeight();
    int y = (m.BH + m.CH - bh) / 2;
    if (bh < 16) y += 2;
    int k = 0;
    auto place = [&](CaptionButton& b, bool visible) {
        b.Visible = visible;
        b.Rect = visible ? QRect(Slot(++k), y, bw, bh) : QRect();
    };
    const bool any = (BorderIcons & biSystemMenu) && m.CH > 0;
    place(close_, any);
    place(max_, any && MaximizeAvailable());
    place(min_, any && MinimizeAvailable());
    place(help_, any && HelpAvailable());
    for (TsTitleButton& b : TitleButtons) b.Rect = m.CH > 0 ? QRect(Slot(++k), y, bw, bh) : QRect();
}

TsSkinProvider::CaptionButton* TsSkinProvider::ButtonOf(int code) {
    switch (code) {
    case HTCLOSE: return &close_;
    case HTMAXBUTTON: return &max_;
    case HTMINBUTTON: return &min_;
    case HTHELP: return &help_;
    default: return nullptr;
    }
}

const TsSkinProvider::CaptionButton* TsSkinProvider::ButtonOf(int code) const {
    return const_cast<TsSkinProvider*>(this)->ButtonOf(code);
}

int TsSkinProvider::ButtonState(int code) const {
    if (const CaptionButton* b = ButtonOf(code)) return b->State;
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) return TitleButtons[static_cast<size_t>(i)].State;
    return 0;
}

QRect TsSkinProvider::ButtonRect(int code) const {
    const_cast<TsSkinProvider*>(this)->LayoutButtons();
    if (const CaptionButton* b = ButtonOf(code)) return b->Visible ? b->Rect : QRect();
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) return TitleButtons[static_cast<size_t>(i)].Rect;
    return QRect();
}

int TsSkinProvider::HitTest(QPoint p) const {
    if (!form_) return HTNOWHERE;
    const int W = form_->width(), H = form_->height();
    if (p.x() < 0 || p.y() < 0 || p.x() >= W || p.y() >= H) return HTNOWHERE;
    const TsFrameMetrics m = Metrics();
    const QMargins nc = form_->NonClientMargins();
    // What the desktop answers for a frame of these margins.
    auto platform = [&] {
        if (p.x() >= nc.left() && p.x() < W - nc.right() && p.y() >= nc.top() && p.y() < H - nc.bottom())
            return HTCLIENT;
        if (p.y() >= m.BH && p.y() < m.BH + m.CH && p.x() >= m.BW && p.x() < W - m.BW) return HTCAPTION;
        return HTBORDER;
    };
    if (!Skinned() || form_->BorderStyle() == TFormBorderStyle::bsNone) return platform();

    const int bw = ButtonWidth(), bh = ButtonHeight();
    const int band = (m.BH + m.CH - bh) / 2;
    auto inSlot = [&](int k) { return p.x() >= Slot(k) && p.x() < Slot(k) + bw + 1; };
    if (p.y() < band + bh) {
        if (p.y() >= band) {
            int k = 0;
            const bool any = (BorderIcons & biSystemMenu) != 0;
            if (any) {
                if (inSlot(++k)) return HTCLOSE;
                if (MaximizeAvailable() && inSlot(++k)) return HTMAXBUTTON;
                if (MinimizeAvailable() && inSlot(++k)) return HTMINBUTTON;
            }
            if (IconShown() && p.x() >= m.BW && p.x() < m.BW + sSmallIconSize) return HTSYSMENU;
            if (any && HelpAvailable() && inSlot(++k)) return HTHELP;
            for (size_t i = 0; i < TitleButtons.size(); ++i) {
                if (inSlot(++k)) return TitleButtons[i].Enabled ? HTTITLEBUTTON + static_cast<int>(i) : HTCAPTION;
            }
        }
        return HTCAPTION;
    }
    if (GripMode == TsGripMode::RightBottom && IsValidMaskIndex(gripMask_)) {
        const QSize g = GlyphSize(MaskTable()[gripMask_]);
        if (p.x() >= W - g.width() && p.y() >= H - g.height()) return HTBOTTOMRIGHT;
    }
    return platform();
}

// ---- painting ----

bool TsSkinProvider::FrameFits() const { return FitsWidget(SkinData.CacheBmp, form_.data()); }

const QImage& TsSkinProvider::FramePicture() {
    // While the skin is being changed its tables are not complete: the old
    // picture serves until the change is over.
    if (Skinned() && form_ && GlobalSkinData().Ready &&
        (SkinData.BGChanged || !FrameFits()))
        PaintFrame();
    return SkinData.CacheBmp;
}

void TsSkinProvider::PaintFrame() {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    if (f->width() <= 0 || f->height() <= 0) {
        cache = QImage();
        return;
    }
    FitToWidget(cache, f);
    const int state = formActive_ ? 1 : 0;
    PaintFrameBackground(state);
    ShapeWindow(state);
    LayoutButtons();
    if (f->BorderStyle() != TFormBorderStyle::bsNone && Metrics().CH > 0) {
        PaintCaptionBar(state);
    } else {
        shownCaption_.clear();
    }
    SkinData.BGChanged = false;
    TellControlsOfNewBackground();
}

void TsSkinProvider::PaintFrameBackground(int state) {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    const int W = f->width(), H = f->height();
    const bool hasBorder = f->BorderStyle() != TFormBorderStyle::bsNone;
    const int si = SkinData.SkinIndex;
    const std::string& section = SkinData.SkinSection();
    const TsSectionInfo& info = SectionTable()[static_cast<size_t>(si)];
    // The section over the whole window, kept while the size and the state
    // stay the same when the section asks for it.
    if (info.ReservedBoolean && hasBorder && savedBackground_.size() == cache.size() &&
        ScaleOf(savedBackground_) == ScaleOf(cache) &&
        savedBackgroundState_ == state) {
        CopyRect24(cache, 0, 0, savedBackground_, 0, 0, W, H);
        return;
    }
    if (hasBorder)
        PaintItem(si, section, TsParentInfo{}, cache, QPoint(0, 0), state, false);
    else
        PaintSection(si, section, TsParentInfo{}, cache, QPoint(0, 0), BitmapRect(W, H), state);
    if (GripMode == TsGripMode::RightBottom && IsValidMaskIndex(gripMask_)) {
        const QSize g = GlyphSize(MaskTable()[gripMask_]);
        DrawSkinGlyph(cache, QPoint(W - g.width(), H - g.height()), 0, MaskTable()[gripMask_], 1);
    }
    if (info.ReservedBoolean) {
        savedBackground_ = cache.copy();
        savedBackgroundState_ = state;
    }
}

void TsSkinProvider::ShapeWindow(int state) {
    // Where the frame's corners are transparent, the window is cut away so
    // that the desktop shows through.
    TForm* f = form_.data();
    if (f->BorderStyle() == TFormBorderStyle::bsNone || !IsValidMaskIndex(SkinData.BorderIndex)) {
        if (!f->mask().isEmpty()) f->clearMask();
        return;
    }
    const int W = f->width(), H = f->height();
    QRegion shape(0, 0, W, H);
    QImage scratch = MakeBitmap24(W, H);
    PaintBordersWithRegion(scratch, shape, false, state, MaskTable()[SkinData.BorderIndex]);
    if (shape == QRegion(0, 0, W, H)) shape = QRegion();
    if (f->mask() != shape) f->setMask(shape);
}

void TsSkinProvider::PaintCaptionBar(int state) {
    TForm* f = form_.data();
    QImage& cache = SkinData.CacheBmp;
    const TsFrameMetrics m = Metrics();
    const int W = f->width();
    // The caption bar lies over the frame just painted: where it is
    // transparent, that frame shows through.
    const TsParentInfo self{&cache, 0, 0, true};
    PaintItem(titleIndex_, "FORMTITLE", self, cache, QPoint(0, 0), MakeRect(0, 0, W, m.BH + m.CH), state, true);
    const int iconWidth = PaintCaptionIcon();

    const int buttons = VisibleButtonCount() + static_cast<int>(TitleButtons.size());
    const int bw = ButtonWidth();
    captionEndX_ = std::max(0, W - ((buttons + 1) * (bw + 1) + m.BW));
    captionEnd_ = CopyPart(cache, QRect(captionEndX_, 0, W - captionEndX_, m.BH + m.CH));
    for (CaptionButton* b : {&close_, &max_, &min_, &help_}) PaintButton(*b, false);
    for (size_t i = 0; i < TitleButtons.size(); ++i) PaintTitleButton(static_cast<int>(i), false);

    QFont font = f->font();
    font.setBold(true);
    const int left = (iconWidth > 0 ? iconWidth : 0) + m.BW + 4;
    const int room = W - m.BW - buttons * (bw + 1) - 16 - left;
    shownCaption_ = ShortenCaption(f->windowTitle(), QFontMetrics(font), room);
    if (shownCaption_.isEmpty()) return;
    unsigned align = DT_LEFT;
    if (CaptionAlignment == TsCaptionAlignment::Right) align = DT_RIGHT;
    else if (CaptionAlignment == TsCaptionAlignment::Center) align = DT_CENTER;
    TsRect r = MakeRect(left, m.BH, W - buttons * (bw + 1) - 16, m.CH);
    QPainter painter(&cache);
    painter.setFont(font);
    WriteTextEx(painter, shownCaption_, f->isEnabled(), formActive_, titleIndex_,
                align | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX, r);
}

int TsSkinProvider::PaintCaptionIcon() {
    TForm* f = form_.data();
    if (!IconShown()) return 0;
    QImage icon;
    QSize size(sSmallIconSize, sSmallIconSize);
    if (!TitleIcon.Glyph.isNull()) {
        if (TitleIcon.Width > 0 && TitleIcon.Height > 0) size = QSize(TitleIcon.Width, TitleIcon.Height);
        icon = TitleIcon.Glyph.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        QIcon qicon = f->windowIcon();
        if (qicon.isNull()) qicon = QApplication::windowIcon();
        if (qicon.isNull()) qicon = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
        icon = qicon.pixmap(size, ScaleOf(SkinData.CacheBmp)).toImage();
    }
    if (icon.isNull()) return 0;
    const TsFrameMetrics m = Metrics();
    const QSize logical = icon.deviceIndependentSize().toSize();
    QPainter painter(&SkinData.CacheBmp);
    painter.drawImage(QPoint(m.BW, (m.CH + m.BH - logical.height()) / 2), icon);
    return logical.width();
}

void TsSkinProvider::TellControlsOfNewBackground() {
    // The controls on the form stand on the new picture.
    if (!clientArea_) return;
    const bool gradient = SectionTable()[static_cast<size_t>(SkinData.SkinIndex)].GradientPercent > 0;
    for (QObject* o : clientArea_->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        if (gradient) SendSkinMessage(child, SM_PARENTCHANGED);
        SendSkinMessage(child, SM_PARENTPAINTED);
    }
}

void TsSkinProvider::PaintButton(CaptionButton& b, bool toScreen) {
    if (!b.Visible) return;
    QImage& cache = SkinData.CacheBmp;
    if (toScreen && !captionEnd_.isNull())
        CopyRect24(cache, b.Rect.x(), b.Rect.y(), captionEnd_, b.Rect.x() - captionEndX_, b.Rect.y(), b.Rect.width(),
                   b.Rect.height());
    int mask = b.MaskIndex;
    if (&b == &max_ && form_ && form_->isMaximized() && IsValidMaskIndex(normMask_)) mask = normMask_;
    if (IsValidMaskIndex(mask)) {
        bool bright = formActive_;
        if (&b == &max_) bright = bright && (BorderIcons & biMaximize);
        if (&b == &min_) bright = bright && (BorderIcons & biMinimize);
        if (&b == &help_) bright = bright && (BorderIcons & biHelp);
        DrawSkinGlyph(cache, b.Rect.topLeft(), b.State, MaskTable()[mask], bright ? 1 : 2);
    }
    if (toScreen && form_) form_->update(b.Rect);
}

void TsSkinProvider::PaintTitleButton(int index, bool toScreen) {
    TsTitleButton& b = TitleButtons[static_cast<size_t>(index)];
    if (b.Rect.isEmpty()) return;
    QImage& cache = SkinData.CacheBmp;
    if (toScreen && !captionEnd_.isNull())
        CopyRect24(cache, b.Rect.x(), b.Rect.y(), captionEnd_, b.Rect.x() - captionEndX_, b.Rect.y(), b.Rect.width(),
                   b.Rect.height());
    if (b.UseSkinData && IsValidMaskIndex(titleButtonMask_))
        DrawSkinGlyph(cache, b.Rect.topLeft(), b.Enabled ? b.State : 0, MaskTable()[titleButtonMask_],
                      formActive_ && b.Enabled ? 1 : 2);
    if (!b.Glyph.isNull()) {
        QPainter painter(&cache);
        const QPoint at(b.Rect.x() + (b.Rect.width() - b.Glyph.width()) / 2 + (b.State == 2 ? 1 : 0),
                        b.Rect.y() + (b.Rect.height() - b.Glyph.height()) / 2 + (b.State == 2 ? 1 : 0));
        QImage glyph = b.Glyph.convertToFormat(QImage::Format_ARGB32);
        // Magenta is the transparent colour of glyphs.
        for (int y = 0; y < glyph.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            for (int x = 0; x < glyph.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
            }
        }
        if (!b.Enabled) painter.setOpacity(0.5);
        painter.drawImage(at, glyph);
    }
    if (toScreen && form_) form_->update(b.Rect);
}

// ---- the mouse and the window ----

void TsSkinProvider::SetHitCode(int code) {
    if (code == hitCode_) return;
    const int old = hitCode_;
    hitCode_ = code;
    const bool cacheReady = !SkinData.BGChanged && !SkinData.CacheBmp.isNull();
    auto setState = [&](int c, int state) {
        if (CaptionButton* b = ButtonOf(c)) {
            if (!b->Visible || b->State == state) return;
            b->State = state;
            if (cacheReady) PaintButton(*b, true);
            return;
        }
        const int i = c - HTTITLEBUTTON;
        if (i >= 0 && i < static_cast<int>(TitleButtons.size())) {
            TsTitleButton& t = TitleButtons[static_cast<size_t>(i)];
            if (t.State == state) return;
            t.State = state;
            if (cacheReady) PaintTitleButton(i, true);
        }
    };
    setState(old, 0);
    // A pressed button shows pressed again when the mouse comes back to it.
    setState(code, code == pressedCode_ ? 2 : 1);
}

void TsSkinProvider::PressAt(int code) {
    SetHitCode(HTNOWHERE);
    pressedCode_ = code;
    SetHitCode(code);
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size()) && TitleButtons[static_cast<size_t>(i)].OnMouseDown)
        CallHandler([&] { TitleButtons[static_cast<size_t>(i)].OnMouseDown(this); });
}

void TsSkinProvider::ReleaseAt(int code) {
    const int pressed = pressedCode_;
    pressedCode_ = HTNOWHERE;
    if (CaptionButton* b = ButtonOf(pressed)) {
        b->State = code == pressed ? 1 : 0;
        if (!SkinData.BGChanged) PaintButton(*b, true);
    }
    if (code != pressed || !form_) return;
    TForm* f = form_.data();
    switch (code) {
    case HTCLOSE:
        close_.State = 0;
        hitCode_ = HTNOWHERE;
        f->close();
        return;
    case HTMAXBUTTON:
        if (f->isMaximized()) f->showNormal();
        else f->showMaximized();
        return;
    case HTMINBUTTON:
        f->showMinimized();
        return;
    case HTHELP:
        QWhatsThis::enterWhatsThisMode();
        return;
    default:
        break;
    }
    const int i = code - HTTITLEBUTTON;
    if (i >= 0 && i < static_cast<int>(TitleButtons.size())) {
        TsTitleButton& t = TitleButtons[static_cast<size_t>(i)];
        t.State = 1;
        if (!SkinData.BGChanged) PaintTitleButton(i, true);
        if (t.OnMouseUp) CallHandler([&] { t.OnMouseUp(this); });
    }
}

void TsSkinProvider::ShowSystemMenu() {
    TForm* f = form_.data();
    if (!f) return;
    QMenu menu(f);
    QAction* restore = menu.addAction(QStringLiteral("&Restore"), f, &QWidget::showNormal);
    restore->setEnabled(f->isMaximized() || f->isMinimized());
    if (MinimizeAvailable()) menu.addAction(QStringLiteral("Mi&nimize"), f, &QWidget::showMinimized);
    if (MaximizeAvailable()) {
        QAction* a = menu.addAction(QStringLiteral("Ma&ximize"), f, &QWidget::showMaximized);
        a->setEnabled(!f->isMaximized());
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Close"), f, &QWidget::close);
    const TsFrameMetrics m = Metrics();
    menu.exec(f->mapToGlobal(QPoint(m.BW, m.BH + m.CH)));
}

void TsSkinProvider::SetFormActive(bool active) {
    if (active == formActive_) return;
    formActive_ = active;
    SkinData.BGChanged = true;
    if (form_) form_->update();
}

bool TsSkinProvider::eventFilter(QObject* watched, QEvent* event) {
    if (!form_) return false;
    const QEvent::Type type = event->type();
    if (type == TsSkinMessageEvent::EventType()) {
        TMessage& m = static_cast<TsSkinMessageEvent*>(event)->Message;
        if (m.Msg == SM_GETCACHE) Publish(m, watched == clientArea_.data());
        // The refresh after a skin change reaches the frame through its form's window.
        else if (m.Msg == SM_REFRESH && watched == form_.data()) HandleSkinMessage(m);
        return false;
    }
    if (watched == clientArea_.data()) {
        // The mouse went from the frame into the client area.
        if (type == QEvent::Enter && Skinned()) SetHitCode(HTCLIENT);
        return false;
    }
    if (watched != form_.data()) return false;

    switch (type) {
    case QEvent::ActivationChange:
        SetFormActive(form_->isActiveWindow());
        return false;
    case QEvent::Resize:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::WindowStateChange:
        FrameChanged();
        return false;
    default:
        break;
    }
    if (!Skinned()) return false;
    switch (type) {
    case QEvent::Paint: return OnPaint(static_cast<QPaintEvent*>(event));
    case QEvent::MouseMove: return OnMouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonPress: return OnMousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return OnMouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick: return OnDoubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::Leave:
        SetHitCode(HTNOWHERE);
        return false;
    default: return false;
    }
}

void TsSkinProvider::FrameChanged() {
    SkinData.BGChanged = true;
    if (Skinned()) form_->update();
}

bool TsSkinProvider::OnPaint(QPaintEvent* event) {
    TForm* f = form_.data();
    const QImage& picture = FramePicture();
    if (!FrameFits()) return false;  // nothing to show yet: the plain form
    QPainter painter(f);
    painter.setClipRegion(event->region());
    DrawBitmap(painter, QPoint(0, 0), picture);
    return true;
}

bool TsSkinProvider::OnMouseMove(QMouseEvent* event) {
    if (!dragging_) {
        SetHitCode(HitTest(event->position().toPoint()));
        return false;
    }
    TForm* f = form_.data();
    QPoint to = event->globalPosition().toPoint() - dragOffset_;
    if (ScreenSnap && f->screen()) {
        const QRect area = f->screen()->availableGeometry();
        if (std::abs(to.x() - area.left()) <= SnapBuffer) to.setX(area.left());
        if (std::abs(to.y() - area.top()) <= SnapBuffer) to.setY(area.top());
        if (std::abs(to.x() + f->width() - 1 - area.right()) <= SnapBuffer) to.setX(area.right() + 1 - f->width());
        if (std::abs(to.y() + f->height() - 1 - area.bottom()) <= SnapBuffer)
            to.setY(area.bottom() + 1 - f->height());
    }
    f->move(to);
    return true;
}

bool TsSkinProvider::OnMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    const int code = HitTest(event->position().toPoint());
    if (ButtonOf(code) || code >= HTTITLEBUTTON) {
        PressAt(code);
        return true;
    }
    if (code == HTSYSMENU) {
        ShowSystemMenu();
        return true;
    }
    if (code != HTCAPTION) return false;
    SetHitCode(code);
    QWindow* window = form_->windowHandle();
    if (!(window && window->startSystemMove())) {
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - form_->pos();
    }
    return true;
}

bool TsSkinProvider::OnMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    dragging_ = false;
    if (pressedCode_ == HTNOWHERE) return false;
    ReleaseAt(HitTest(event->position().toPoint()));
    return true;
}

bool TsSkinProvider::OnDoubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return false;
    TForm* f = form_.data();
    const int code = HitTest(event->position().toPoint());
    if (code == HTCAPTION) {
        if (MaximizeAvailable()) {
            if (f->isMaximized()) f->showNormal();
            else f->showMaximized();
        }
        return true;
    }
    // A quick second click on a caption button is a second press.
    if (ButtonOf(code) || code >= HTTITLEBUTTON) {
        PressAt(code);
        return true;
    }
    return false;
}

}  // namespace tarnlok
