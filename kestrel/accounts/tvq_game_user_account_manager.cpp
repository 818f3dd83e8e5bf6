/*
 * Keeps the logged-in user and the list of bound accounts in memory behind a recursive mutex, and
 * mirrors both into the protected store under two keys. The list is read lazily on first use and
 * rewritten whole after each change. setCurrentUser is where the in-memory current user changes
 * and where a change of account is announced to the reply scope and to AccountChange. Removing an
 * account goes through the user manager's unbind, whose answer later drops the list entry; the
 * logouts clear memory and the stored current user at once, without waiting for that answer.
 */
#include "kestrel/accounts/tvq_game_user_account_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/helpers/account_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/statistics/tvq_share_manager.h"
#include "kestrel/core/views/block_alerts.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"

namespace {

// Callers treat a null result as an unreadable archive and skip it.
std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> userFromArchive(const nlohmann::json& archive) {
  return JSONModel::unarchiveAs<TVQGameChannelUserProfileChannelUserInfoModel>(archive);
}

std::optional<nlohmann::json> loadJSON(const char* key) { return TVQKeychain::load(key); }

}  // namespace

std::shared_ptr<TVQGameUserAccountManager> TVQGameUserAccountManager::sharedUserAccountManager() {
  static base::SingletonSlot<TVQGameUserAccountManager> slot;
  return slot.get();
}

TVQGameUserAccountManager::TVQGameUserAccountManager() {
  registerCoreModels();
  loginingUser_ = std::make_shared<User>();
  // The user stored by the last run is where the app starts from, not a change of account.
  if (auto archive = loadJSON(kCurrentUserKey)) {
    currentUser_ = userFromArchive(*archive);
    isLogin_ = currentUser_ != nullptr;
  }
}

bool TVQGameUserAccountManager::isLogin() const {
  std::lock_guard lock(mutex_);
  return isLogin_;
}

TVQGameUserAccountManager::UserPtr TVQGameUserAccountManager::currentUser() const {
  std::lock_guard lock(mutex_);
  return currentUser_;
}

void TVQGameUserAccountManager::setCurrentUser(UserPtr user) {
  std::lock_guard lock(mutex_);
  // Accounts are compared by their text, and a user without an account counts the same as no user.
  auto accountOf = [](const UserPtr& of) -> std::optional<std::string> {
    if (!of || of->account.isNil()) return std::nullopt;
    return of->account.description();
  };
  const auto account = accountOf(user);
  // Example: replacing current A with a fresh model of A (as updateCurrentUser does) gives the
  // same account text, so nothing is announced.
  const bool switched = account != accountOf(currentUser_);
  if (user != currentUser_) currentUser_ = std::move(user);
  // Follows the pointer, not the account, so a user with a nil account still counts as logged in.
  isLogin_ = currentUser_ != nullptr;
  if (!switched) return;
  // Made current inside a reply (a login answered): what the reply goes on to do and send is the
  // new account's.
  base::ReplyScope::accountMadeCurrent(account);
  // Every screen that shows an account's state reads it again, whichever road changed it.
  AccountChange::post();
}

TVQGameUserAccountManager::UserPtr TVQGameUserAccountManager::loginingUser() const {
  std::lock_guard lock(mutex_);
  return loginingUser_;
}

std::vector<TVQGameUserAccountManager::UserPtr> TVQGameUserAccountManager::usersArray() {
  std::lock_guard lock(mutex_);
  loadUsersIfNeeded();
  return *usersArray_;
}

// The optional is filled before reading, so a missing or non-array archive leaves an empty list
// that is not read again. Callers hold mutex_.
void TVQGameUserAccountManager::loadUsersIfNeeded() {
  if (usersArray_) return;
  usersArray_.emplace();
  auto archive = loadJSON(kUserListKey);
  if (!archive || !archive->is_array()) return;
  for (const auto& entry : *archive) {
    if (auto user = userFromArchive(entry)) usersArray_->push_back(std::move(user));
  }
}

// Assumes the list was loaded; every caller runs loadUsersIfNeeded first.
void TVQGameUserAccountManager::saveUsers() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& user : *usersArray_) {
    if (user) list.push_back(user->archive());
  }
  TVQKeychain::save(kUserListKey, list);
}

void TVQGameUserAccountManager::saveCurrentUser(const UserPtr& user) {
  if (user) TVQKeychain::save(kCurrentUserKey, user->archive());
}

void TVQGameUserAccountManager::removeStoredCurrentUser() { TVQKeychain::deleteItem(kCurrentUserKey); }

// Reads the store, not memory; after switchCurrentUser the two can name different accounts.
std::optional<std::string> TVQGameUserAccountManager::storedCurrentAccount() const {
  auto archive = loadJSON(kCurrentUserKey);
  auto user = archive ? userFromArchive(*archive) : nullptr;
  if (!user || user->account.isNil()) return std::nullopt;
  return user->account.description();
}

void TVQGameUserAccountManager::addUsetItem(const UserPtr& user) {
  std::lock_guard lock(mutex_);
  if (user) {
    loadUsersIfNeeded();
    // Equality here is isEqual on the whole model, not the account alone.
    bool listed = std::any_of(usersArray_->begin(), usersArray_->end(),
                              [&](const UserPtr& entry) { return entry && entry->isEqual(*user); });
    if (!listed) {
      usersArray_->push_back(user);
      saveUsers();
    }
  }
  // A null user adds nothing to the list and, while logged out, leaves the current user null.
  if (!isLogin_) {
    setCurrentUser(user);
    saveCurrentUser(user);
  }
}

// The new model takes the slot of the current account's entry, whatever account it has. Example:
// list [A, B, C] with B current gives [A, B', C]. With no current user, or one that is not listed,
// it goes to the front.
void TVQGameUserAccountManager::updateCurrentUser(const UserPtr& user) {
  if (!user) return;
  std::lock_guard lock(mutex_);
  loadUsersIfNeeded();
  auto position = usersArray_->begin();
  if (currentUser_) {
    auto match = std::find_if(usersArray_->begin(), usersArray_->end(),
                              [&](const UserPtr& entry) { return entry && entry->account == currentUser_->account; });
    if (match != usersArray_->end()) position = usersArray_->erase(match);
  }
  auto index = position - usersArray_->begin();
  setCurrentUser(user);
  saveCurrentUser(user);
  usersArray_->insert(usersArray_->begin() + index, user);
  saveUsers();
}

bool TVQGameUserAccountManager::isCurrentAccount(const std::string& account) const {
  std::lock_guard lock(mutex_);
  return !account.empty() && currentUser_ && !currentUser_->account.isNil() &&
         currentUser_->account.description() == account;
}

bool TVQGameUserAccountManager::applyProfileOfAccount(const std::string& account, const User& profile) {
  std::lock_guard lock(mutex_);
  if (!isCurrentAccount(account)) return false;
  // A copy, so only the five profile fields change and any reader still holding the old model
  // keeps it unchanged.
  auto fresh = std::make_shared<User>(*currentUser_);
  fresh->uname = profile.uname;
  fresh->sex = profile.sex;
  fresh->birth = profile.birth;
  fresh->avatar = profile.avatar;
  fresh->avatar_middle = profile.avatar_middle;
  // isCurrentAccount and updateCurrentUser lock mutex_ again, which the recursive mutex allows.
  updateCurrentUser(fresh);
  return true;
}

void TVQGameUserAccountManager::switchCurrentUser(const UserPtr& user, const std::function<void(bool)>& block) {
  bool switched = false;
  {
    std::lock_guard lock(mutex_);
    if (user && user == currentUser_) {
      switched = true;
    } else if (user) {
      loadUsersIfNeeded();
      switched = std::any_of(usersArray_->begin(), usersArray_->end(),
                             [&](const UserPtr& entry) { return entry && entry->account == user->account; });
      // In memory only: until updateCurrentUser stores a fresh model of it, the next launch
      // opens with the account stored before the switch.
      if (switched) setCurrentUser(user);
    }
  }
  // Runs outside the lock, so the block may call back into the manager.
  if (block) block(switched);
}

void TVQGameUserAccountManager::deleteUser(const UserPtr& user) {
  if (!user || user->account.isNil()) return;
  ModelValue account = user->account;
  std::weak_ptr<TVQGameUserAccountManager> weak = weak_from_this();
  // The account is captured by value and the manager weakly, so the answer does nothing once the
  // manager is gone. The in-memory current user is not changed here.
  TVQGameUserManager::shareUserManager()->unBindAccount(account.description(), [weak, account](int, const auto&) {
    auto self = weak.lock();
    if (!self) return;
    // Whatever the answer, the account leaves the list.
    std::lock_guard lock(self->mutex_);
    self->loadUsersIfNeeded();
    auto& users = *self->usersArray_;
    auto match = std::find_if(users.begin(), users.end(),
                              [&](const UserPtr& entry) { return entry && entry->account == account; });
    if (match != users.end()) users.erase(match);
    self->saveUsers();
    if (self->storedCurrentAccount() == account.description()) self->removeStoredCurrentUser();
  });
}

void TVQGameUserAccountManager::logoutCurrentUser() {
  // Taken before setCurrentUser(nullptr), so deleteUser still gets the account to unbind. Other
  // listed accounts stay.
  auto current = currentUser();
  TVQAuthTokenManager::sharedManager()->removeSesstionIDWithAccount(TVQAuthTokenManager::sharedManager()->loadAccount());
  deleteUser(current);
  setCurrentUser(nullptr);
  // Logged out now, also for the next launch, whenever the unbind answers.
  removeStoredCurrentUser();
}

void TVQGameUserAccountManager::logout() {
  TVQAuthTokenManager::sharedManager()->removeSesstionIDWithAccount(TVQAuthTokenManager::sharedManager()->loadAccount());
  deleteUser(currentUser());
  {
    std::lock_guard lock(mutex_);
    setCurrentUser(nullptr);
    // The next read reloads from the store, which is emptied just below. When the unbind answers
    // later, its callback reloads that empty list and stores it back.
    usersArray_.reset();
    TVQKeychain::deleteItem(kCurrentUserKey);
    TVQKeychain::deleteItem(kUserListKey);
  }
  TVQShareManager::sharedManager()->unOauthWeibo();
}

void TVQGameUserAccountManager::tokenFailed() {
  // Once logged out, further token failures raise no second alert.
  if (!isLogin()) return;
  UIAlertViewAdditions::showAlertViewWithTitle(std::nullopt, std::string(kTokenExpiredMessage), std::string("确定"), {},
                                               nullptr, nullptr, nullptr, nullptr);
  logout();
}
