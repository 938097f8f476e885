// Page control (TsPageControl) with its pages (TsTabSheet). The pages'
// tabs are not shown: the active page fills the control. Skinned, the page
// control keeps its painted image (the section over the window behind it,
// then the active page's section) and the pages and their controls take
// their background from that image.
#pragma once

#include "skin/controls/sSkinnedControl.h"

#include <QWidget>

#include <string>
#include <vector>

namespace tarnlok {

class TsPageControl;

class TsTabSheet : public TsSkinnedControl<QWidget> {
public:
    explicit TsTabSheet(TComponent* owner = nullptr);
    ~TsTabSheet() override;
    std::string ClassName() const override { return "TsTabSheet"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    void SetParentComponent(TComponent* parent) override;

    const std::string& Caption() const { return caption_; }
    TsPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TsPageControl* pageControl);

protected:
    void PaintControl(QPaintEvent* event) override;

private:
    friend class TsPageControl;
    std::string caption_;
    TsPageControl* pageControl_ = nullptr;
};

enum TsTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TsPageControl : public TsSkinnedControl<QWidget> {
public:
    explicit TsPageControl(TComponent* owner = nullptr);
    ~TsPageControl() override;
    std::string ClassName() const override { return "TsPageControl"; }

    bool SetProperty(const std::string& name, const FormValue& value) override;
    void Loaded() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TsTabSheet* Page(int index) const { return pages_[static_cast<size_t>(index)]; }
    TsTabSheet* ActivePage() const { return active_; }
    int ActivePageIndex() const;
    // Shows the page and hides the one shown before. When the keyboard
    // focus was on the hidden page, the window itself takes it, so that no
    // control has it.
    void SetActivePage(TsTabSheet* page);
    void SetActivePageIndex(int index);

    void AddPage(TsTabSheet* page);
    void RemovePage(TsTabSheet* page);

    TsTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TsTabPosition position);
    // The section painted for the current tab position: SkinSection, with
    // "BOTTOM", "LEFT" or "RIGHT" appended for tabs other than on top.
    std::string TabSection() const;
    // Where the pages lie: the whole control, as no tabs are shown.
    QRect PageArea() const { return rect(); }

    // Repaints the painted image from the skin when it is out of date;
    // false when the control is not skinned.
    bool UpdateCache();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PaintControl(QPaintEvent* event) override;

private:
    void RepaintCache(int skinIndex, const std::string& section);
    void PaintPlain();

    std::vector<TsTabSheet*> pages_;
    TsTabSheet* active_ = nullptr;
    std::string activePageName_;
    TsTabPosition tabPosition_ = tpTop;
};

}  // namespace tarnlok
