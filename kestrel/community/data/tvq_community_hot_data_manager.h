#pragma once
// The community's hot users (the first-run preference sheet lists them) and the one follow
// request that sends the sheet's choice. Completions run once, on the main queue.
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"

class TVQCommunityHotDataManager {
 public:
  // Posts "hot_user_list" with the given parameters ("page", "count"), the current account's token
  // when there is one, signed. On success the result's users (TVQGameChannelUserProfileChannelUserInfoModel)
  // come from "data"."list" and totalCount from "data"."total"; a failed reply still gives a result.
  // A transport failure gives no result and the error. A grey spinner sits on the key window while
  // the request runs.
  static void requestDataListWithParameters(const nlohmann::json& parameters,
                                            TVQGameResponseHandleManager::ListCompletion completion);
};

class TVQGameChannelUserProfileViewDataSource {
 public:
  // Posts "follow_users" with the parameters and the current account's token, signed. The block
  // gets true only for a reply whose "code" is 1; a transport failure gives false and the error.
  static void postPreferenceDataWithParameters(const nlohmann::json& parameters,
                                               std::function<void(bool, const std::optional<base::Error>&)> completion);
};
