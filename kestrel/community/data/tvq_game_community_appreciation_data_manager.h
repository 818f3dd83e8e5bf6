#pragma once
// Like notices ("send_digg_list": likes the user gave; "receive_digg_list": likes the user's
// posts and comments got) and the report request ("create_report"). Class methods only; each
// completion runs once, on the main queue.
#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"

class TVQGameCommunityAppreciationDataManager {
 public:
  // The caller's "page" and "count"; dataType non-zero asks for likes given, zero for likes
  // received. On success `totalCount` is "data"."total" and `parseResponseObject` the notices
  // (TVQGameCommunityAppreciationCellModel); a transport failure gives the no-network pair.
  static void requestAppreciationsListWithParas(const nlohmann::json& paras, unsigned long dataType,
                                                TVQGameResponseHandleManager::ListCompletion completion);
};

class TVQGameChannelSendComplaintManager {
 public:
  // "create_report" with "content", "type" and "object_id", no "_token", "_sign" over them
  // URL-encoded. A reply gives the list result (the raw reply in `originResponseObject`) and no
  // error; a transport failure no result and the error.
  static void requestSendComplaintWithParameters(const nlohmann::json& parameters,
                                                 TVQGameResponseHandleManager::ListCompletion completion);
};
