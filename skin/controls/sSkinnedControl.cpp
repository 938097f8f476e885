// The control kind of each skinned class, by its class name; a new skinned
// control adds its line here (and its kind to TsControlKind in sCommonData.h).
#include "skin/controls/sSkinnedControl.h"

#include <utility>

namespace tarnlok {

int ControlKindOf(const std::string& className) {
    // clang-format off
    static const std::pair<const char*, int> kinds[] = {
        {"TsButton", ckButton},         {"TsBitBtn", ckBitBtn},       {"TsEdit", ckEdit},
        {"TsMemo", ckMemo},             {"TsComboBox", ckComboBox},   {"TsCheckBox", ckCheckBox},
        {"TsRadioButton", ckRadioButton}, {"TsPanel", ckPanel},       {"TsTabSheet", ckTabSheet},
        {"TsGroupBox", ckGroupBox},     {"TsRadioGroup", ckGroupBox}, {"TsPageControl", ckPageControl},
        {"TsGauge", ckGauge},           {"TsLabel", ckLabel},         {"TsScrollBar", ckScrollBar},
        {"TsSpeedButton", ckSpeedButton}, {"TsToolBar", ckToolBar},   {"TsStatusBar", ckStatusBar},
        {"TsTrackBar", ckTrackBar},     {"TsSplitter", ckSplitter},   {"TsTabControl", ckTabControl},
    };
    // clang-format on
    for (const auto& [name, kind] : kinds) {
        if (className == name) return kind;
    }
    return ckUnknown;
}

}  // namespace tarnlok
