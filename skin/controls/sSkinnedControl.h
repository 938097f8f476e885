// A control of a form description that wears the skin: the visual
// component of the window layer plus its skin link, published as SkinData.
// The section named in the description (SkinData.SkinSection) is resolved
// when the description has been read, and again on every skin change.
#pragma once

#include "platform/qt/control.h"
#include "skin/link/sCommonData.h"

#include <string>

namespace tarnlok {

// The control kind of a skinned class, by its class name.
int ControlKindOf(const std::string& className);

template <typename Base>
class TsSkinnedControl : public TControl<Base> {
public:
    explicit TsSkinnedControl(TComponent* owner) : TControl<Base>(owner), SkinData(this, ckUnknown) {}

    void Loaded() override {
        TControl<Base>::Loaded();
        ResolveSkin();
    }

    const std::string& SkinSection() const { return SkinData.SkinSection(); }
    void SetSkinSection(const std::string& section) {
        this->props_.skinSection = section;
        SkinData.SetSkinSection(section);
    }

    TsCommonData SkinData;

protected:
    // A control made in code rather than read from a description resolves
    // its section when it is first polished.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Polish && !skinResolved_ && !this->Loading()) ResolveSkin();
        return TControl<Base>::event(e);
    }

private:
    void ResolveSkin() {
        skinResolved_ = true;
        SkinData.ControlKind = ControlKindOf(this->ClassName());
        const std::string& designed = this->props_.skinSection;
        if (!designed.empty() && designed != SkinData.SkinSection()) SkinData.SetSkinSection(designed);
        SkinData.Loaded();
    }

    bool skinResolved_ = false;
};

}  // namespace tarnlok
