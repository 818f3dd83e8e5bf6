#pragma once
// The login screen's interface, which the login gate and the account pages present: a modal
// page where a player logs in with an account name and password, or adds one more account.
// Its handler gets YES after a finished login (the account then belongs to the bound
// accounts of TVQGameUserAccountManager) and NO when the player closes the screen.
//
// The road: the account is bound to the app through the account API; its answer finishes the
// login at once, or sends the player to the phone binding page (TVQBindViewController) or to
// the SMS check (TVQAuthViewController). An answer "already bound" (-9) is settled with the
// account record: its token finishes the login like any other. Reviewer accounts (a setting)
// skip the SMS check only while the store-review flag is set by a real reply.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/text_field.h"

class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQAccountInfoData;

namespace ui {
class Button;
class View;
}  // namespace ui

class TVQLoginViewController : public TVQBaseViewController, public ui::TextFieldDelegate {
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

  // Closes the screen and tells the handler, once it has gone, whether the login finished.
  void finish(bool logined);
  void callBackHanlderWithLogined(bool logined) { finish(logined); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void viewWillDisappear(bool animated) override;

  // The typed account: no spaces or line breaks, lower case.
  std::string accountString() const;
  // The login button and the password's Return both come here: one login road at a time.
  void login();
  bool checkData();
  // The login button's hold goes down the whole road: until the login fails, hands over to the
  // phone binding or SMS check page, or has finished (the screen closing).
  void bind(RequestGate::Pass pass);
  void getBindInfo(RequestGate::Pass pass);
  void handleAccountInfo(const std::shared_ptr<TVQAccountInfoData>& record, RequestGate::Pass pass);
  void handleAppreviewingLogin(RequestGate::Pass pass);
  void showBindViewController();
  void showAuthViewController();
  void dismissSelf(RequestGate::Pass pass);
  // Opens the registration page of the account site in a modal page; its "完成" closes it.
  void registerAccount();
  void dismissRegisterController();
  // The account site: the setting "account.site", else the publisher's web pages service.
  static std::string registrationSite();
  void tapClick();
  void textFieldChanged();

  const std::shared_ptr<ui::TextField>& userNameTf() const { return userNameTf_; }
  const std::shared_ptr<ui::TextField>& passwordTf() const { return passwordTf_; }
  const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Button>& registerButton() const { return registerButton_; }

  bool shouldReturn(ui::TextField& field) override;

 private:
  // The last step: user info, bound accounts, closing; the stored follow choice is sent after
  // every login but the reviewer's.
  void finishWithUserInfo(bool handlePreference, RequestGate::Pass pass);
  void focusAccountFieldIfWanted();
  bool wantsFocus_ = false;
  std::shared_ptr<ui::View> loginBackView_;
  std::shared_ptr<ui::TextField> userNameTf_;
  std::shared_ptr<ui::TextField> passwordTf_;
  std::shared_ptr<ui::Button> loginButton_;
  std::shared_ptr<ui::Button> closeButton_;
  std::shared_ptr<ui::Button> registerButton_;
  std::weak_ptr<ui::ViewController> registerController_;

  bool tokenFailed_ = false;
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> user_;
  Handler handler_;
  bool shouldAddUser_ = false;
};
