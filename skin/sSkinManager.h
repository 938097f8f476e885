// The skin manager: the component that finds the skin named in the form
// data (a skin folder, else a stored skin), loads it into the tables and
// tells every form and control of the change.
#pragma once

#include "platform/qt/component.h"
#include "skin/link/sCommonData.h"
#include "skin/load/sSkinFolder.h"
#include "skin/load/sSkinLoad.h"
#include "skin/model/sSkinTables.h"
#include "skin/model/sSkinText.h"
#include "skin/model/sStoredSkin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok {

class TsSkinManager : public TComponent {
public:
    explicit TsSkinManager(TComponent* owner = nullptr);
    ~TsSkinManager() override;

    std::string ClassName() const override { return "TsSkinManager"; }
    bool SetProperty(const std::string& name, const FormValue& value) override;
    bool SetEvent(const std::string& event, const std::any& handler) override;
    void Loaded() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    const std::vector<std::string>& CommonSections() const { return commonSections_; }
    void SetCommonSections(const std::vector<std::string>& lines);
    const TsStoredSkins& InternalSkins() const { return internalSkins_; }
    void SetInternalSkins(TsStoredSkins skins) { internalSkins_ = std::move(skins); }
    const std::string& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const std::string& directory);
    const std::string& SkinName() const { return skinName_; }
    void SetSkinName(const std::string& name);
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool value);
    TNotifyEvent OnAfterChange;
    TNotifyEvent OnBeforeChange;

    // True for the first manager created; the others are inert.
    bool IsActiveManager() const;
    // The skin change: find the skin, load it into the tables and tell
    // every form and control.
    void UpdateSkin();
    // Empties the tables after telling every control.
    void RemoveSkin();
    // Names of the stored skins and of the skin directory's folders, sorted;
    // `initial` gets the first stored skin's name, else the first folder's.
    std::vector<std::string> SkinList(std::string* initial = nullptr) const;

    const TsCachedIndexes& Indexes() const { return indexes_; }

    // Sends a message to every form, its components and their children;
    // an exception raised by a receiver is swallowed.
    static void Broadcast(unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

private:
    void LoadAndApply();
    void RefreshIndexes();

    bool active_ = true;
    std::vector<std::string> commonSections_;
    std::shared_ptr<TsIniFile> commonIni_;
    TsStoredSkins internalSkins_;
    std::string skinDirectory_;
    std::string skinName_;
    bool skinnedPopups_ = true;
    TsCachedIndexes indexes_;
    std::string refusal_;  // why the skin folder was not used, told after loading
};

// The message that names the pictures a load left out and why (empty when
// none were); `folder` is the skin's folder, empty for a stored skin.
std::string LeftOutPicturesText(const std::string& skinName, const std::string& folder,
                                const TsSkinLoadReport& report);

}  // namespace tarnlok
