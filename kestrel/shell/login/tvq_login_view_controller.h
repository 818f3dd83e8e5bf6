#pragma once
// The login screen's interface, which the login gate and the account pages present: a modal
// page where a player logs in with an account name and password, or adds one more account.
// Its handler gets YES after a finished login (the account then belongs to the bound
// accounts of TVQGameUserAccountManager) and NO when the player closes the screen.
//
// Presenting, closing and reporting are here; the form itself (account and password fields
// and the account-server call) is added with the app shell's screens.
#include <functional>
#include <memory>

#include "kestrel/uikit/controllers/tvq_base_view_controller.h"

class TVQGameChannelUserProfileChannelUserInfoModel;

class TVQLoginViewController : public TVQBaseViewController {
 public:
  using Handler = std::function<void(bool logined)>;

  // Each presents a new login screen modally from the container and returns it; nothing
  // (and nothing shown) without a container.
  static std::shared_ptr<TVQLoginViewController> showLogin(const std::shared_ptr<ui::ViewController>& container,
                                                           Handler block);
  static std::shared_ptr<TVQLoginViewController> showLogin(const std::shared_ptr<ui::ViewController>& container,
                                                           Handler block, bool shouldAddUser);
  static std::shared_ptr<TVQLoginViewController> showLogin(
      const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
      const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block);
  static std::shared_ptr<TVQLoginViewController> showLogin(
      const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
      const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block, bool shouldAddUser);

  // The screen repeats a login whose token failed (no duplicate-account check).
  bool tokenFailed() const { return tokenFailed_; }
  void setTokenFailed(bool tokenFailed) { tokenFailed_ = tokenFailed; }
  // A user whose account pre-fills the account field.
  const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user() const { return user_; }
  void setUser(std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user) { user_ = std::move(user); }
  const Handler& handler() const { return handler_; }
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // The screen adds an account (its button reads "添加帐号").
  bool shouldAddUser() const { return shouldAddUser_; }
  void setShouldAddUser(bool shouldAddUser) { shouldAddUser_ = shouldAddUser; }

  // Closes the screen and tells the handler, once, whether the login finished.
  void finish(bool logined);

 private:
  bool tokenFailed_ = false;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user_;
  Handler handler_;
  bool shouldAddUser_ = false;
};
