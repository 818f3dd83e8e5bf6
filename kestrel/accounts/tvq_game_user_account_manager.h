#pragma once
// Who is logged in: the current user, the game accounts bound to the app on this device and
// the user being logged in. The current user and the list are kept in the protected store
// ("com.tvqgame.currentuser", "com.tvqgame.userlist"), so a player stays logged in across
// launches and clearing caches logs nobody out. Used on the main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TVQGameChannelUserProfileChannelUserInfoModel;

class TVQGameUserAccountManager : public std::enable_shared_from_this<TVQGameUserAccountManager> {
 public:
  using User = TVQGameChannelUserProfileChannelUserInfoModel;
  using UserPtr = std::shared_ptr<User>;

  static constexpr const char* kCurrentUserKey = "com.tvqgame.currentuser";
  static constexpr const char* kUserListKey = "com.tvqgame.userlist";
  static constexpr const char* kTokenExpiredMessage = "您的帐号已过期，请重新登录";

  static std::shared_ptr<TVQGameUserAccountManager> sharedUserAccountManager();
  // An empty loginingUser; the stored current user, if any, becomes current.
  TVQGameUserAccountManager();

  bool isLogin() const;
  UserPtr currentUser() const;
  // Replaces the current user in memory; isLogin follows whether one is set. Another account
  // (or nobody) made current is told to every screen (AccountChange): a login by any road, a
  // switch and a logout all end in the same reads.
  void setCurrentUser(UserPtr user);

  // The bound accounts in display order (read from the store on first access).
  std::vector<UserPtr> usersArray();
  // Created empty with the manager; the log-in pages set its account.
  UserPtr loginingUser() const;

  // Appends a logged-in user unless an equal one is listed; makes it current when nobody
  // is logged in.
  void addUsetItem(const UserPtr& user);
  // Replaces the current account's entry with a fresh model of it and makes it current.
  void updateCurrentUser(const UserPtr& user);
  // A profile reply to a request made for `account`: its nickname, gender, birthday and
  // avatars go into a fresh model of the current user, which updateCurrentUser stores, only
  // while that account is still current. After a switch or a logout the reply is late and
  // changes nothing: the result is false, and no account is touched.
  bool applyProfileOfAccount(const std::string& account, const User& profile);
  // Whether `account` names the current user.
  bool isCurrentAccount(const std::string& account) const;
  // Makes another listed account current, in memory only (the store keeps the account
  // current before the switch until updateCurrentUser); the block gets whether the account
  // is listed.
  void switchCurrentUser(const UserPtr& user, const std::function<void(bool)>& block);
  // Unbinds the account at the account server and, on its answer, drops it from the list.
  // The stored current user goes only when it is that account.
  void deleteUser(const UserPtr& user);
  // Logs the current account out.
  void logoutCurrentUser();
  // Logs every account out: the list and the store are emptied.
  void logout();
  // Tells the player the login expired (an alert), then logout. Only while logged in.
  void tokenFailed();

 private:
  void loadUsersIfNeeded();
  void saveUsers();
  void saveCurrentUser(const UserPtr& user);
  void removeStoredCurrentUser();
  std::optional<std::string> storedCurrentAccount() const;

  mutable std::recursive_mutex mutex_;
  UserPtr currentUser_;
  bool isLogin_ = false;
  std::optional<std::vector<UserPtr>> usersArray_;
  UserPtr loginingUser_;
};
