/*
 * A page control that stacks its tab sheets as child widgets, each sized to its whole rectangle,
 * with at most one active page shown and raised and the others hidden; no tabs are drawn. A sheet
 * joins through SetPageControl, which reparents it and calls AddPage. Both destructors break the
 * link, so neither side keeps a pointer to a destroyed partner. ActivePage is only a name until
 * Loaded looks it up among the pages.
 */
#include "skin/sPageControl.h"

#include "platform/qt/forms.h"

#include <algorithm>

namespace tarnlok {

namespace {
ComponentRegistration<TsPageControl> pageControlRegistration("TsPageControl");
ComponentRegistration<TsTabSheet> tabSheetRegistration("TsTabSheet");
}  // namespace

TsTabSheet::TsTabSheet(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "TABSHEET";
    setFocusPolicy(Qt::NoFocus);
}

TsTabSheet::~TsTabSheet() {
    // Keeps the page control from holding a pointer to this destroyed sheet.
    if (pageControl_) pageControl_->RemovePage(this);
}

void TsTabSheet::SetPageControl(TsPageControl* pageControl) {
    // Returning early keeps a page from being added twice.
    if (pageControl_ == pageControl) return;
    if (pageControl_) pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    // A null page control only detaches the sheet; its widget parent stays as it was.
    if (pageControl_) {
        setParent(pageControl_);
        pageControl_->AddPage(this);
    }
}

void TsTabSheet::SetParentComponent(TComponent* parent) {
    auto* pageControl = dynamic_cast<TsPageControl*>(parent);
    if (!pageControl) throw EFormError("a TsTabSheet belongs inside a TsPageControl");
    SetPageControl(pageControl);
}

bool TsTabSheet::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "Caption") {
        caption_ = v.AsString();
    } else if (name == "TabVisible") {
        if (v.AsBoolean()) throw EFormError("tabs are not drawn; pages keep TabVisible false");
    } else if (name == "Visible" || name == "Left" || name == "Top" || name == "Width" || name == "Height") {
        throw EFormError("a page is placed and shown by its page control");
    } else {
        return TsSkinnedControl<QWidget>::SetProperty(name, v);
    }
    return true;
}

TsPageControl::TsPageControl(TComponent* owner) : TsSkinnedControl<QWidget>(owner) {
    props_.skinSection = "PAGECONTROL";
    setFocusPolicy(Qt::NoFocus);
}

TsPageControl::~TsPageControl() {
    // Pages that outlive this object as child widgets no longer report to it.
    for (TsTabSheet* page : pages_) page->pageControl_ = nullptr;
}

bool TsPageControl::SetProperty(const std::string& name, const FormValue& v) {
    if (name == "ActivePage") {
        activePageName_ = v.AsIdentifier();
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
        // A name matching no page is a form error.
        if (it == pages_.end()) throw EFormError("ActivePage names no page: " + activePageName_);
        SetActivePage(*it);
    } else if (!pages_.empty() && !active_) {
        SetActivePage(pages_.front());
    }
}

void TsPageControl::AddPage(TsTabSheet* page) {
    pages_.push_back(page);
    page->setGeometry(rect());
    // Only a page added while none is active becomes active at once; the others start hidden.
    if (active_) page->hide();
    else SetActivePage(page);
}

void TsPageControl::RemovePage(TsTabSheet* page) {
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // No other page is shown in its place; the control is left with no active page.
    if (active_ == page) active_ = nullptr;
}

int TsPageControl::ActivePageIndex() const {
    auto it = std::find(pages_.begin(), pages_.end(), active_);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TsPageControl::SetActivePageIndex(int index) {
    // An index outside 0 .. PageCount() - 1 leaves no page active and hides the old one.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TsPageControl::SetActivePage(TsTabSheet* page) {
    if (page == active_) return;
    TsTabSheet* old = active_;
    if (old) {
        // Focus inside the old page is moved to the form itself, or just cleared, before that page
        // is hidden.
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
    update();
}

void TsPageControl::resizeEvent(QResizeEvent* event) {
    TsSkinnedControl<QWidget>::resizeEvent(event);
    // Hidden pages are resized too.
    for (TsTabSheet* p : pages_) p->setGeometry(rect());
}

}  // namespace tarnlok
