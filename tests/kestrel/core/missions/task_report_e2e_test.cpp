// Reporting a finished action against kestrel-services: the reward of a first report shows as a
// toast on the key window, a repeated report shows nothing, the same report is not sent twice at
// once, and a report without a login goes out without a token.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/net/network_activity.h"
#include "platform/ui/controls/label.h"
#include "services/core/store.h"
#include "services/kestrel_services.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/services.h"

namespace {

class TaskReportTest : public test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
  }

  void logIn(const std::string& account = "player1") {
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = account;
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    TVQGameUserManager::shareUserManager()->setupToken("seed-token-" + account, account);
  }

  // The texts of the toasts on the key window.
  std::vector<std::string> toastTexts() const {
    std::vector<std::string> out;
    for (auto& view : window->subviews()) {
      auto hud = std::dynamic_pointer_cast<BHTaskHUD>(view);
      if (hud && hud->desLabel()) out.push_back(hud->desLabel()->text());
    }
    return out;
  }

  // The actions the services have recorded as reported, with the user they came from ("" for
  // a report without a login).
  nlohmann::json reports() {
    return services->context().store().query("SELECT uid, action FROM community_task_done", nlohmann::json::array());
  }

  // Reports an action and lets its reply arrive and its notice play out (the toast leaves
  // after 3.4 seconds).
  std::vector<std::string> reportAndCollect(const std::string& action) {
    TVQTaskManager::doTaskWithActionName(action);
    EXPECT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
    runUntilIdle();
    auto shown = toastTexts();
    advance(4);
    runUntilIdle();
    return shown;
  }

  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(TaskReportTest, AFirstReportShowsItsRewardAndARepeatShowsNothing) {
  logIn();
  EXPECT_EQ(reportAndCollect("custom_scan_login"), std::vector<std::string>{"米粒+2\n扫码登录"});
  EXPECT_TRUE(toastTexts().empty());  // gone after its animation

  EXPECT_TRUE(reportAndCollect("custom_scan_login").empty());
  // Another action earns its own reward.
  EXPECT_EQ(reportAndCollect("custom_bind_liuguang_lock").size(), 1u);
}

TEST_F(TaskReportTest, TheSameReportIsSentOnceWhileOneIsOut) {
  logIn();
  // Two screens (or two taps) report one action at once: one request; another action, or the
  // same one for another account, goes beside it.
  TVQTaskManager::doTaskWithActionName("custom_scan_login");
  TVQTaskManager::doTaskWithActionName("custom_scan_login");
  TVQTaskManager::doTaskWithActionName("custom_bind_liuguang_lock");
  logIn("player2");
  TVQTaskManager::doTaskWithActionName("custom_scan_login");
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
  EXPECT_EQ(test::actRequestsTaken(*services, "do_custom_task"), 3);
  // Once its reply came, the action may be reported again.
  TVQTaskManager::doTaskWithActionName("custom_scan_login");
  ASSERT_TRUE(runUntil([] { return net::NetworkActivityIndicatorManager::shared().activityCount() == 0; }));
  EXPECT_EQ(test::actRequestsTaken(*services, "do_custom_task"), 4);
}

TEST_F(TaskReportTest, AReportWithoutALoginCarriesNoToken) {
  TVQTaskManager::doTaskWithActionName("custom_dunmarsh_login");
  ASSERT_TRUE(runUntil([&] { return !reports().empty(); }));
  EXPECT_EQ(reports(), nlohmann::json::parse(R"([{"uid": "", "action": "custom_dunmarsh_login"}])"));
  runUntilIdle();
  EXPECT_TRUE(toastTexts().empty());
}

TEST_F(TaskReportTest, ATokenThatNamesNobodyEarnsNothing) {
  auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
  user->account = "stranger";
  TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
  TVQGameUserManager::shareUserManager()->setupToken("not-a-token", "stranger");
  EXPECT_TRUE(reportAndCollect("custom_scan_login").empty());
  EXPECT_TRUE(reports().empty());
}

}  // namespace
