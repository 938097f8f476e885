/*
 * Registers every skin component class under its class name, so that a window description can
 * create any of them by naming it.
 */
#include "skin/sComponents.h"

#include "platform/qt/component.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGauge.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sMemo.h"
#include "skin/controls/sPageControl.h"
#include "skin/controls/sScrollBar.h"
#include "skin/sSkinManager.h"
#include "skin/frame/sSkinProvider.h"

namespace tarnlok {

// Each string is the name a description uses; for TsButton and TsBitBtn it matches what
// ClassName() returns.
void RegisterSkinComponents() {
    RegisterComponentClass<TsBitBtn>("TsBitBtn");
    RegisterComponentClass<TsButton>("TsButton");
    RegisterComponentClass<TsEdit>("TsEdit");
    RegisterComponentClass<TsGauge>("TsGauge");
    RegisterComponentClass<TsGroupBox>("TsGroupBox");
    RegisterComponentClass<TsLabel>("TsLabel");
    RegisterComponentClass<TsMemo>("TsMemo");
    RegisterComponentClass<TsPageControl>("TsPageControl");
    RegisterComponentClass<TsRadioGroup>("TsRadioGroup");
    RegisterComponentClass<TsScrollBar>("TsScrollBar");
    RegisterComponentClass<TsSkinManager>("TsSkinManager");
    RegisterComponentClass<TsSkinProvider>("TsSkinProvider");
    RegisterComponentClass<TsTabSheet>("TsTabSheet");
}

}  // namespace tarnlok
