#pragma once
// The community requests of profiles and follows: a user's profile, follow and unfollow, a
// user's followings or fans, photo works, following several users at once, and a user's posts.
// Class methods only, no state; each completion runs once, on the main queue.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"

// A follow reply's code for a user followed already: the caller shows the followed state.
inline constexpr int kTVQAlreadyFollowedCode = -30;

class TVQGameChannelUserProfileViewDataSource {
 public:
  using ListCompletion = TVQGameResponseHandleManager::ListCompletion;
  using Completion = TVQGameResponseHandleManager::Completion;

  // "user_info" ("uid" of the profile): the list result of the reply, read by the caller from
  // `originResponseObject`; a transport failure gives the no-network pair.
  static void requestUserInfoWithParameters(const nlohmann::json& parameters, ListCompletion completion);
  // "follow_user" or "un_follow_user" ("follow_uid"): the normal result of the reply ("data"."is_follow");
  // a transport failure gives no result and the error.
  static void followOrUnfollowUserWithWithParameters(const nlohmann::json& parameters, bool follow,
                                                     Completion completion);
  // "collections_feed_list" ("uid", "page", "count"), without "_token": "data"."list" as posts
  // (TVQImageCollectionCellModel) whenever "data" is an object; total "data"."total".
  static void collectionsListWithParameters(const nlohmann::json& parameters, ListCompletion completion);
  // "user_follow_list" (contentToShow non-zero) or "user_fans_list" ("page", "count", "uid"): on
  // success "data"."list" as TVQFansModel and total "data"."total".
  static void fansOrFollowedUsersListWithParameters(const nlohmann::json& parameters, unsigned contentToShow,
                                                    ListCompletion completion);
  // "follow_users" ("follow_uids"), URL-encoded signature. True only for a reply whose "code" is
  // 1; a transport failure gives false and the error.
  static void postPreferenceDataWithParameters(const nlohmann::json& parameters,
                                               std::function<void(bool, const std::optional<base::Error>&)> completion);
};

class TVQGameChannelMyDiscussionControllerDataSourceManager {
 public:
  // "user_feed_list" ("page", "count" "10", "uid" for another user): the list result of the
  // reply, read by the caller; a transport failure gives the no-network pair.
  static void requestMyDiscussionsWithParameters(const nlohmann::json& parameters,
                                                 TVQGameResponseHandleManager::ListCompletion completion);
};
