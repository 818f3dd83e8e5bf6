// The token settings page and the game protection page against kestrel-services: the clock
// corrected against a skewed service (by a tap, and by itself when the passport service
// calls the phone's time wrong), the token bound behind the SMS dialog, a game, the trade
// password and the account lock switched, and a failed change putting its switch back.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"
#include "kestrel/security/controllers/tvq_secret_view_controller.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/base/text.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/text/rich_text_layout.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/core/store.h"
#include "tests/kestrel/security/views/security_test_support.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

class SecurityPagesTest : public test::UIKitTest {
 protected:
  void SetUp() override {
    UIKitTest::SetUp();
    registerCoreModels();
    installShellAccountSession();
    services = test::startServices(root());
    ASSERT_TRUE(services);
    // The device clock starts where the service's clock stands.
    base::Clock::setVirtualWallTime(services->context().now());
    base::Config::set("token.user_agent_port", "0");
    auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
    user->account = "kestrel01";
    TVQGameUserAccountManager::sharedUserAccountManager()->setCurrentUser(user);
    // Logged in: a login token the account API issued.
    services->context().store().run("INSERT INTO account_tokens (token, account, uuid, expires) VALUES (?, ?, ?, ?)",
                                    {"pages-token", "kestrel01", "device", 4102444800.0});
    TVQGameUserManager::shareUserManager()->setupToken("pages-token", "kestrel01");
    bool provisioned = false;
    tokens()->downLoadToken([&](const std::shared_ptr<AuthToken>&) { provisioned = true; });
    ASSERT_TRUE(runUntil([&] { return provisioned; }));
    ASSERT_TRUE(tokens()->token());
  }
  void TearDown() override {
    services.reset();
    UIKitTest::TearDown();
  }
  static std::shared_ptr<TVQAuthTokenManager> tokens() { return TVQAuthTokenManager::sharedManager(); }

  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      advance(0.1);
      if (runUntil(done, 0.05)) return true;
    }
    return false;
  }
  // Each password is good for one change: the next change waits for the next period.
  void nextPeriod() {
    double now = tokens()->token()->fixedTime();
    advance(30 - std::fmod(now, 30) + 0.5);
    // The service's clock keeps up with the device's.
    auto& context = services->context();
    services->setClockSkew(context.clockSkew() + base::Clock::now() - context.now());
    runUntilIdle();
  }
  json passport() {
    auto rows = services->context().store().query("SELECT * FROM token_passports WHERE passport = 'kestrel01'",
                                                  json::array());
    return rows.empty() ? json() : rows[0];
  }
  std::vector<std::string> protectedGames() {
    std::vector<std::string> codes;
    for (auto& row : services->context().store().query(
             "SELECT gamecode FROM token_bound_games WHERE passport = 'kestrel01' ORDER BY gamecode", json::array())) {
      codes.push_back(row["gamecode"]);
    }
    return codes;
  }
  // The SMS dialog gets the code the service sent to the passport's phone.
  void answerSmsDialog() {
    ASSERT_TRUE(waitFor([this] {
      for (auto& view : window->subviews()) {
        if (std::dynamic_pointer_cast<TVQLoginVerifyAlertView>(view)) return true;
      }
      return false;
    }));
    ASSERT_TRUE(ui::input::typeText(services->lastSmsCode("13800000001").value_or("")));
  }

  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(SecurityPagesTest, TheSettingsPageCorrectsTheClockAgainstTheService) {
  // Two minutes off: the passport service still accepts it, the time row corrects it.
  services->setClockSkew(120);
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding(); }));
  EXPECT_EQ(page->snLabel()->text(), "序列号：" + *tokens()->token()->SN);
  EXPECT_FALSE(page->bindStatus());
  page->didSelectRowAtIndexPath(*page->tableView(), ui::IndexPath{TVQSecretViewController::kTokenSection, 0});
  ASSERT_TRUE(waitFor([&] { return std::abs(AuthToken::timeFix() - 120) < 2; })) << AuthToken::timeFix();
  auto time = std::dynamic_pointer_cast<TVQTimeCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kTokenSection, 0}));
  ASSERT_TRUE(time);
  EXPECT_EQ(time->dateLabel()->text(), TVQTimeCell::timeString(tokens()->token()->fixedTime()));

  // The calendar year, also in the last days of December that belong to next year's first week.
  EXPECT_EQ(TVQTimeCell::timeString(1735538400), "2024-12-30 14:00");
}

TEST_F(SecurityPagesTest, TheUnbindAddressWrapsWholeOntoItsOwnLine) {
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return !page->isBinding(); }));
  auto cell = std::dynamic_pointer_cast<TVQBindCell>(
      page->tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kSwitchSection, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();
  auto layout = cell->detailTitleLabel()->attributedLayout();
  ASSERT_TRUE(layout);
  const std::string shown = layout->text().string();
  const std::string location = TVQSecretViewController::unbindLocation();
  ASSERT_EQ(layout->lines().size(), 2u) << shown;
  // The first line ends with "请登录", the second is the whole address.
  EXPECT_EQ(base::text::substring(shown, layout->lines()[1].range), location);
  EXPECT_NE(base::text::substring(shown, layout->lines()[0].range).find("请登录"), std::string::npos);
}

TEST_F(SecurityPagesTest, AClockTheServiceRefusesIsCorrectedAndTheStatusAskedAgain) {
  services->setClockSkew(3600);
  auto page = std::make_shared<TVQSecretViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return std::abs(AuthToken::timeFix() - 3600) < 2 && !page->isBinding(); }));
  // The second status request succeeded on the corrected clock.
  EXPECT_EQ(page->isTrading(), false);
}

TEST_F(SecurityPagesTest, ProtectionPageSwitchesGamesTradeAndLockAndAFailurePutsTheSwitchBack) {
  auto page = std::make_shared<TVQGameProtectViewController>();
  showInNavigation(page);
  ASSERT_TRUE(waitFor([&] { return page->dataSource().size() == 3; }));
  EXPECT_EQ(page->dataSource()[0]->gamecode().description(), "rk7gc");
  EXPECT_FALSE(page->switchBtn()->isSelected());
  EXPECT_DOUBLE_EQ(page->bindAcountGuideView()->frame().origin.y, TVQGameProtectViewController::kHeaderHeight);

  // Binding the token: the header switch, the SMS dialog, then the bound look.
  ASSERT_TRUE(ui::input::tap(page->switchBtn()));
  answerSmsDialog();
  ASSERT_TRUE(waitFor([&] { return page->bindStatus(); }));
  settle();
  EXPECT_TRUE(page->switchBtn()->isSelected());
  EXPECT_GE(page->bindAcountGuideView()->frame().origin.y, page->view()->bounds().maxY());
  EXPECT_EQ(passport().value("bound_sn", std::string()), *tokens()->token()->SN);
  // A bind from this page reports no mission (the token settings page's bind does).
  runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(services->context()
                  .store()
                  .query("SELECT 1 FROM community_task_done WHERE action = 'custom_bind_liuguang_lock'", json::array())
                  .empty());

  auto table = page->tableView();
  auto gameSwitch = [&](long section, long row) {
    auto cell = std::dynamic_pointer_cast<GameProtectTitleCell>(table->cellForRowAtIndexPath(ui::IndexPath{section, row}));
    return cell ? cell->switchView() : nullptr;
  };
  auto rowSwitch = [&](long row) {
    auto cell = std::dynamic_pointer_cast<GameDynamicSubTitleCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    return cell ? cell->switchView() : nullptr;
  };

  // The first game, then the trade password and the account lock it makes available.
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(gameSwitch(0, 0)));
  ASSERT_TRUE(waitFor([&] { return protectedGames() == std::vector<std::string>{"rk7gc"}; }));
  ASSERT_TRUE(waitFor([&] { return gameSwitch(0, 0)->isOn() && rowSwitch(1)->isUserInteractionEnabled(); }));
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(rowSwitch(1)));
  ASSERT_TRUE(waitFor([&] { return page->tradeStatus(); }));
  EXPECT_EQ(passport().value("trade", 0), 1);
  ASSERT_TRUE(waitFor([&] { return rowSwitch(2)->isUserInteractionEnabled(); }));
  nextPeriod();
  ASSERT_TRUE(ui::input::tap(rowSwitch(2)));
  ASSERT_TRUE(waitFor([&] { return page->lockStatus(); }));
  EXPECT_EQ(passport().value("locked", 0), 1);
  EXPECT_TRUE(rowSwitch(2)->isOn());

  // The service fails the next game link: the switch goes back to what the server holds.
  services::Fault fault;
  fault.kind = services::Fault::Kind::Status;
  fault.value = "500";
  services->injectFault("token", fault);
  nextPeriod();
  auto other = gameSwitch(1, 0);
  ASSERT_TRUE(ui::input::tap(other));
  settle(0.05);
  ASSERT_TRUE(waitFor([&] { return !gameSwitch(1, 0)->isOn(); }));
  EXPECT_EQ(protectedGames(), std::vector<std::string>{"rk7gc"});
  EXPECT_FALSE(page->dataSource()[1]->binded);
  advance(3);  // the notice goes
  EXPECT_TRUE(test::shootWindow(*window, "game_protection_bound"));
}

}  // namespace
