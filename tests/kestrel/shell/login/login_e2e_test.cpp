// The log-in road against kestrel-services, driven through the screens: the login gate and its
// block, the SMS check of a phone-checked account (its code read off the phone's banner), a
// first login that binds a phone, an account bound to this device already (code -9), the
// reviewer accounts during store review, and no second login from a key or a button while one
// finishes.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/login/tvq_sms_pages.h"
#include "kestrel/shell/version/tvq_game_appreview_manager.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/notification_banner.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/window/screen.h"
#include "platform/ui/window/application.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/kestrel/shell/login/login_support.h"

namespace {

namespace input = ui::input;

class LoginTest : public test::LoginPagesTest {
 protected:
  // Opens the gate from the root page; the login screen it presents.
  std::shared_ptr<TVQLoginViewController> openGate() {
    TVQGameCommon::checkLoginStatusCompletion([this](bool logined) { gateAnswers.push_back(logined); }, container);
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(container->presentedViewController());
    return navigation ? std::dynamic_pointer_cast<TVQLoginViewController>(navigation->viewControllers().front())
                      : nullptr;
  }
  void submit(const std::shared_ptr<TVQLoginViewController>& login, const std::string& account,
              const std::string& password) {
    type(login->userNameTf(), account);
    type(login->passwordTf(), password);
    ASSERT_TRUE(input::tap(login->loginButton()));
  }
  template <class Page>
  std::shared_ptr<Page> pushedPage(const std::shared_ptr<TVQLoginViewController>& login) {
    std::shared_ptr<Page> page;
    runUntil([&] {
      auto navigation = login->navigationController();
      page = navigation ? std::dynamic_pointer_cast<Page>(navigation->topViewController()) : nullptr;
      return page != nullptr;
    });
    settle();
    return page;
  }
  bool loginClosed() { return container->presentedViewController() == nullptr; }
  // A store reviewer's account: its password is its name, and it asks for the SMS check.
  void addReviewer(const std::string& reviewer) {
    auto& store = services->context().store();
    ASSERT_TRUE(store.run("INSERT INTO account_accounts (account, password, phone, sms_check, account_id) "
                          "VALUES (?, ?, '13800000009', 1, '70009')",
                          {reviewer, TVQGameParametersManager::signEncode(reviewer)}));
    ASSERT_TRUE(store.run("INSERT INTO community_users (uid, uname, account) VALUES (1999, '审核员', ?)", {reviewer}));
  }

  std::vector<bool> gateAnswers;
};

TEST_F(LoginTest, TheGateRunsItsBlockAfterALoginThatNeedsTheSmsCheck) {
  // The phone in the player's hand is this device, named to the services as their SMS's phone.
  auto push = sdk::PushService::shared();
  push->start("login-test-app-key");
  push->registerDeviceToken(std::string(32, '\x5a'));
  services->context().setSmsDevice(push->deviceToken());
  // Its first fetch, made as it registers, is in before any code is sent.
  ASSERT_TRUE(runUntil([&] { return push->completedFetches() > 0; }));
  auto login = openGate();
  ASSERT_TRUE(login);
  // The app's own navigation controller, with dark status-bar text.
  auto modal = std::dynamic_pointer_cast<TVQBaseNavigationController>(login->navigationController());
  ASSERT_TRUE(modal);
  EXPECT_EQ(modal->preferredStatusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_FALSE(login->loginButton()->isEnabled());
  // Return in the password field with nothing typed is refused before any request.
  ASSERT_TRUE(login->passwordTf()->becomeFirstResponder());
  ASSERT_TRUE(input::typeText("\n"));
  EXPECT_TRUE(showsNotice("用户名或密码为空"));

  // Spaces, a line break and capitals are dropped from the account.
  submit(login, " Kestrel02", "kestrel-pass-02");
  auto auth = pushedPage<TVQAuthViewController>(login);
  ASSERT_TRUE(auth);
  EXPECT_EQ(accounts()->loginingUser()->account, "kestrel02");
  // The page sends a code as it appears and names the masked phone; the button counts down.
  ASSERT_TRUE(waitFor([&] { return auth->countdownTimer() != nullptr; }));
  EXPECT_EQ(auth->phoneNumLabel()->text(), "为了帐号安全,请填写绑定手机号138****0002收到的验证码");
  EXPECT_FALSE(auth->authButton()->isEnabled());
  EXPECT_EQ(auth->authButton()->title(ui::ControlState::Normal), "60秒");
  advance(1);
  EXPECT_EQ(auth->authButton()->title(ui::ControlState::Normal), "59秒");

  // The player reads the code off the banner, which the next fetch brings and which shows for
  // a few seconds only.
  auto& banner = ui::NotificationBanner::shared();
  ASSERT_TRUE(waitFor([&] { return banner.isVisible(); }));
  std::smatch shown;
  const std::string text = banner.textLabel()->text();
  ASSERT_TRUE(std::regex_search(text, shown, std::regex("[0-9]{6}"))) << text;
  const std::string code = shown.str();

  clearNotices();
  type(auth->authTf(), "000000");
  ASSERT_TRUE(input::tap(auth->sureButton()));
  EXPECT_TRUE(showsNotice("验证码错误"));
  clearNotices();
  type(auth->authTf(), "12a4");
  ASSERT_TRUE(input::tap(auth->sureButton()));
  EXPECT_TRUE(showsNotice("请输入正确的验证码"));

  type(auth->authTf(), code + "9");  // a seventh digit is not taken
  EXPECT_EQ(auth->authTf()->text(), code);
  ASSERT_TRUE(input::tap(auth->sureButton()));
  ASSERT_TRUE(waitFor([&] { return !gateAnswers.empty(); }));
  EXPECT_EQ(gateAnswers, std::vector<bool>{true});
  EXPECT_TRUE(loginClosed());
  ASSERT_TRUE(accounts()->currentUser());
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel02");
  EXPECT_TRUE(users()->loadTokenWithAccount("kestrel02"));
  // The countdown went with its page.
  EXPECT_TRUE(auth->countdownTimer() == nullptr);

  // Logged in, the gate answers at once.
  TVQGameCommon::checkLoginStatusCompletion([this](bool logined) { gateAnswers.push_back(logined); }, container);
  EXPECT_EQ(gateAnswers, (std::vector<bool>{true, true}));
}

// The SMS check has no account or password field: a check after the password's step has lapsed
// says so in the page's own words, to log in again.
TEST_F(LoginTest, AnSmsCheckLeftTooLongAsksForTheLoginAgainInThePagesWords) {
  auto login = openGate();
  ASSERT_TRUE(login);
  submit(login, "kestrel02", "kestrel-pass-02");
  auto auth = pushedPage<TVQAuthViewController>(login);
  ASSERT_TRUE(auth);
  ASSERT_TRUE(waitFor([&] { return auth->countdownTimer() != nullptr; }));
  clearNotices();
  services->context().setClockSkew(11 * 60);  // the player came back after eleven minutes
  type(auth->authTf(), "123456");
  ASSERT_TRUE(input::tap(auth->sureButton()));
  EXPECT_TRUE(waitFor([&] { return showsNotice("您的登入状态已过期，请重新登录!"); }));
  EXPECT_FALSE(loginClosed());
  services->context().setClockSkew(0);
}

TEST_F(LoginTest, AFirstLoginBindsAPhoneAndLeavingThePageStopsItsCountdown) {
  auto login = openGate();
  ASSERT_TRUE(login);
  submit(login, "nophone01", "nophone-pass");
  auto bindPage = pushedPage<TVQBindViewController>(login);
  ASSERT_TRUE(bindPage);

  // Only four identity-card characters fit; the checks come in order.
  type(bindPage->identTf(), "0055X");
  EXPECT_EQ(bindPage->identTf()->text(), "0055");
  ASSERT_TRUE(input::tap(bindPage->authButton()));
  EXPECT_TRUE(showsNotice("请输入手机号码"));
  type(bindPage->phoneTf(), "13900000009");
  ASSERT_TRUE(input::tap(bindPage->authButton()));
  ASSERT_TRUE(waitFor([&] { return bindPage->countdownTimer() != nullptr; }));
  EXPECT_EQ(bindPage->authButton()->title(ui::ControlState::Normal), "60秒");

  // Back to the login screen: the countdown stops with the page, whose field lets the
  // keyboard go as the page leaves.
  ASSERT_TRUE(bindPage->phoneTf()->becomeFirstResponder());
  login->navigationController()->popViewController(false);
  settle();
  EXPECT_TRUE(bindPage->countdownTimer() == nullptr);
  EXPECT_FALSE(bindPage->phoneTf()->isFirstResponder());
  bindPage.reset();

  submit(login, "nophone01", "nophone-pass");
  bindPage = pushedPage<TVQBindViewController>(login);
  ASSERT_TRUE(bindPage);
  type(bindPage->identTf(), "0055");
  type(bindPage->phoneTf(), "13900000009");
  ASSERT_TRUE(input::tap(bindPage->authButton()));
  ASSERT_TRUE(waitFor([&] { return bindPage->countdownTimer() != nullptr; }));
  // Sixty ticks later the button offers a new code.
  advance(60);
  EXPECT_TRUE(bindPage->authButton()->isEnabled());
  EXPECT_EQ(bindPage->authButton()->title(ui::ControlState::Normal), "重新发送");

  type(bindPage->authTf(), services->lastSmsCode("13900000009").value_or(""));
  ASSERT_TRUE(input::typeText("\n"));  // return in the code field confirms
  ASSERT_TRUE(waitFor([&] { return !gateAnswers.empty(); }));
  EXPECT_EQ(gateAnswers, std::vector<bool>{true});
  EXPECT_EQ(accounts()->currentUser()->account, "nophone01");
}

TEST_F(LoginTest, TheBindingPageChecksItsFieldsInOrderAndItsHelpAlertCallsSupport) {
  auto login = openGate();
  ASSERT_TRUE(login);
  submit(login, "nophone01", "nophone-pass");
  auto page = pushedPage<TVQBindViewController>(login);
  ASSERT_TRUE(page);
  // Each empty or wrong field stops the confirm in order; nothing is sent meanwhile.
  struct Step {
    std::shared_ptr<ui::TextField> field;
    std::string typed, notice;
  };
  const Step steps[] = {{nullptr, "", "请输入身份证后4位"},
                        {page->identTf(), "0055", "请输入手机号码"},
                        {page->phoneTf(), "13900000009", "请输入手机验证码"},
                        {page->authTf(), "12a4", "请输入正确的验证码"}};
  for (const auto& step : steps) {
    if (step.field) type(step.field, step.typed);
    clearNotices();
    ASSERT_TRUE(input::tap(page->sureButton()));
    EXPECT_TRUE(showsNotice(step.notice)) << step.notice;
  }
  EXPECT_FALSE(services->lastSmsCode("13900000009"));

  // "收不到码": the help alert calls customer service, or says that this device cannot call.
  ui::Application::shared()->clearOpenedURLs();
  page->rightButtonClicked();
  ASSERT_TRUE(page->helpAlert());
  EXPECT_EQ(page->helpAlert()->title(), "收不到码?");
  EXPECT_EQ(page->helpAlert()->message().value_or("").rfind("方法一：请拨打4006001234，", 0), 0u);
  // Its message stands out: system blue in the 17-point system font.
  EXPECT_EQ(page->helpAlert()->messageLabel()->textColor(), ui::Color::systemBlue());
  EXPECT_EQ(page->helpAlert()->messageLabel()->font(), ui::Font::system(17));
  EXPECT_NE(page->helpAlert()->titleLabel()->textColor(), ui::Color::systemBlue());
  page->helpAlert()->tapButtonAtIndex(1);
  settle();
  EXPECT_EQ(ui::Application::shared()->openedURLs(), std::vector<std::string>{"tel://4006001234"});
  ui::Device::current().model = "iPad";
  clearNotices();
  page->rightButtonClicked();
  page->helpAlert()->tapButtonAtIndex(1);
  settle();
  EXPECT_TRUE(showsNotice("请确保电话功能可用"));
  EXPECT_EQ(ui::Application::shared()->openedURLs().size(), 1u);
}

TEST_F(LoginTest, AnAccountBoundToThisDeviceAlreadyLogsInWithItsRecordsToken) {
  // kestrel01 was bound on this device before its local state went: the server answers -9.
  bool bound = false;
  users()->bindAccount("kestrel01", "kestrel-pass-01", 1, [&](auto, int status, auto) { bound = status == 0; });
  ASSERT_TRUE(runUntil([&] { return bound; }));
  users()->removeTokenWithAccount("kestrel01");

  auto login = openGate();
  ASSERT_TRUE(login);
  submit(login, "kestrel01", "kestrel-pass-01");
  ASSERT_TRUE(waitFor([&] { return !gateAnswers.empty(); }));
  EXPECT_EQ(gateAnswers, std::vector<bool>{true});
  EXPECT_TRUE(loginClosed());
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel01");
  EXPECT_TRUE(users()->loadTokenWithAccount("kestrel01"));

  // Adding the same account again is refused on the screen; closing it answers NO.
  std::vector<bool> added;
  auto adding = TVQLoginViewController::showLogin(container, [&](bool ok) { added.push_back(ok); }, true);
  settle();
  EXPECT_EQ(adding->loginButton()->title(ui::ControlState::Normal), "添加帐号");
  submit(adding, "kestrel01", "kestrel-pass-01");
  EXPECT_TRUE(showsNotice("该帐号已存在，请输入其他帐号"));
  ASSERT_TRUE(input::tap(adding->closeButton()));
  EXPECT_TRUE(added.empty());  // not before the screen has gone
  settle();
  EXPECT_EQ(added, std::vector<bool>{false});
}

TEST_F(LoginTest, TheLoginsMissionIsReportedOnceTheScreenHasGoneAndTheCallerHeardYes) {
  bool bound = false;
  users()->bindAccount("kestrel01", "kestrel-pass-01", 1, [&](auto, int status, auto) { bound = status == 0; });
  ASSERT_TRUE(runUntil([&] { return bound; }));
  users()->removeTokenWithAccount("kestrel01");

  std::vector<bool> answers;
  bool goneFirst = false;
  auto login = TVQLoginViewController::showLogin(
      container,
      [&](bool ok) {
        answers.push_back(ok);
        goneFirst = loginClosed();
        // What the caller does on hearing YES comes before the report: logged out here, the
        // report goes without a login.
        accounts()->logoutCurrentUser();
      },
      false);
  settle();
  submit(login, "kestrel01", "kestrel-pass-01");
  ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(goneFirst);
  auto reports = [&] {
    return services->context().store().query("SELECT uid, action FROM community_task_done", nlohmann::json::array());
  };
  ASSERT_TRUE(waitFor([&] { return !reports().empty(); }));
  EXPECT_EQ(reports(), nlohmann::json::parse(R"([{"uid": "", "action": "custom_dunmarsh_login"}])"));
}

TEST_F(LoginTest, WhatThePlayerAskedForBeforeTheLoginFollowsItForTheAccountItMadeCurrent) {
  // Logged out, the player asks for a page that needs a login; the login's reply makes kestrel01
  // current and closes the login: the page asked for opens, and its alert shows, though the
  // login's request was asked by nobody and from a page now gone.
  bool bound = false;
  users()->bindAccount("kestrel01", "kestrel-pass-01", 1, [&](auto, int status, auto) { bound = status == 0; });
  ASSERT_TRUE(runUntil([&] { return bound; }));
  users()->removeTokenWithAccount("kestrel01");
  auto asked = ui::ViewController::make();
  auto login = TVQLoginViewController::showLogin(
      container,
      [&](bool ok) {
        if (!ok) return;
        container->presentViewController(asked, true);
        ui::AlertView::make("提示", "欢迎", {}, "好", {})->show();
      },
      false);
  settle();
  submit(login, "kestrel01", "kestrel-pass-01");
  ASSERT_TRUE(waitFor([&] { return container->presentedViewController() == asked; }));
  EXPECT_EQ(accounts()->currentUser()->account, "kestrel01");
  EXPECT_EQ(ui::AlertPanel::visiblePanels().size(), 1u);
}

TEST_F(LoginTest, ReviewerAccountsSkipTheSmsCheckOnlyDuringStoreReview) {
  // One of the two reviewers both sides name by default: its password is its name, and its
  // account asks for the SMS check.
  const std::string reviewer = "morqlabevinduk4";
  addReviewer(reviewer);
  // Not under review: the reviewer goes to the SMS check like anybody.
  auto login = openGate();
  submit(login, reviewer, reviewer);
  ASSERT_TRUE(pushedPage<TVQAuthViewController>(login));
  login->navigationController()->popViewController(false);
  settle();

  // Under review, only the reviewer's own name as its password skips it; anybody else, even
  // with an account whose password is its name, still goes to the SMS check.
  TVQGameAppreviewManager::sharedAppreviewManager()->setAppReviewing(true);
  submit(login, reviewer, "wrong-pass");
  ASSERT_TRUE(waitFor([&] { return showsNotice("帐号或密码错误"); }));
  submit(login, "kestrel02", "kestrel-pass-02");
  ASSERT_TRUE(pushedPage<TVQAuthViewController>(login));
  login->navigationController()->popViewController(false);
  settle();
  submit(login, reviewer, reviewer);
  ASSERT_TRUE(waitFor([&] { return !gateAnswers.empty(); }));
  EXPECT_EQ(gateAnswers, std::vector<bool>{true});
  EXPECT_EQ(accounts()->currentUser()->account.description(), reviewer);
}

// While a login finishes (its last request held back), the page takes no second login: neither
// Return in its field, once the player is back in it, nor its button, which an edit of the field
// enables again; on the login screen (a password login, a reviewer's during store review) and on
// the SMS check, whose code is used by then.
TEST_F(LoginTest, ARefusedLoginSaysTheServersWordsOrTheNetworksNeverNothing) {
  auto login = openGate();
  ASSERT_TRUE(login);
  for (const char* words : {"", "帐号已冻结"}) {
    SCOPED_TRACE(std::string("refused with \"") + words + "\"");
    services->injectFault("account", {services::Fault::Kind::Refuse, 1, words});
    submit(login, "kestrel02", "kestrel-pass-02");
    const std::string said = *words ? words : "网络不给力";
    ASSERT_TRUE(waitFor([&] { return showsNotice(said); })) << ::testing::PrintToString(notices());
    EXPECT_FALSE(accounts()->currentUser());
    clearNotices();
  }
}

TEST_F(LoginTest, ALoginStillFinishingTakesNoSecondLoginFromAKeyOrTheButton) {
  const std::string reviewer = "morqlabevinduk4";
  addReviewer(reviewer);
  struct Case {
    const char* account;
    const char* password;
    bool underReview;
    const char* sent;  // the request a second login would send again
  } cases[] = {{"kestrel01", "kestrel-pass-01", false, "/api/bind"},
               {"morqlabevinduk4", "morqlabevinduk4", true, "/api/bind"},
               {"kestrel02", "kestrel-pass-02", false, "/api/account_valid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    accounts()->logout();
    TVQGameAppreviewManager::sharedAppreviewManager()->setAppReviewing(c.underReview);
    auto login = openGate();
    ASSERT_TRUE(login);
    type(login->userNameTf(), c.account);
    type(login->passwordTf(), c.password);
    std::shared_ptr<ui::TextField> field = login->passwordTf();
    std::shared_ptr<ui::Button> button = login->loginButton();
    if (std::string(c.sent) == "/api/account_valid") {
      ASSERT_TRUE(input::tap(login->loginButton()));
      auto auth = pushedPage<TVQAuthViewController>(login);
      ASSERT_TRUE(auth);
      ASSERT_TRUE(waitFor([&] { return services->lastSmsCode("13800000002").has_value(); }));
      type(auth->authTf(), *services->lastSmsCode("13800000002"));
      field = auth->authTf();
      button = auth->sureButton();
    }
    const long before = test::requestsTaken(*services, c.sent);
    const long userInfos = test::actRequestsTaken(*services, "user_info");
    // The login's last step, its user info, is slow.
    services->injectFault("community", {services::Fault::Kind::Delay, 1, "3"});
    ASSERT_TRUE(input::typeText("\n"));
    ASSERT_TRUE(waitFor([&] { return test::actRequestsTaken(*services, "user_info") > userInfos; }));
    // Back in the field while it is out: Return, then an edit and the button.
    ASSERT_TRUE(input::tap(field));
    ASSERT_TRUE(input::typeText("\n"));
    ASSERT_TRUE(input::tap(field));
    ASSERT_TRUE(input::typeText("0"));
    ASSERT_TRUE(input::deleteBackward());
    const long reports = test::actRequestsTaken(*services, "do_custom_task");
    input::tap(button);
    ASSERT_TRUE(waitFor([&] { return loginClosed(); }));
    EXPECT_EQ(test::requestsTaken(*services, c.sent), before + 1);
    // The login's mission report follows the screen out; the next case's slow reply must be its
    // user info, not this report.
    ASSERT_TRUE(waitFor([&] { return test::actRequestsTaken(*services, "do_custom_task") > reports; }));
  }
  EXPECT_EQ(gateAnswers, (std::vector<bool>{true, true, true}));
}

}  // namespace
