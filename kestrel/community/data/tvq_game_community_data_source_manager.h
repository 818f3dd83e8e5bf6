#pragma once
// The data manager of the community home, channel feeds and posts, and of the small account
// calls several screens share. Class methods only; each completion runs once, on the main
// queue. (The user-info calls so far.)
#include <optional>
#include <string>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"

inline constexpr const char* kTVQTokenFailedNotification = "com.tvqgame.tokenFaild";

class TVQGameCommunityDataSourceManager {
 public:
  // Posts "user_info" with the login token stored for `account` as "_token", signed. The
  // caller reads the user under "data" of the raw reply. With `clearAccounted`, a reply
  // saying the login expired (-90001) unbinds the current account and, while somebody is
  // logged in, renews the device uuid and logs every account out; then
  // "com.tvqgame.tokenFaild" is posted.
  static void requestUserInfoWithAccount(const std::string& account,
                                         TVQGameResponseHandleManager::Completion requestCompletion,
                                         bool clearAccounted);
  // The same for the current user's account, with clearing.
  static void requestUserInfoRequestCompletion(TVQGameResponseHandleManager::Completion requestCompletion);
  // Posts "update_user_info" with the given values only ("uname", "sex", "birth", "avatar_url",
  // "background_url") and the account's token, signed. On success, before the completion, the
  // current user takes the given nickname, gender and birthday and the reply's avatars, and is
  // saved.
  static void modifyUserInfoWithAccountName(const std::string& account, const std::optional<std::string>& nickName,
                                            const std::optional<long long>& gender,
                                            const std::optional<std::string>& birth,
                                            const std::optional<std::string>& portraitPath,
                                            const std::optional<std::string>& backgroundImagePath,
                                            TVQGameResponseHandleManager::Completion requestCompletion);
};
