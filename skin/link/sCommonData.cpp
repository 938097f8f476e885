/*
 * Ties each control or object to its skin data through a process-wide map from owner to link,
 * which is filled on construction and cleaned when either side is destroyed. Skin messages are
 * sent synchronously as a registered custom event. The link's event filter on the owner passes
 * them to HandleMessage and tracks resize, focus and hover, so a control needs no message code of
 * its own. Section names become table indexes through UpdateIndexes once the skin tables are
 * loaded. Controls find what lies behind them through their parent's link, which answers
 * SM_GETCACHE.
 */
#include "skin/link/sCommonData.h"

#include "platform/qt/component.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <unordered_map>

namespace tarnlok {

QEvent::Type TsSkinMessageEvent::EventType() {
    // The event type is registered once, on the first call, and every message event shares it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The event holds a reference to `message`, so whatever a handler writes to Result is read back
// here once sendEvent returns. A null receiver gives 0.
std::intptr_t SendSkinMessage(QObject* receiver, unsigned msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (!receiver) return 0;
    TMessage message{msg, wParam, lParam, 0};
    TsSkinMessageEvent event(message);
    QCoreApplication::sendEvent(receiver, &event);
    return message.Result;
}

// Memo shares EDIT and bit buttons share BUTTON. Unknown, label and scroll-bar kinds get an empty
// name, so Loaded falls back to the class name.
std::string DefaultSectionFor(int kind) {
    switch (kind) {
    case ckEdit:
    case ckMemo: return "EDIT";
    case ckComboBox: return "COMBOBOX";
    case ckCheckBox: return "CHECKBOX";
    case ckRadioButton: return "RADIOBUTTON";
    case ckPanel: return "PANEL";
    case ckToolBar: return "TOOLBAR";
    case ckDragBar: return "DRAGBAR";
    case ckTabSheet: return "TABSHEET";
    case ckPanelLow: return "PANEL_LOW";
    case ckGroupBox: return "GROUPBOX";
    case ckSplitter: return "SPLITTER";
    case ckSpeedButton: return "SPEEDBUTTON";
    case ckButton:
    case ckBitBtn: return "BUTTON";
    case ckToolButton: return "TOOLBUTTON";
    case ckPageControl: return "PAGECONTROL";
    case ckTabControl: return "TABCONTROL";
    case ckStatusBar: return "STATUSBAR";
    case ckGauge: return "GAUGE";
    case ckTrackBar: return "TRACKBAR";
    case ckForm: return "FORM";
    default: return std::string();
    }
}

// For these kinds, Enter never sets MouseAbove, and Hot ignores MouseAbove.
bool IsContainerKind(int kind) {
    switch (kind) {
    case ckPanel:
    case ckPanelLow:
    case ckToolBar:
    case ckDragBar:
    case ckTabSheet:
    case ckGroupBox:
    case ckPageControl:
    case ckTabControl:
    case ckStatusBar:
    case ckGauge:
    case ckSplitter:
    case ckForm: return true;
    default: return false;
    }
}

namespace {

// One link per owner. A later registration for the same owner overwrites the entry, and each
// removal first checks that the entry is still this link, so an older link never erases a newer
// one.
std::unordered_map<const QObject*, TsCommonData*>& Links() {
    static std::unordered_map<const QObject*, TsCommonData*> links;
    return links;
}

const TComponent* AsComponent(const QObject* o) { return dynamic_cast<const TComponent*>(o); }

// The class name of an object without its namespace.
std::string PlainClassName(const QObject* o) {
    if (const TComponent* c = AsComponent(o)) return c->ClassName();
    std::string name = o->metaObject()->className();
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

TsCommonData::TsCommonData(QWidget* ownerControl, int controlKind, bool withCache)
    : OwnerControl(ownerControl), OwnerObject(ownerControl), ControlKind(controlKind) {
    Register(ownerControl);
    if (withCache) PrepareCache();
}

// A link for a plain object leaves OwnerControl null. Hot is then false, Invalidate only sets
// BGChanged, and CopyToScreen does nothing.
TsCommonData::TsCommonData(QObject* ownerObject, int controlKind)
    : OwnerObject(ownerObject), ControlKind(controlKind) {
    Register(ownerObject);
}

TsCommonData::~TsCommonData() {
    if (registeredOwner_) {
        auto it = Links().find(registeredOwner_);
        if (it != Links().end() && it->second == this) Links().erase(it);
    }
}

// A null owner registers nothing. registeredOwner_ then stays null and eventFilter ignores every
// event.
void TsCommonData::Register(QObject* owner) {
    if (!owner) return;
    registeredOwner_ = owner;
    Links()[owner] = this;
    owner->installEventFilter(this);
    // An owner that goes first takes its entry with it.
    connect(owner, &QObject::destroyed, this, [this](QObject* gone) {
        auto it = Links().find(gone);
        if (it != Links().end() && it->second == this) Links().erase(it);
        registeredOwner_ = nullptr;
    });
}

TsCommonData* TsCommonData::Of(const QObject* owner) {
    auto it = Links().find(owner);
    return it == Links().end() ? nullptr : it->second;
}

// A missing owner counts as destroying; a live owner counts only when it is a component that
// reports Destroying.
bool TsCommonData::OwnerDestroying() const {
    if (!OwnerObject) return true;
    const TComponent* c = AsComponent(OwnerObject.data());
    return c && c->Destroying();
}

// The unchanged-name test is case-sensitive. Without loaded tables both indexes fall back to -1,
// so Skinned is false until UpdateIndexes runs.
void TsCommonData::SetSkinSection(const std::string& section) {
    const std::string name = section.empty() ? "UNKNOWN" : section;
    if (name == skinSection_) return;
    skinSection_ = name;
    if (!SectionTable().empty()) {
        UpdateIndexes();
    } else {
        SkinIndex = -1;
        BorderIndex = -1;
    }
    Invalidate();
}

// A section that is already set is kept. Otherwise the name comes from the kind's default, then
// the class name, then "UNKNOWN".
void TsCommonData::Loaded() {
    if (skinSection_.empty()) {
        std::string name = DefaultSectionFor(ControlKind);
        if (name.empty() && OwnerObject) name = PlainClassName(OwnerObject.data());
        skinSection_ = name.empty() ? "UNKNOWN" : name;
    }
    if (!SectionTable().empty()) UpdateIndexes();
}

void TsCommonData::UpdateIndexes() {
    BGChanged = true;
    SkinIndex = GetSkinIndex(skinSection_);
    // The border mask is looked up only for a valid section index; otherwise it is -1 as well.
    BorderIndex = SkinIndex >= 0 ? GetMaskIndex(SkinIndex, skinSection_, "BORDERSMASK") : -1;
}

bool TsCommonData::Skinned() const { return !OwnerDestroying() && IsValidSkinIndex(SkinIndex); }

// Focus makes any kind hot; the mouse makes only non-container kinds hot. A disabled, destroying
// or missing widget is never hot.
bool TsCommonData::Hot() const {
    QWidget* w = OwnerControl.data();
    if (!w || OwnerDestroying() || !w->isEnabled()) return false;
    if (Focused || w->hasFocus()) return true;
    return MouseAbove && !IsContainerKind(ControlKind);
}

int TsCommonData::Scale() const { return WidgetScale(OwnerControl.data()); }

bool TsCommonData::CacheFits() const { return FitsWidget(CacheBmp, OwnerControl.data()); }

void TsCommonData::PrepareCache() { FitToWidget(CacheBmp, OwnerControl.data()); }

// BGChanged is set even when the repaint is skipped (no parent, destroying, still loading or
// hidden), so the next paint still repaints.
void TsCommonData::Invalidate() {
    BGChanged = true;
    QWidget* w = OwnerControl.data();
    if (!w || OwnerDestroying() || !w->parentWidget()) return;
    const TComponent* c = AsComponent(w);
    if (c && c->Loading()) return;
    if (w->isVisible()) w->update();
}

TsParentInfo TsCommonData::ParentBackground() const {
    TsParentInfo info;
    QWidget* w = OwnerControl.data();
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!parent) return info;
    TsCommonData* parentLink = Of(parent);
    // A tab sheet's controls read the page control's cache at the sheet's position inside it.
    // Without a page-control link or cache, `info` stays default-constructed.
    if (parentLink && parentLink->ControlKind == ckTabSheet) {
        // A page's controls stand on the page control's picture.
        QWidget* pageControl = parent->parentWidget();
        TsCommonData* pcLink = pageControl ? Of(pageControl) : nullptr;
        if (pcLink && !pcLink->CacheBmp.isNull()) {
            info.Bmp = &pcLink->CacheBmp;
            info.X = parent->x();
            info.Y = parent->y();
            info.Ready = true;
        }
        return info;
    }
    // A parent answers only when it is skinned; otherwise `info` is returned as it was built.
    SendSkinMessage(parent, SM_GETCACHE, 0, reinterpret_cast<std::intptr_t>(&info));
    return info;
}

void TsCommonData::CopyToScreen(QPainter& painter, QPoint from) {
    QWidget* w = OwnerControl.data();
    if (!w || CacheBmp.isNull()) return;
    // Visible non-window children are cut out of the clip, so the cache never paints over them.
    QRegion clip(0, 0, w->width(), w->height());
    for (QObject* o : w->children()) {
        QWidget* child = qobject_cast<QWidget*>(o);
        if (child && child->isVisible() && !child->isWindow()) clip -= child->geometry();
    }
    painter.save();
    painter.setClipRegion(clip);
    DrawBitmap(painter, QPoint(0, 0), CacheBmp, QRect(from, w->size()));
    painter.restore();
    QWidget* parent = w->parentWidget();
    // Recomputed on every copy; SM_ISPARTLYOUTSIDE reports it.
    PartlyOutside = parent && !parent->rect().contains(w->geometry());
}

// True for each code listed here, even when nothing changes. SM_STOPFADING and foreign codes
// return false.
bool TsCommonData::HandleMessage(TMessage& m) {
    switch (m.Msg) {
    case SM_SETBGCHANGED:
        BGChanged = m.LParam != 0;
        return true;
    case SM_SETNEWSKIN:
        Updating = true;
        UpdateIndexes();
        return true;
    case SM_REMOVESKIN:
        if (!OwnerDestroying()) {
            SkinIndex = -1;
            BorderIndex = -1;
            Updating = true;
            CacheBmp = QImage();
            if (QWidget* w = OwnerControl.data()) w->update();
        }
        return true;
    case SM_REFRESH:
        BGChanged = true;
        Updating = false;
        Invalidate();
        return true;
    case SM_GETCACHE:
        // The cache is offered only by a skinned link; Result 1 tells the asker it was filled.
        if (Skinned() && m.LParam) {
            auto* info = reinterpret_cast<TsParentInfo*>(m.LParam);
            info->Bmp = &CacheBmp;
            info->X = 0;
            info->Y = 0;
            info->Ready = true;
            m.Result = 1;
        }
        return true;
    case SM_PARENTPAINTED:
        m.Result = 0;
        return true;
    case SM_UPDATESECTION:
        // The names are compared case-insensitively. A match invalidates and then repaints at
        // once.
        if (m.LParam && UpperCase(skinSection_) == UpperCase(*reinterpret_cast<const std::string*>(m.LParam))) {
            Invalidate();
            if (QWidget* w = OwnerControl.data(); w && w->isVisible()) w->repaint();
        }
        return true;
    case SM_SETUPDATING:
        Updating = m.LParam != 0;
        return true;
    case SM_FREEZECACHE:
        FrozenCache = m.WParam != 0;
        if (FrozenCache) BGChanged = true;
        return true;
    // When nothing here has changed, the question climbs to the parent, whose link answers in the
    // same way. The climb stops at a parent whose handler leaves Result at 0.
    case SM_GETBGCHANGED: {
        bool changed = BGChanged || Updating || !GlobalSkinData().Ready;
        if (!changed) {
            QWidget* w = OwnerControl.data();
            if (QWidget* parent = w ? w->parentWidget() : nullptr) {
                changed = SendSkinMessage(parent, SM_GETBGCHANGED) != 0;
            }
        }
        m.Result = changed ? 1 : 0;
        return true;
    }
    case SM_ISPARTLYOUTSIDE:
        m.Result = PartlyOutside ? 1 : 0;
        return true;
    case SM_SETLINKEDCONTROL:
        LinkedControl = reinterpret_cast<QWidget*>(m.LParam);
        return true;
    case SM_PARENTCHANGED:
        if (Skinned() && SectionTable()[static_cast<size_t>(SkinIndex)].Transparency > 0) BGChanged = true;
        m.Result = 0;
        return true;
    case SM_ISSKINNED:
        // 0 when unskinned (SkinIndex -1), otherwise a positive value.
        m.Result = SkinIndex + 1;
        return true;
    default:
        return false;
    }
}

// The filter always returns false, so the owner sees every event, skin messages included. Focus
// changes count only for widgets that take tab focus. Font and enabled changes reset the hover and
// focus flags.
bool TsCommonData::eventFilter(QObject* watched, QEvent* event) {
    if (watched != registeredOwner_) return false;
    if (event->type() == TsSkinMessageEvent::EventType()) {
        HandleMessage(static_cast<TsSkinMessageEvent*>(event)->Message);
        return false;  // the control sees the message too
    }
    QWidget* w = OwnerControl.data();
    switch (event->type()) {
    case QEvent::Resize:
        BGChanged = true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (w && (w->focusPolicy() & Qt::TabFocus)) {
            BGChanged = true;
            Focused = event->type() == QEvent::FocusIn;
        }
        break;
    case QEvent::ApplicationFontChange:
    case QEvent::EnabledChange:
        MouseAbove = false;
        Focused = false;
        break;
    case QEvent::Enter:
        if (!IsContainerKind(ControlKind)) MouseAbove = true;
        break;
    case QEvent::Leave:
        MouseAbove = false;
        break;
    default:
        break;
    }
    return false;
}

}  // namespace tarnlok
