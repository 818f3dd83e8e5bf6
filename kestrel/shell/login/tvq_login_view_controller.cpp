/*
 * Runs the password login screen and its flow. showLogin wraps a new controller in a navigation
 * controller and presents it on the container. viewDidLoad builds the fields and buttons, whose
 * callbacks reach the controller through weak pointers. login holds the login button, checks the
 * input and calls bind. Depending on the status and record, the flow goes to getBindInfo, finishes
 * at once when the record carries a token, or lets handleAccountInfo choose the phone binding
 * page, the SMS check page or the reviewer path. Each finishing path passes its pass to
 * TVQLoginRoad::finishLogin, and each failure releases the pass itself. finish(false) closes the
 * screen without a login.
 */
#include "kestrel/shell/login/tvq_login_view_controller.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/uikit/controls/control_request.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/tvq_data.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/shell/login/login_road.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "kestrel/shell/preference/tvq_user_preference_controller.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "kestrel/uikit/web/activity_web_view_controller.h"
#include "platform/base/config.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/gestures/recognizers.h"

namespace {

// Gives both fields the same font, colour and clear button.
std::shared_ptr<ui::TextField> makeField(const ui::Rect& frame, const std::string& placeholder) {
  auto field = ui::TextField::make(frame);
  field->setPlaceholder(placeholder);
  field->setFont(ui::Font::system(15));
  field->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  return field;
}

}  // namespace

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, Handler block) {
  // Every overload funnels into the five-argument form, which defaults to no token failure, no
  // user and shouldAddUser false.
  return showLogin(container, false, nullptr, std::move(block), false);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, Handler block, bool shouldAddUser) {
  return showLogin(container, false, nullptr, std::move(block), shouldAddUser);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
    const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block) {
  return showLogin(container, tokenFailed, user, std::move(block), false);
}

std::shared_ptr<TVQLoginViewController> TVQLoginViewController::showLogin(
    const std::shared_ptr<ui::ViewController>& container, bool tokenFailed,
    const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& user, Handler block, bool shouldAddUser) {
  // A null container creates nothing and returns nullptr.
  if (!container) return nullptr;
  auto login = std::make_shared<TVQLoginViewController>();
  // These are set before presentation because viewDidLoad reads shouldAddUser_ for the button
  // title and user_ to prefill the account field.
  login->setTokenFailed(tokenFailed);
  login->setUser(user);
  login->setHandler(std::move(block));
  login->setShouldAddUser(shouldAddUser);
  auto navigation = std::make_shared<TVQBaseNavigationController>(login);
  navigation->setStatusBarStyle(ui::StatusBarStyle::Default);
  // If the presentation is refused, the caller gets nullptr and the new controller is dropped.
  if (!container->presentViewController(navigation, true)) return nullptr;
  return login;
}

void TVQLoginViewController::finish(bool logined) {
  // The handler is moved out and cleared first, so a second finish during the dismissal calls
  // nothing.
  auto handler = std::move(handler_);
  handler_ = nullptr;
  std::shared_ptr<ui::ViewController> modal = navigationController();
  // Without a navigation controller, the controller dismisses itself.
  if (!modal) modal = std::static_pointer_cast<ui::ViewController>(shared_from_this());
  auto done = [handler, logined]() {
    if (handler) handler(logined);
  };
  if (modal->presentingViewController()) {
    modal->dismissViewController(true, done);
  } else {
    done();
  }
}

void TVQLoginViewController::viewDidLoad() {
  TVQBaseViewController::viewDidLoad();
  setTitle("登录");
  auto root = view();
  root->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  const double width = root->bounds().width();
  // Every callback below captures `weak`, so the subviews never keep the controller alive.
  auto self = std::static_pointer_cast<TVQLoginViewController>(shared_from_this());
  std::weak_ptr<TVQLoginViewController> weak = self;

  closeButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(10, 28, 60, 30));
  closeButton_->setTitle("关闭", ui::ControlState::Normal);
  closeButton_->setTitleColor(UIColorTVQUtilities::colorFromHexRGB("555555"), ui::ControlState::Normal);
  closeButton_->titleLabel()->setFont(ui::Font::system(15));
  closeButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->finish(false);
  }, ui::ControlEvent::TouchUpInside);
  root->addSubview(closeButton_);

  auto heading = ui::Label::make(ui::Rect(0, 70, width, 30));
  heading->setText("登录玄石通行证");
  heading->setFont(ui::Font::boldSystem(20));
  heading->setTextAlignment(ui::TextAlignment::Center);
  heading->setTextColor(UIColorTVQUtilities::colorFromHexRGB("1b1b1b"));
  root->addSubview(heading);

  loginBackView_ = std::make_shared<ui::View>(ui::Rect(20, 130, width - 40, 100));
  loginBackView_->setBackgroundColor(ui::Color::white());
  loginBackView_->layer()->setCornerRadius(5);
  loginBackView_->setClipsToBounds(true);
  root->addSubview(loginBackView_);
  // The fields are inset 12 points inside a back view that is width - 40 wide. For width 375, the
  // back view is 335 wide and each field is 311 wide.
  userNameTf_ = makeField(ui::Rect(12, 0, width - 64, 50), "请输入帐号");
  passwordTf_ = makeField(ui::Rect(12, 50, width - 64, 50), "请输入密码");
  passwordTf_->setSecureTextEntry(true);
  userNameTf_->setReturnKeyType(ui::ReturnKeyType::Next);
  passwordTf_->setReturnKeyType(ui::ReturnKeyType::Go);
  // The 1-point line at y 49.5 straddles the boundary between the two 50-point rows.
  auto line = std::make_shared<ui::View>(ui::Rect(0, 49.5, width - 40, 1));
  line->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB("eeeeee"));
  loginBackView_->addSubview(userNameTf_);
  loginBackView_->addSubview(line);
  loginBackView_->addSubview(passwordTf_);
  // Both fields report Return to shouldReturn and recheck the login button on every edit.
  for (auto& field : {userNameTf_, passwordTf_}) {
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    field->addTarget([weak](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->textFieldChanged();
    }, ui::ControlEvent::EditingChanged);
  }

  loginButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(20, 250, width - 40, 44));
  // The title is fixed when the view loads, so shouldAddUser_ must be set before then.
  loginButton_->setTitle(shouldAddUser_ ? "添加帐号" : "登录", ui::ControlState::Normal);
  loginButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  loginButton_->titleLabel()->setFont(ui::Font::system(17));
  loginButton_->layer()->setCornerRadius(5);
  loginButton_->setClipsToBounds(true);
  UIButtonTVQUtilities::setButtonBackgroundImage(*loginButton_);
  // The button stays disabled until textFieldChanged, called at the end of this method, sees both
  // fields filled.
  loginButton_->setEnabled(false);
  loginButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->login();
  }, ui::ControlEvent::TouchUpInside);
  root->addSubview(loginButton_);

  registerButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 100, 306, 80, 24));
  registerButton_->setTitle("注册帐号", ui::ControlState::Normal);
  auto linkColour = Configuration::mainTintColor();
  registerButton_->setTitleColor(linkColour, ui::ControlState::Normal);
  registerButton_->titleLabel()->setFont(ui::Font::system(14));
  auto underline = std::make_shared<ui::View>(ui::Rect(0, 23, 80, 1));
  underline->setBackgroundColor(linkColour);
  registerButton_->addSubview(underline);
  registerButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->registerAccount();
  }, ui::ControlEvent::TouchUpInside);
  root->addSubview(registerButton_);

  auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->tapClick();
  });
  // Taps still reach the controls underneath; the recognizer only dismisses the keyboard.
  tap->setCancelsTouchesInView(false);
  root->addGestureRecognizer(tap);

  // A given user, such as one whose token failed, has the account field filled in for them.
  if (user_ && !user_->account.isNil()) userNameTf_->setText(user_->account.description());
  textFieldChanged();
}

void TVQLoginViewController::viewWillAppear(bool animated) {
  TVQBaseViewController::viewWillAppear(animated);
  // The reviewer accounts' road reads the store-review flag: a launch that could not ask it asks
  // again now.
  TVQGameAppreviewManager::sharedAppreviewManager()->needAgain();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void TVQLoginViewController::viewDidAppear(bool animated) {
  TVQBaseViewController::viewDidAppear(animated);
  // The flag is consumed by the first call that finds the field in a window. If the field is not
  // in one yet, the next layout pass tries again.
  wantsFocus_ = true;
  focusAccountFieldIfWanted();
}

void TVQLoginViewController::viewDidLayoutSubviews() {
  TVQBaseViewController::viewDidLayoutSubviews();
  focusAccountFieldIfWanted();
}

// The account field takes the keyboard once the page is in its window.
void TVQLoginViewController::focusAccountFieldIfWanted() {
  if (!wantsFocus_ || !userNameTf_->window()) return;
  wantsFocus_ = false;
  // If either field is already editing, its keyboard is left where it is.
  if (!userNameTf_->isFirstResponder() && !passwordTf_->isFirstResponder()) userNameTf_->becomeFirstResponder();
}

void TVQLoginViewController::viewWillDisappear(bool animated) {
  TVQBaseViewController::viewWillDisappear(animated);
  // Dismisses the keyboard as the page leaves.
  tapClick();
}

std::string TVQLoginViewController::accountString() const {
  // Every check and request uses this cleaned form of the account, never the raw field text.
  return TVQLoginRoad::typedAccount(userNameTf_ ? userNameTf_->text() : std::string());
}

void TVQLoginViewController::tapClick() {
  if (userNameTf_ && userNameTf_->isFirstResponder()) userNameTf_->resignFirstResponder();
  if (passwordTf_ && passwordTf_->isFirstResponder()) passwordTf_->resignFirstResponder();
}

void TVQLoginViewController::textFieldChanged() {
  // An account field holding only spaces, CRs or LFs counts as empty here. The password is taken
  // exactly as typed.
  loginButton_->setEnabled(!accountString().empty() && !passwordTf_->text().empty());
}

bool TVQLoginViewController::shouldReturn(ui::TextField& field) {
  // Return on the account field moves to the password field. Return on any other field starts a
  // login.
  if (&field == userNameTf_.get()) {
    passwordTf_->becomeFirstResponder();
  } else {
    login();
  }
  return true;
}

bool TVQLoginViewController::checkData() {
  std::string account = accountString();
  if (account.empty() || passwordTf_->text().empty()) {
    TVQLoginRoad::showRaised(*this, std::string("用户名或密码为空"));
    return false;
  }
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  // The duplicate check only runs when someone is logged in and this is not a re-login after a
  // failed token, so re-entering an expired account is allowed.
  if (accounts->isLogin() && !tokenFailed_) {
    for (const auto& bound : accounts->usersArray()) {
      if (bound && bound->account.description() == account) {
        TVQLoginRoad::showRaised(*this, std::string("该帐号已存在，请输入其他帐号"));
        return false;
      }
    }
  }
  return true;
}

void TVQLoginViewController::login() {
  // While a login runs (to its very end), neither the button nor Return starts another.
  auto pass = ControlRequest::hold(*loginButton_);
  // Without a pass, another login is still running. A failed check shows its notice and requests
  // nothing.
  if (!pass || !checkData()) return;
  tapClick();
  TVQLoginRoad::startWaiting(*this);
  bind(pass);
}

void TVQLoginViewController::bind(RequestGate::Pass pass) {
  std::string account = accountString();
  std::weak_ptr<TVQLoginViewController> weak = std::static_pointer_cast<TVQLoginViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->bindAccount(
      account, passwordTf_->text(), 1,
      [weak, account, pass](const std::shared_ptr<TVQAccountInfoData>& record, int status,
                            const std::optional<std::string>& message) {
        auto self = weak.lock();
        if (!self) return;
        // The status asking for account info goes on to getBindInfo with the same pass, and the
        // waiting indicator stays up.
        if (status == kAccountStatusNeedsAccountInfo) return self->getBindInfo(pass);
        if (status == kAccountStatusSuccess) {
          // loginingUser's account is set before finishing, because finishLogin requests the user
          // info of exactly that account.
          TVQGameUserAccountManager::sharedUserAccountManager()->loginingUser()->account = account;
          TVQPushManager::setupAlias();
          // A record carrying a token finishes at once. Otherwise handleAccountInfo decides the
          // next page.
          if (record && record->token.isText() && !record->token.string().empty()) {
            self->loginButton_->setEnabled(false);  // the page is going: no second login
            self->dismissSelf(pass);
          } else {
            self->handleAccountInfo(record, pass);
          }
        } else {
          // Releasing the pass lets the button and the Return key start a new login.
          pass.release();
          TVQLoginRoad::stopWaiting(*self);
          TVQLoginRoad::showCentred(*self, message);
        }
      });
}

void TVQLoginViewController::getBindInfo(RequestGate::Pass pass) {
  std::string account = accountString();
  std::weak_ptr<TVQLoginViewController> weak = std::static_pointer_cast<TVQLoginViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->requestBindInfo(
      account, passwordTf_->text(),
      [weak, account, pass](const std::shared_ptr<TVQAccountInfoData>& record, int status,
                            const std::optional<std::string>& message) {
        auto self = weak.lock();
        if (!self) return;
        if (status != kAccountStatusSuccess) {
          pass.release();
          TVQLoginRoad::stopWaiting(*self);
          TVQLoginRoad::showCentred(*self, message);
          return;
        }
        TVQGameUserAccountManager::sharedUserAccountManager()->loginingUser()->account = account;
        if (record && record->token.isText() && !record->token.string().empty()) {
          // The account is bound to this device already: its record's token logs it in.
          TVQGameUserManager::shareUserManager()->setupToken(record->token.string(), account);
          self->loginButton_->setEnabled(false);  // the page is going: no second login
          self->dismissSelf(pass);
        } else {
          self->handleAccountInfo(record, pass);
        }
      });
}

void TVQLoginViewController::handleAccountInfo(const std::shared_ptr<TVQAccountInfoData>& record, RequestGate::Pass pass) {
  TVQLoginRoad::stopWaiting(*this);
  // With no record, or phone_status 0, the phone must be bound. Otherwise the SMS check is used,
  // except for a reviewer account while the app is under store review.
  if (!record || record->phone_status.longLongValue() == 0) {
    pass.release();  // the phone binding page takes the road on
    showBindViewController();
  } else if (!TVQGameAppreviewManager::sharedAppreviewManager()->appReviewing() ||
             !TVQLoginRoad::isReviewerAccount(accountString(), passwordTf_->text())) {
    pass.release();  // the SMS check page takes the road on
    showAuthViewController();
  } else {
    // The reviewer path keeps the pass through one more bind-info request.
    handleAppreviewingLogin(pass);
  }
}

void TVQLoginViewController::handleAppreviewingLogin(RequestGate::Pass pass) {
  // The reviewer's token is the one the account record names for this device.
  std::string account = accountString();
  std::weak_ptr<TVQLoginViewController> weak = std::static_pointer_cast<TVQLoginViewController>(shared_from_this());
  TVQGameUserManager::shareUserManager()->requestBindInfo(
      account, passwordTf_->text(),
      [weak, account, pass](const std::shared_ptr<TVQAccountInfoData>& record, int status,
                            const std::optional<std::string>& message) {
        auto self = weak.lock();
        if (!self) return;
        // A failed status shows the server's message. A success without a usable token shows the
        // data-error notice instead.
        if (status != kAccountStatusSuccess || !record || !record->token.isText() || record->token.string().empty()) {
          pass.release();
          TVQLoginRoad::showCentred(*self, status != kAccountStatusSuccess ? message : std::string("数据出错"));
          return;
        }
        TVQGameUserManager::shareUserManager()->setupToken(record->token.string(), account);
        self->loginButton_->setEnabled(false);  // the page is going: no second login
        // false: the reviewer path skips the preference handling after joining.
        self->finishWithUserInfo(false, pass);
      });
}

// The normal path also runs TVQUserPreferenceController::handlePreferencedata once the user has
// joined.
void TVQLoginViewController::dismissSelf(RequestGate::Pass pass) { finishWithUserInfo(true, std::move(pass)); }

void TVQLoginViewController::finishWithUserInfo(bool handlePreference, RequestGate::Pass pass) {
  auto self = std::static_pointer_cast<ui::ViewController>(shared_from_this());
  // handler_ is copied rather than moved. The wrapper clears it on the page, if the page still
  // exists, before calling it, so a later finish cannot call it a second time.
  auto handler = handler_;
  TVQLoginRoad::finishLogin(
      self, std::move(pass),
      [weak = std::weak_ptr<TVQLoginViewController>(std::static_pointer_cast<TVQLoginViewController>(self)),
       handler](bool logined) {
        if (auto s = weak.lock()) s->handler_ = nullptr;
        if (handler) handler(logined);
      },
      handlePreference ? std::function<void()>(&TVQUserPreferenceController::handlePreferencedata) : nullptr);
}

void TVQLoginViewController::showBindViewController() {
  auto page = std::make_shared<TVQBindViewController>();
  // The pushed page gets the same shouldAddUser_ and handler, so it finishes the flow for the same
  // caller. Without a navigation controller, nothing is pushed.
  page->setShouldAddUser(shouldAddUser_);
  page->setHandler(handler_);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TVQLoginViewController::showAuthViewController() {
  auto page = std::make_shared<TVQAuthViewController>();
  page->setShouldAddUser(shouldAddUser_);
  page->setHandler(handler_);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TVQLoginViewController::registerAccount() {
  // The address is registrationSite() with "/register/index/" appended.
  auto page = std::make_shared<ActivityWebViewController>(registrationSite() + "/register/index/");
  auto navigation = ui::NavigationController::make(page);
  // Only a weak reference is kept, so dismissRegisterController does nothing once the page has
  // gone.
  registerController_ = navigation;
  presentViewController(navigation, true);
  // The page sets its own bar items as its view loads; these replace them a moment later.
  std::weak_ptr<TVQLoginViewController> weak = sharedAs<TVQLoginViewController>();
  std::weak_ptr<ActivityWebViewController> weakPage = page;
  base::RunLoop::main().after(0.1, [weak, weakPage] {
    auto self = weak.lock();
    auto shown = weakPage.lock();
    // If either the login screen or the web page has closed within the delay, no items are set.
    if (!self || !shown) return;
    auto done = ui::BarButtonItem::withTitle("完成", ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
      if (auto login = weak.lock()) login->dismissRegisterController();
    });
    auto filler = ui::BarButtonItem::withTitle(std::string(123, ' '), ui::BarButtonItemStyle::Plain, nullptr);
    shown->navigationItem()->setLeftBarButtonItems({done, filler});
  });
}

void TVQLoginViewController::dismissRegisterController() {
  // Dismisses only a registration screen that is still presented.
  if (auto open = registerController_.lock(); open && open->presentingViewController()) open->dismissViewController(true);
}

std::string TVQLoginViewController::registrationSite() {
  // A non-empty "account.site" setting wins over the service address.
  if (auto configured = base::Config::get("account.site"); configured && !configured->empty()) return *configured;
  std::string pages = base::Config::serviceAddress("pages");
  while (!pages.empty() && pages.back() == '/') pages.pop_back();
  return pages;
}
