#include "skin/sComponents.h"

#include "platform/qt/component.h"
#include "skin/sButton.h"
#include "skin/sEdit.h"
#include "skin/sGauge.h"
#include "skin/sGroupBox.h"
#include "skin/sLabel.h"
#include "skin/sMemo.h"
#include "skin/sPageControl.h"
#include "skin/sScrollBar.h"
#include "skin/sSkinManager.h"
#include "skin/sSkinProvider.h"

namespace tarnlok {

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
