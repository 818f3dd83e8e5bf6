// The app against kestrel-services: its push registration, alias and tags at the push
// service, and a message queued there reaching the app.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/cache/tvq_keychain.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/shell/app/app_delegate.h"
#include "kestrel/shell/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/app/tvq_push_manager.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/codec.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/alert_view.h"
#include "services/core/admin.h"
#include "services/core/context.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

// Each test runs against a fresh set of kestrel-services started under the fixture's root, with
// the app launched once in SetUp. The push SDK and the services are stopped again in TearDown.
class AppPushE2ETest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services_ = test::startServices(root());
    // A fatal failure here ends SetUp, so gtest skips the test body rather than launching an app
    // with no services behind it.
    ASSERT_TRUE(services_);
    registerCoreModels();
    installShellAccountSession();
    app_ = AppDelegate::make();
    app_->setRedirectsOutput(false);
    app_->didFinishLaunchingWithOptions(nullptr);
    // The alias of nobody follows the device token after 3 seconds.
    ASSERT_TRUE(runUntil([] { return sdk::PushService::shared()->completedFetches() > 0; }));
    advance(3);
    ASSERT_TRUE(runUntil([] { return !pushManager()->lastAlias().empty(); }));
  }
  void TearDown() override {
    // The push SDK is stopped before the services it fetches from; services_ may be null if SetUp
    // failed early, hence the check.
    sdk::PushService::shared()->stop();
    if (services_) services_->stop();
    KestrelTest::TearDown();
  }
  static std::shared_ptr<TVQPushManager> pushManager() { return TVQPushManager::sharedManager(); }
  // Only the account field is set on the new user, and it is made current directly, with no login
  // request to the services.
  void logIn(const std::string& account) {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
  }
  // Reads the alias of the first row of push_devices. It yields an empty string when no device is
  // registered, or when the row has no alias key.
  std::string aliasAtService() {
    auto rows = services_->context().store().query("SELECT alias FROM push_devices", nlohmann::json::array());
    return rows.empty() ? std::string() : rows.front().value("alias", std::string());
  }

  std::unique_ptr<services::KestrelServices> services_;
  std::shared_ptr<AppDelegate> app_;
};

TEST_F(AppPushE2ETest, TheAliasFollowsTheAccountAndIsSentOnlyWhenItChanges) {
  // With nobody logged in, both the manager and the service hold the MD5 of the empty string.
  EXPECT_EQ(pushManager()->lastAlias(), NSStringAdditions::MD5Hash(""));
  EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash(""));
  // The empty account stands for a logout, so the sequence goes log in, log out, log in again.
  // Each step waits until lastAlias equals the MD5 of that account and then checks that the
  // service row matches. The final retry count of 0 shows every send went through the first time.
  for (const std::string account : {"hunter01", "", "hunter01"}) {
    if (account.empty()) {
      TVQGameUserAccountManager::sharedUserAccountManager()->logoutCurrentUser();
    } else {
      logIn(account);
    }
    TVQPushManager::setupAlias();
    ASSERT_TRUE(runUntil([&] { return pushManager()->lastAlias() == NSStringAdditions::MD5Hash(account); }));
    EXPECT_EQ(aliasAtService(), NSStringAdditions::MD5Hash(account));
  }
  EXPECT_EQ(pushManager()->aliasRetryCount(), 0);
}

TEST_F(AppPushE2ETest, ServerReminderTagsAreKeptOnlyForALoggedInPlayer) {
  // With no current user the subscription leaves nothing in the keychain.
  TVQPushManager::subscribeServerRemind("jx3", "17");
  runUntilIdle();
  EXPECT_FALSE(TVQKeychain::load(TVQPushManager::kServerTopicItem));

  logIn("hunter01");
  TVQPushManager::subscribeServerRemind("jx3", "17");
  // The tag checked is built from the game and the server id as "gameserver_jx3_17".
  ASSERT_TRUE(runUntil([&] {
    auto rows = services_->context().store().query("SELECT tags FROM push_devices", nlohmann::json::array());
    return !rows.empty() && rows.front().value("tags", std::string()).find("gameserver_jx3_17") != std::string::npos;
  }));
  EXPECT_EQ(TVQKeychain::load(TVQPushManager::kServerTopicItem), nlohmann::json("gameserver_jx3_17"));
  // The keychain item is checked right after unsubscribing, with no run of the loop, so its
  // removal has to happen in the call itself.
  TVQPushManager::unsubscribeServerRemind();
  EXPECT_FALSE(TVQKeychain::load(TVQPushManager::kServerTopicItem));
}

TEST_F(AppPushE2ETest, AMessageQueuedAtThePushServiceReachesTheAppInFront) {
  auto push = sdk::PushService::shared();
  // The message is queued under the key of the SDK's own device token, and poll() then fetches it.
  // Its tabId of 3 is the tab expected once the alert's second button is tapped.
  services_->context().enqueuePush(services::pushTokenKey(push->deviceToken()),
                                   {{"messageType", 2}, {"tabId", 3}, {"title", "开服提醒"}, {"aps", {{"alert", "新服已开"}}}});
  push->poll();
  ASSERT_TRUE(runUntil([&] { return app_->shownAlert() && app_->shownAlert()->isVisible(); }));
  EXPECT_EQ(app_->shownAlert()->title(), "开服提醒");
  app_->shownAlert()->tapButtonAtIndex(1);
  EXPECT_EQ(app_->tabBarController()->selectedIndex(), 3);
  EXPECT_EQ(push->handledNotifications().size(), 1u);
}

}  // namespace
