/*
 * Implements a page control that shows at most one TsTabSheet at a time and draws no tab row, and
 * the sheets that belong to it. The two point at each other: a sheet joins through SetPageControl,
 * which calls AddPage, and leaves through RemovePage when it moves or is destroyed, while the
 * control's destructor clears the sheets' back pointers. Skinned, the control paints its section,
 * chosen by tab position, and the active sheet's section into one cached image; a sheet asks the
 * control to update that image before painting its own over it. Both send skin messages to their
 * child widgets after repainting, and ActivePage is resolved by name only in Loaded(), after the
 * pages have been read.
 */
#include "skin/controls/sPageControl.h"

#include "platform/qt/forms.h"
#include "skin/controls/sAccessible.h"
#include "skin/paint/sGraphUtils.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

#include <algorithm>

namespace tarnlok {

namespace {
// Painting waits while the skin is being changed.
bool PaintSuspended(const TsCommonData& link) { return link.Updating || !GlobalSkinData().Ready; }

// The cache must be repainted when CacheFits() fails, or when the background changed and the cache
// is not frozen.
bool CacheDue(const TsCommonData& link) {
    if (!link.CacheFits()) return true;
    return link.BGChanged && !link.FrozenCache;
}

void SendToChildren(QWidget* w, unsigned msg) {
    // Only direct child widgets are told, and separate windows among them are skipped.
    for (QObject* o : w->children())
        if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow()) SendSkinMessage(child, msg);
}

// QRect's right and bottom are the last pixels, so 1 is added: a 100 by 50 rectangle at the origin
// becomes {0, 0, 100, 50}.
TsRect ToTsRect(const QRect& r) { return TsRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

TsTabPosition TabPositionByName(const std::string& name) {
    if (name == "tpTop") return tpTop;
    if (name == "tpBottom") return tpBottom;
    if (name == "tpLeft") return tpLeft;
    if (name == "tpRight") return tpRight;
    // Any other name stops the form load.
    throw EFormError("unknown tab position " + name);
}
// A page control shows one page at a time, without tabs; assistive
// technology sees that page alone, as the user does, and none of the
// controls of the hidden ones.
class AccessiblePageControl : public QAccessibleWidget {
public:
    explicit AccessiblePageControl(TsPageControl* control) : QAccessibleWidget(control) {}

    // No child at all when no page is active or the active page is hidden.
    int childCount() const override { return Shown() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && Shown() ? QAccessible::queryAccessibleInterface(Shown()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && Shown() && child->object() == Shown() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* page = child(0);
        // Points outside the shown page hit nothing.
        return page && page->rect().contains(x, y) ? page : nullptr;
    }

private:
    QWidget* Shown() const {
        TsTabSheet* page = static_cast<TsPageControl*>(widget())->ActivePage();
        return page && !page->isHidden() ? page : nullptr;
    }
};

}  // namespace

TsTabSheet::TsTabSheet(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "TABSHEET";
    setFocusPolicy(Qt::NoFocus);
}

TsTabSheet::~TsTabSheet() {
    // A destroyed page leaves the control's list and stops being its active page.
    if (pageControl_) pageControl_->RemovePage(this);
}

void TsTabSheet::SetPageControl(TsPageControl* pageControl) {
    // Joining the same control again is a no-op, so a page is never listed twice.
    if (pageControl_ == pageControl) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    if (pageControl_) {
        // Reparented before AddPage, which sizes it and shows or hides it inside the control.
        setParent(pageControl_);
        pageControl_->AddPage(this);
    }
}

void TsTabSheet::SetParentComponent(TComponent* parent) {
    auto* pageControl = dynamic_cast<TsPageControl*>(parent);
    // During form loading a sheet under any other parent throws.
    if (!pageControl) throw EFormError("a TsTabSheet belongs inside a TsPageControl");
    SetPageControl(pageControl);
}

void TsTabSheet::PaintControl(QPaintEvent*) {
    // Unskinned, the page shows the page control's face.
    if (!SkinData.Skinned()) return;
    if (!PaintSuspended(SkinData)) {
        // The page stands on the page control's image; bring that up to date first.
        if (pageControl_) pageControl_->UpdateCache();
        if (CacheDue(SkinData)) {
            SkinData.PrepareCache();
            if (!SkinData.CacheBmp.isNull())
                PaintItem(SkinData.SkinIndex, SkinData.SkinSection(), SkinData.ParentBackground(), SkinData.CacheBmp,
                          pos(), 0, false);
            SkinData.BGChanged = false;
            // The page's own children are told it has repainted, so they draw over the new image.
            SendToChildren(this, SM_PARENTPAINTED);
        }
    }
    // With no cache of the right size, for example while painting is suspended, nothing is drawn.
    if (!SkinData.CacheFits()) return;
    QPainter painter(this);
    DrawBitmap(painter, QPoint(0, 0), SkinData.CacheBmp);
}

bool TsTabSheet::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        caption_ = v.AsString();
    } else if (name == "TabVisible") {
        // TabVisible false is accepted and has no effect; true throws.
        if (v.AsBoolean()) throw EFormError("tabs are not drawn; pages keep TabVisible false");
    } else if (name == "Visible" || name == "Left" || name == "Top" || name == "Width" || name == "Height") {
        // Geometry and visibility belong to the page control, which fills the pages to its size
        // and shows only the active one.
        throw EFormError("a page is placed and shown by its page control");
    } else {
        return TsSkinnedControl<QWidget>::SetProperty(name, v);
    }
    return true;
}

TsPageControl::TsPageControl(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "PAGECONTROL";
    setFocusPolicy(Qt::NoFocus);
    UseAccessibleInterface<TsPageControl, AccessiblePageControl>();
}

TsPageControl::~TsPageControl() {
    // Pages that outlive this object as child widgets no longer report to it.
    for (TsTabSheet* page : pages_) page->pageControl_ = nullptr;
}

bool TsPageControl::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "ActivePage") {
        // Only the name is stored here; Loaded() looks it up once the pages exist.
        activePageName_ = v.AsIdentifier();
        return true;
    }
    if (name == "TabPosition") {
        SetTabPosition(TabPositionByName(v.AsIdentifier()));
        return true;
    }
    return TsSkinnedControl<QWidget>::SetProperty(name, v);
}

void TsPageControl::Loaded() {
    TsSkinnedControl<QWidget>::Loaded();
    // The pages are read after the page control; the named one is looked
    // up now.
    if (!activePageName_.empty()) {
        auto it = std::find_if(pages_.begin(), pages_.end(),
                               [this](TsTabSheet* p) { return p->Name() == activePageName_; });
        // A name that matches no page stops the load.
        if (it == pages_.end()) throw EFormError("ActivePage names no page: " + activePageName_);
        SetActivePage(*it);
    } else if (!pages_.empty() && !active_) {
        // Without a name, the first page becomes active if none is yet.
        SetActivePage(pages_.front());
    }
}

void TsPageControl::AddPage(TsTabSheet* page) {
    pages_.push_back(page);
    // Every page fills the whole control.
    page->setGeometry(rect());
    // The first page added becomes active; later ones start hidden.
    if (active_) page->hide();
    else SetActivePage(page);
}

void TsPageControl::RemovePage(TsTabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // Removing the active page leaves none active; no other page is picked.
    if (active_ == page) active_ = nullptr;
}

int TsPageControl::ActivePageIndex() const {
    auto it = std::find(pages_.begin(), pages_.end(), active_);
    // -1 when no page is active.
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TsPageControl::SetActivePageIndex(int index) {
    // Any index out of range, -1 included, leaves no page active: the old page is hidden and none
    // shown.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TsPageControl::SetActivePage(TsTabSheet* page) {
    if (page == active_) return;
    TsTabSheet* old = active_;
    if (old) {
        // When the focus is inside the page about to be hidden, it moves to the form itself, or is
        // cleared outside a form, so no hidden control keeps it.
        QWidget* focus = window()->focusWidget();
        if (focus && old->isAncestorOf(focus)) {
            if (TForm* form = ParentForm(this)) form->FocusWindowItself();
            else focus->clearFocus();
        }
    }
    active_ = page;
    if (page) {
        page->setGeometry(rect());
        page->show();
        page->raise();
    }
    if (old) old->hide();
    // The active page's section is painted into the control's cache, so it must be redrawn.
    SkinData.Invalidate();
    update();
}

void TsPageControl::SetTabPosition(TsTabPosition position) {
    if (position == tabPosition_) return;
    tabPosition_ = position;
    // The tab position picks the skin section, so the cache is invalidated; no repaint is asked
    // for here.
    SkinData.Invalidate();
}

std::string TsPageControl::TabSection() const {
    switch (tabPosition_) {
    // Example: with a base section of "PAGECONTROL", tpLeft gives "PAGECONTROLLEFT"; tpTop uses
    // the base name alone.
    case tpBottom: return SkinSection() + "BOTTOM";
    case tpLeft: return SkinSection() + "LEFT";
    case tpRight: return SkinSection() + "RIGHT";
    case tpTop: break;
    }
    return SkinSection();
}

bool TsPageControl::UpdateCache() {
    // Nothing is painted while the control is being destroyed.
    if (SkinData.OwnerDestroying()) return false;
    // Resolved on every paint, as the tab position may have changed.
    const std::string section = TabSection();
    const int index = GetSkinIndex(section);
    // A skin without this section gives false, and PaintControl then draws the plain frame.
    if (!IsValidSkinIndex(index)) return false;
    // Repainted only when not suspended and due; the result is whether the cache fits, so a
    // fitting older image is still drawn while the skin is changing.
    if (!PaintSuspended(SkinData) && CacheDue(SkinData)) RepaintCache(index, section);
    return SkinData.CacheFits();
}

void TsPageControl::RepaintCache(int skinIndex, const std::string& section) {
    SkinData.PrepareCache();
    QImage& cache = SkinData.CacheBmp;
    if (cache.isNull()) return;
    const QRect area = PageArea();
    const TsRect r = ToTsRect(area);
    // No tab row is drawn: the pages' tabs are never visible.
    PaintItem(skinIndex, section, SkinData.ParentBackground(), cache, pos() + area.topLeft(), r, 0, false);
    if (active_ && IsValidSkinIndex(active_->SkinData.SkinIndex)) {
        // The active page's section goes into the same image, with that image as its parent
        // background at the page's offset.
        const TsParentInfo self{&cache, active_->x(), active_->y(), true};
        PaintItem(active_->SkinData.SkinIndex, active_->SkinData.SkinSection(), self, cache, active_->pos(), r, 0,
                  false);
    }
    SkinData.BGChanged = false;
    // The pages and the controls on them stand on this image.
    for (TsTabSheet* page : pages_) {
        // Each page and its direct children are told the parent changed, so they redraw over the
        // new image.
        SendSkinMessage(page, SM_PARENTCHANGED);
        SendToChildren(page, SM_PARENTCHANGED);
    }
    // The control's own direct children are told it has repainted.
    SendToChildren(this, SM_PARENTPAINTED);
}

void TsPageControl::PaintControl(QPaintEvent*) {
    if (!UpdateCache()) {
        // The plain frame is drawn only when the skin has no section for this control; a suspended
        // or destroying control draws nothing.
        if (!SkinData.OwnerDestroying() && !IsValidSkinIndex(GetSkinIndex(TabSection()))) PaintPlain();
        return;
    }
    QPainter painter(this);
    DrawBitmap(painter, QPoint(0, 0), SkinData.CacheBmp);
}

void TsPageControl::PaintPlain() {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = PageArea();
    // The frame is drawn with no room set aside for tabs.
    option.tabBarSize = QSize(0, 0);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void TsPageControl::resizeEvent(QResizeEvent* event) {
    TsSkinnedControl<QWidget>::resizeEvent(event);
    // Pages are kept the size of the control.
    for (TsTabSheet* p : pages_) p->setGeometry(rect());
}

}  // namespace tarnlok
