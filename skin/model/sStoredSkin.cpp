/*
 * Finds a stored skin by exact, case-sensitive name in a linear scan; the first match wins,
 * otherwise null.
 */
#include "skin/model/sStoredSkin.h"

namespace tarnlok {

const TsStoredSkin* FindStoredSkin(const TsStoredSkins& skins, const std::string& name) {
    for (const TsStoredSkin& skin : skins) {
        if (skin.Name == name) return &skin;
    }
    return nullptr;
}

}  // namespace tarnlok
