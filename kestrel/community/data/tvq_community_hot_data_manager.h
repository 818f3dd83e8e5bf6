#pragma once
// The community's hot users (the first-run preference sheet lists them) and the one follow
// request that sends the sheet's choice. Completions run once, on the main queue.
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"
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
  // Posts "hot_group_list", signed, without a token. A good reply gives "data"."list" (the group
  // dictionaries, "user_group_id" and "user_group_name"); any other reply gives neither a list nor
  // an error; a transport failure the error.
  using GroupListCompletion =
      std::function<void(const std::optional<nlohmann::json>& list, const std::optional<base::Error>& error)>;
  static void requestGroupListCompletion(GroupListCompletion completion);
};
