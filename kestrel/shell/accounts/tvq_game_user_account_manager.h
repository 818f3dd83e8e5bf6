#pragma once
// Who is logged in: the current user.
#include <memory>
#include <mutex>

class TVQGameChannelUserProfileChannelUserInfoModel;

class TVQGameUserAccountManager {
 public:
  static std::shared_ptr<TVQGameUserAccountManager> sharedUserAccountManager();

  bool isLogin() const;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> currentUser() const;
  // Replaces the current user in memory; isLogin follows whether one is set.
  void setCurrentUser(std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> currentUser_;
  bool isLogin_ = false;
};
