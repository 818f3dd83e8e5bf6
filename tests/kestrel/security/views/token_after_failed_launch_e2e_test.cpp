// The whole app launched while the token service fails, then the service answering again: the
// password strip, the token settings page and the game protection page get the token without a
// restart, and the settings page's clock correction tells a refused time request as a failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrel/app/app_delegate.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/security/controllers/tvq_game_protect_view_controller.h"
#include "kestrel/security/controllers/tvq_secret_view_controller.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/uikit/hud/tvq_refresh_view.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/testing/input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "services/core/context.h"
#include "services/core/faults.h"
#include "services/kestrel_services.h"
#include "tests/kestrel/crawl/crawl_app.h"
#include "tests/kestrel/security/views/security_test_support.h"

namespace {

using FaultKind = services::Fault::Kind;

class TokenAfterFailedLaunchTest : public crawl::DeadControlsTest {
 protected:
  // Every reply of the token service fails from before the launch: its downloads at launch and
  // whenever asked again meanwhile.
  void beforeLaunch() override { services().injectFault("token", {FaultKind::Status, 100000, "500"}); }

  std::shared_ptr<TVQGameToolHomeViewController> toolsHome() {
    auto stack = selectTab(2);
    waitFor([] { return false; }, 1);
    return stack ? std::dynamic_pointer_cast<TVQGameToolHomeViewController>(stack->viewControllers().front()) : nullptr;
  }
  template <class Page>
  std::shared_ptr<Page> top() {
    auto stack = navigation(2);
    return stack ? std::dynamic_pointer_cast<Page>(stack->topViewController()) : nullptr;
  }
  void back() {
    navigation(2)->popViewController(false);
    waitFor([] { return false; }, 1);
  }
  static std::string digits(TVQGameToolHomeViewController& home) {
    return test::stripDigits(*home.secretToolView()->numberPropgressView());
  }
  // The texts of the notices showing anywhere.
  static std::vector<std::string> notices() {
    std::vector<std::string> texts;
    std::function<void(const ui::ViewPtr&)> collect = [&](const ui::ViewPtr& view) {
      if (!view || view->isHidden()) return;
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view); hud && hud->isShowing()) {
        if (hud->labelText() && !hud->labelText()->empty()) texts.push_back(*hud->labelText());
        if (hud->detailsLabelText() && !hud->detailsLabelText()->empty()) texts.push_back(*hud->detailsLabelText());
      }
      for (const auto& sub : view->subviews()) collect(sub);
    };
    for (const auto& window : ui::Application::shared()->windows()) collect(window);
    return texts;
  }
  static bool shows(const std::string& text) {
    auto shown = notices();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }
  static std::shared_ptr<TVQRefreshView> failureView(const ui::ViewPtr& view) {
    if (!view || view->isHidden()) return nullptr;
    if (auto failed = std::dynamic_pointer_cast<TVQRefreshView>(view)) return failed;
    for (const auto& sub : view->subviews()) {
      if (auto failed = failureView(sub)) return failed;
    }
    return nullptr;
  }
  bool tapTimeRow(TVQSecretViewController& page) {
    auto row = page.tableView()->cellForRowAtIndexPath(ui::IndexPath{TVQSecretViewController::kTokenSection, 0});
    return row && ui::input::tap(row);
  }
};

TEST_F(TokenAfterFailedLaunchTest, TheTokenComesToEveryScreenOnceTheServiceAnswersAgain) {
  auto tokens = TVQAuthTokenManager::sharedManager();
  ASSERT_FALSE(tokens->token());
  auto home = toolsHome();
  ASSERT_TRUE(home);
  const std::string without = digits(*home);

  // Without a token: the settings page says its serial is being fetched, and the game protection
  // page says the network failed.
  ASSERT_TRUE(ui::input::tap(home->secretToolView()));
  ASSERT_TRUE(waitFor([&] { return top<TVQSecretViewController>() != nullptr; }, 3));
  auto settings = top<TVQSecretViewController>();
  waitFor([] { return false; }, 2);
  EXPECT_EQ(settings->snLabel()->text(), "序列号：正在获取");
  back();
  ASSERT_TRUE(ui::input::tap(home->secretToolView()->scanButton()));
  ASSERT_TRUE(waitFor([&] { return top<TVQGameProtectViewController>() != nullptr; }, 3));
  auto protection = top<TVQGameProtectViewController>();
  ASSERT_TRUE(waitFor([&] { return failureView(protection->view()) != nullptr; }, 15));

  // The service answers again. A tap on the failure view brings the page's games; nobody
  // restarts anything.
  services().context().faults().clear();
  ASSERT_TRUE(ui::input::tap(failureView(protection->view())));
  ASSERT_TRUE(waitFor(
      [&] { return tokens->token() && !failureView(protection->view()) && !protection->dataSource().empty(); }, 10));

  // Back on the tools home, the strip shows the token's password.
  back();
  ASSERT_TRUE(waitFor([&] { return digits(*home) == tokens->token()->genOTP(); }, 3))
      << digits(*home) << " was " << without;

  // The settings page shows its serial, and its time row corrects the clock.
  ASSERT_TRUE(ui::input::tap(home->secretToolView()));
  ASSERT_TRUE(waitFor([&] { return top<TVQSecretViewController>() != nullptr; }, 3));
  settings = top<TVQSecretViewController>();
  ASSERT_TRUE(waitFor([&] { return settings->snLabel()->text() == "序列号：" + *tokens->token()->SN; }, 3))
      << settings->snLabel()->text();
  ASSERT_TRUE(waitFor([&] { return !settings->isBinding(); }, 5));
  ASSERT_TRUE(tapTimeRow(*settings));
  ASSERT_TRUE(waitFor([] { return shows("校准成功"); }, 5)) << ::testing::PrintToString(notices());

  // A time request the service refuses (500, with a Date all the same) is no correction.
  waitFor([] { return notices().empty(); }, 5);
  services().injectFault("token", {FaultKind::Status, 1, "500"});
  ASSERT_TRUE(tapTimeRow(*settings));
  ASSERT_TRUE(waitFor([] { return !notices().empty(); }, 5));
  EXPECT_FALSE(shows("校准成功")) << ::testing::PrintToString(notices());
}

// A page built while the token was missing takes it when it comes, with nobody touching it: the
// strip on the tools home renews on its own once the service answers again.
TEST_F(TokenAfterFailedLaunchTest, TheStripShownMeanwhileTakesTheTokenByItself) {
  auto home = toolsHome();
  ASSERT_TRUE(home);
  waitFor([] { return false; }, 40);  // past every early asking again
  auto tokens = TVQAuthTokenManager::sharedManager();
  ASSERT_FALSE(tokens->token());
  services().context().faults().clear();
  ASSERT_TRUE(waitFor([&] { return tokens->token() && digits(*home) == tokens->token()->genOTP(); }, 31));
}

}  // namespace
