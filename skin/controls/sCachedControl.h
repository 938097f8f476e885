// Skinned controls that paint their whole look into the cache bitmap and
// repaint it only when the look has changed (TsCachedControl: the push
// buttons, edits and memos), and among them the text boxes, a native text
// control inside a frame painted from the skin (TsTextBoxControl: the edit
// and the memo).
#pragma once

#include "skin/controls/sCtrlPaint.h"
#include "skin/paint/sGraphUtils.h"
#include "skin/controls/sSkinnedControl.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>

#include <string>

namespace tarnlok {

// `Look` is what the cache shows: a value with operator==, taken by
// CurrentLook and recorded in painted_ whenever the cache is repainted.
template <typename Base, typename Look>
class TsCachedControl : public TsSkinnedControl<Base> {
public:
    using TsSkinnedControl<Base>::TsSkinnedControl;

    // Reads DisabledKind; every other property is the control's.
    bool SetProperty(const std::string& name, const FormValue& v) override {
        if (name != "DisabledKind") return TsSkinnedControl<Base>::SetProperty(name, v);
        SetDisabledKind(DisabledKindValue(v));
        return true;
    }

    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind kind) {
        disabledKind_ = kind;
        Changed();
    }

    // The painted look, repainted first when out of date. Empty while the
    // skin cannot paint the control.
    const QImage& SkinnedLook() {
        static const QImage none;
        TsCommonData& link = this->SkinData;
        if (!SkinUsable(link)) return none;
        if (CacheNeedsRepaint(link) || !(CurrentLook() == painted_) || !link.CacheFits())
            PaintCache();
        return link.CacheBmp;
    }

protected:
    // The look due now.
    virtual Look CurrentLook() const = 0;
    // Repaints the cache for the look due now and records it in painted_.
    virtual void PaintCache() = 0;
    // The cache is out of date: repainted at the next paint.
    void Changed() {
        this->SkinData.BGChanged = true;
        this->update();
    }

    TsDisabledKind disabledKind_ = dkBlended;
    Look painted_;
};

// The look of a text box has at least `hot` and `enabled`. It is hot while
// focused, and under the mouse only where its section asks for that.
template <typename Base, typename Look>
class TsTextBoxControl : public TsCachedControl<Base, Look> {
public:
    using TsCachedControl<Base, Look>::TsCachedControl;

    // Reads ReadOnly, and BoundLabel.Active, which must be false.
    bool SetProperty(const std::string& name, const FormValue& v) override {
        if (name == "ReadOnly") {
            this->setReadOnly(v.AsBoolean());
        } else if (name == "BoundLabel.Active") {
            if (v.AsBoolean()) throw EFormError("bound labels are not supported");
        } else {
            return TsCachedControl<Base, Look>::SetProperty(name, v);
        }
        return true;
    }

protected:
    // The section's item in the normal or hot state, what PaintText adds,
    // and the disabled look.
    void PaintCache() override {
        TsCommonData& link = this->SkinData;
        link.PrepareCache();
        QImage& cache = link.CacheBmp;
        if (cache.isNull() || !link.Skinned()) return;
        const Look look = this->CurrentLook();
        const TsParentInfo parent = link.ParentBackground();
        PaintItem(link.SkinIndex, link.SkinSection(), parent, cache, this->pos(), look.hot ? 1 : 0, true);
        PaintText(cache, look);
        if (!look.enabled) ApplyDisabledLook(cache, this->disabledKind_, this->parentWidget(), this->pos(), parent);
        link.BGChanged = false;
        this->painted_ = look;
    }
    // Writes into the freshly painted cache what the box shows there; nothing by default.
    virtual void PaintText(QImage& cache, const Look& look) {
        (void)cache;
        (void)look;
    }

    // Switches the native control between the look inside the skin's frame
    // and its plain look, when it is not in that look already.
    void UseSkinnedFrame(bool skinned) {
        if (skinned == skinnedFrame_) return;
        skinnedFrame_ = skinned;
        ApplySkinnedFrame(skinned);
    }
    virtual void ApplySkinnedFrame(bool skinned) = 0;

    void focusInEvent(QFocusEvent* event) override {
        TsCachedControl<Base, Look>::focusInEvent(event);
        this->SkinData.MouseAbove = false;
        this->Changed();
    }
    void focusOutEvent(QFocusEvent* event) override {
        TsCachedControl<Base, Look>::focusOutEvent(event);
        this->SkinData.Focused = false;
        this->SkinData.MouseAbove = false;
        this->Changed();
    }
    void enterEvent(QEnterEvent* event) override {
        TsCachedControl<Base, Look>::enterEvent(event);
        // Only sections that ask for it turn hot under the mouse.
        if (SkinUsable(this->SkinData) && SectionOf(this->SkinData).ReservedBoolean) this->Changed();
        else this->SkinData.MouseAbove = false;
    }

private:
    bool skinnedFrame_ = false;
};

}  // namespace tarnlok
