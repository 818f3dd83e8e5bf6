/*
 * Holds the current user behind one mutex. isLogin_ is only written in setCurrentUser and is
 * derived there, so it is true exactly when currentUser_ is non-null.
 */
#include "kestrel/shell/accounts/tvq_game_user_account_manager.h"

#include "kestrel/core/models/community_models.h"
#include "platform/base/process_state.h"

std::shared_ptr<TVQGameUserAccountManager> TVQGameUserAccountManager::sharedUserAccountManager() {
  static base::SingletonSlot<TVQGameUserAccountManager> slot;
  return slot.get();
}

bool TVQGameUserAccountManager::isLogin() const {
  std::lock_guard lock(mutex_);
  return isLogin_;
}

std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> TVQGameUserAccountManager::currentUser() const {
  std::lock_guard lock(mutex_);
  return currentUser_;
}

void TVQGameUserAccountManager::setCurrentUser(std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user) {
  std::lock_guard lock(mutex_);
  if (user != currentUser_) currentUser_ = std::move(user);
  // Recomputed even when the same user is set again. Setting nullptr therefore logs out, and
  // isLogin never disagrees with currentUser_.
  isLogin_ = currentUser_ != nullptr;
}
