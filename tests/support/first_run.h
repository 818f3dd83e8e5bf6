#pragma once
// A home whose first run is behind it: the preference sheet answered and every guide overlay seen,
// so that launching the app goes straight to its tabs.
#include "kestrel/uikit/guide/tvq_game_guide_page_manager.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "platform/base/user_defaults.h"

namespace test {

inline void markFirstRunSeen() {
  auto defaults = base::UserDefaults::standard();
  defaults->setString(TVQUserPreferenceController::kPreferenceDataKey, "0");
  for (const char* key : {TVQGameGuidePageManager::kChannelListKey, TVQGameGuidePageManager::kMoreCategoryKey,
                          TVQGameGuidePageManager::kToolTapKey, TVQGameGuidePageManager::kAllToolKey,
                          TVQGameGuidePageManager::kGameSwitchKey, TVQGameGuidePageManager::kCategoryKey,
                          TVQGameGuidePageManager::kPostTweetKey, TVQGameGuidePageManager::kChangeChannelKey}) {
    defaults->setBool(key, true);
  }
}

}  // namespace test
