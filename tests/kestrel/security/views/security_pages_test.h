#pragma once
// The security pages' tests against kestrel-services: kestrel01 logged in with a login token the
// account API issued, the token provisioned from the services, and what the tests look at (the
// passport's row, its protected games, the SMS dialog, the notices and alerts shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/clock.h"
#include "platform/base/config.h"
#include "platform/ui/components/alert_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/testing/input.h"
#include "services/core/context.h"
#include "services/core/store.h"
#include "tests/kestrel/uikit/uikit_test_support.h"
#include "tests/support/services.h"

namespace test {

class SecurityPagesTest : public UIKitTest {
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
  nlohmann::json passport() {
    auto rows = services->context().store().query("SELECT * FROM token_passports WHERE passport = 'kestrel01'",
                                                  nlohmann::json::array());
    return rows.empty() ? nlohmann::json() : rows[0];
  }
  std::string boundSN() {
    auto row = passport();
    return row.contains("bound_sn") && row["bound_sn"].is_string() ? row["bound_sn"].get<std::string>() : std::string();
  }
  std::vector<std::string> protectedGames() {
    std::vector<std::string> codes;
    for (auto& row : services->context().store().query(
             "SELECT gamecode FROM token_bound_games WHERE passport = 'kestrel01' ORDER BY gamecode", nlohmann::json::array())) {
      codes.push_back(row["gamecode"]);
    }
    return codes;
  }
  // The SMS dialog gets the code the service sent to the passport's phone.
  // The SMS dialog anywhere on screen (over the window, or in a page's view).
  static std::shared_ptr<TVQLoginVerifyAlertView> smsDialogIn(const ui::ViewPtr& view) {
    if (!view || view->isHidden()) return nullptr;
    if (auto dialog = std::dynamic_pointer_cast<TVQLoginVerifyAlertView>(view)) return dialog;
    for (const auto& sub : view->subviews())
      if (auto dialog = smsDialogIn(sub)) return dialog;
    return nullptr;
  }
  void answerSmsDialog() {
    ASSERT_TRUE(waitFor([this] { return smsDialogIn(window) != nullptr; }));
    ASSERT_TRUE(ui::input::typeText(services->lastSmsCode("13800000001").value_or("")));
  }

  // The texts of the notices shown over a view.
  static std::vector<std::string> notices(const ui::ViewPtr& view) {
    std::vector<std::string> texts;
    for (const auto& sub : view->subviews())
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(sub); hud && !hud->isHidden())
        texts.push_back(hud->labelText().value_or(hud->detailsLabelText().value_or("")));
    return texts;
  }
  static bool hasNotice(const ui::ViewPtr& view, const std::string& text) {
    auto shown = notices(view);
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }
  static std::shared_ptr<ui::AlertPanel> alertTitled(const std::string& title) {
    for (const auto& panel : ui::AlertPanel::visiblePanels())
      if (panel->title() == title) return panel;
    return nullptr;
  }
  bool missionReported(const std::string& action) {
    return !services->context()
                .store()
                .query("SELECT 1 FROM community_task_done WHERE action = ?", nlohmann::json::array({action}))
                .empty();
  }

  std::unique_ptr<services::KestrelServices> services;
};

}  // namespace test
