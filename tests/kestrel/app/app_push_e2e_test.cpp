// The app against kestrel-services: its push registration, the alias a login and a logout set
// at the push service, the tags, and a message queued there reaching the app.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/common/account_session.h"
#include "kestrel/core/common/tvq_game_common.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/push/tvq_push_manager.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/shell/settings/tvq_setting_view_controller.h"
#include "platform/base/codec.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/testing/input.h"
#include "services/core/admin.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

class AppPushE2ETest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services_ = test::startServices(root());
    ASSERT_TRUE(services_);
    registerCoreModels();
    installShellAccountSession();
    if (pushFailsAtLaunch()) services_->injectFault("push", {services::Fault::Kind::Status, 100000, "500"});
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(nullptr);
    if (pushFailsAtLaunch()) return;
    // The alias of nobody follows the device token after 3 seconds.
    ASSERT_TRUE(runUntil([] { return sdk::PushService::shared()->completedFetches() > 0; }));
    advance(3);
    ASSERT_TRUE(runUntil([] { return !pushManager()->lastAlias().empty(); }));
  }
  void TearDown() override {
    sdk::PushService::shared()->stop();
    if (services_) services_->stop();
    KestrelTest::TearDown();
  }
  virtual bool pushFailsAtLaunch() const { return false; }
  static std::shared_ptr<TVQPushManager> pushManager() { return TVQPushManager::sharedManager(); }
  // Through the login gate and its screen, as a player does it.
  void logInThroughTheScreen(const std::string& account, const std::string& password) {
    bool answered = false;
    auto container = app_->tabBarController();
    TVQGameCommon::checkLoginStatusCompletion([&](bool) { answered = true; }, container);
    advance(1);  // the modal presentation
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(container->presentedViewController());
    ASSERT_TRUE(navigation);
    auto login = std::dynamic_pointer_cast<TVQLoginViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(login);
    for (const auto& [field, text] : {std::pair{login->userNameTf(), account}, std::pair{login->passwordTf(), password}}) {
      field->setText("");
      ASSERT_TRUE(field->becomeFirstResponder());
      ASSERT_TRUE(ui::input::typeText(text));
    }
    // The launch's welcome page and guides may still cover the window: the button's own action.
    ASSERT_TRUE(login->loginButton()->isEnabled());
    login->loginButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] {
      advance(0.1);
      return answered;
    }));
    ASSERT_EQ(AccountSession::currentAccountName(), account);
  }
  std::string aliasAtService() {
    auto rows = services_->context().store().query("SELECT alias FROM push_devices", nlohmann::json::array());
    return rows.empty() ? std::string() : rows.front().value("alias", std::string());
  }

  std::unique_ptr<services::KestrelServices> services_;
  std::shared_ptr<AppDelegate> app_;
};

// The login screen sets the alias once the account is current, and "退出"
// on the settings page sets the alias of nobody; the push service holds what the app set.
TEST_F(AppPushE2ETest, LoggingInAndOutThroughThePagesMovesTheAliasAtThePushService) {
  EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash(""));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    logInThroughTheScreen("kestrel01", "kestrel-pass-01");
    ASSERT_TRUE(runUntil([&] { return pushManager()->lastAlias() == NSStringAdditions::MD5Hash("kestrel01"); }));
    EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash("kestrel01"));

    auto settings = std::make_shared<TVQSettingViewController>();
    settings->loadViewIfNeeded();
    settings->logout();
    ASSERT_TRUE(settings->logoutSheet());
    settings->clickedButtonAtIndex(*settings->logoutSheet(), settings->logoutSheet()->destructiveButtonIndex());
    ASSERT_TRUE(runUntil([&] { return pushManager()->lastAlias() == NSStringAdditions::MD5Hash(""); }));
    EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash(""));
  }
  EXPECT_EQ(pushManager()->aliasRetryCount(), 0);
}

TEST_F(AppPushE2ETest, ServerReminderTagsAreKeptOnlyForALoggedInPlayer) {
  TVQPushManager::subscribeServerRemind("jx3", "17");
  runUntilIdle();
  EXPECT_FALSE(TVQKeychain::load(TVQPushManager::kServerTopicItem));

  logInThroughTheScreen("kestrel01", "kestrel-pass-01");
  TVQPushManager::subscribeServerRemind("jx3", "17");
  ASSERT_TRUE(runUntil([&] {
    auto rows = services_->context().store().query("SELECT tags FROM push_devices", nlohmann::json::array());
    return !rows.empty() && rows.front().value("tags", std::string()).find("gameserver_jx3_17") != std::string::npos;
  }));
  EXPECT_EQ(TVQKeychain::load(TVQPushManager::kServerTopicItem), nlohmann::json("gameserver_jx3_17"));
  TVQPushManager::unsubscribeServerRemind();
  EXPECT_FALSE(TVQKeychain::load(TVQPushManager::kServerTopicItem));
}

TEST_F(AppPushE2ETest, AMessageQueuedAtThePushServiceReachesTheAppInFront) {
  auto push = sdk::PushService::shared();
  services_->context().enqueuePush(services::pushTokenKey(push->deviceToken()),
                                   {{"messageType", 2}, {"tabId", 3}, {"title", "开服提醒"}, {"aps", {{"alert", "新服已开"}}}});
  push->poll();
  ASSERT_TRUE(runUntil([&] { return app_->shownAlert() && app_->shownAlert()->isVisible(); }));
  EXPECT_EQ(app_->shownAlert()->title(), "开服提醒");
  app_->shownAlert()->tapButtonAtIndex(1);
  EXPECT_EQ(app_->tabBarController()->selectedIndex(), 3);
  EXPECT_EQ(push->handledNotifications().size(), 1u);
}

// A first launch while the push service fails: nobody doing anything, the registration is asked
// again until the service answers; the device is then known with the alias set meanwhile, and a
// message for that alias reaches the app in front, without a restart.
class PushFailingAtLaunchTest : public AppPushE2ETest {
 protected:
  bool pushFailsAtLaunch() const override { return true; }
};

TEST_F(PushFailingAtLaunchTest, TheDeviceIsRegisteredOnceThePushServiceAnswersAndItsAliasAndPushesFollow) {
  auto push = sdk::PushService::shared();
  advance(5);
  runUntilIdle();
  EXPECT_FALSE(push->isRegistered());
  EXPECT_TRUE(pushManager()->lastAlias().empty());

  services_->context().faults().clear();
  ASSERT_TRUE(runUntil([&] {
    advance(0.5);
    return pushManager()->lastAlias() == NSStringAdditions::MD5Hash("");
  }, 30));
  EXPECT_TRUE(push->isRegistered());
  EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash(""));
  services_->context().enqueuePush(services::pushAliasKey(NSStringAdditions::MD5Hash("")),
                                   {{"title", "开服提醒"}, {"aps", {{"alert", "新服已开"}}}});
  ASSERT_TRUE(runUntil([&] {
    push->poll();  // a fetch still out asks nothing more
    const auto& alert = app_->shownAlert();
    return alert && alert->isVisible() && alert->title() == "开服提醒";
  }));
  EXPECT_EQ(app_->shownAlert()->message(), "新服已开");
}

}  // namespace
