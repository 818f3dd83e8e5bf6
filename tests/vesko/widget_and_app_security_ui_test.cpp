// The widget and the running app together: the widget's scan tap opens the app's QR-code
// scanner, and the app's password strip shows the digits the widget shows at each moment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/login/shell_account_session.h"
#include "platform/base/clock.h"
#include "platform/extension/url_handlers.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/vesko/widget_test_support.h"

namespace {

using vesko_test::keyBytes;
using vesko_test::kSerial;

class WidgetAndAppSecurityTest : public vesko_test::WidgetTest {
 protected:
  void becomeKestrel() {
    becomeApp();
    registerCoreModels();
    installShellAccountSession();
    registerSecurityControllers();
  }
  static std::string stripDigits(const TVQGameSecretToolView& strip) {
    std::string digits;
    for (size_t i = 0; i < 6; ++i) {
      digits += strip.numberPropgressView()->tile(i)->numberButton()->title(ui::ControlState::Normal).value_or("?");
    }
    return digits;
  }
};

TEST_F(WidgetAndAppSecurityTest, TheWidgetsScanTapOpensTheScannerInTheRunningApp) {
  // The app's handler for "vesko" is registered; the widget taps its scan button.
  auto program = root() + "/kestrel-program";
  base::files::writeAtomic(program, "#!/bin/sh\n", 0755);
  ASSERT_TRUE(ext::URLHandlerRegistry(root() + "/groups").registerHandler("vesko", {{program}}));
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  showWidget();
  runUntilIdle();
  ASSERT_TRUE(ui::input::tap(toolView()->scanButton()));
  runUntilIdle();

  // The running app, with a player logged in, takes the link from its inbox.
  becomeKestrel();
  auto user = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>();
  user->account = "kestrel01";
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  accounts->addUsetItem(user);
  accounts->setCurrentUser(user);
  auto app = AppDelegate::make();
  app->setRedirectsOutput(false);
  app->didFinishLaunchingWithOptions(nullptr);
  runUntilIdle();
  auto receiver = ext::URLReceiver::claim(
      "vesko", [](const std::string& url, const std::string& source) { ui::Application::shared()->handleIncomingURL(url, source); },
      root() + "/groups", false);
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver->receive(), 1);
  advance(1);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(app->tabBarController()->selectedViewController());
  ASSERT_TRUE(navigation);
  auto scanner = std::dynamic_pointer_cast<TVQZbarIos7ViewController>(navigation->topViewController());
  ASSERT_TRUE(scanner);
  EXPECT_EQ(scanner->title(), "安全登录");
  EXPECT_EQ(scanner->zbarView()->accountArray().size(), 1u);
}

TEST_F(WidgetAndAppSecurityTest, TheAppsStripAndTheWidgetShowTheSameDigitsAtTheSameMoments) {
  ASSERT_TRUE(SharedTokenStore::save(kSerial, keyBytes()));
  double start = base::Clock::now();
  struct Sample {
    std::string digits;
    std::int64_t left;
  };
  std::vector<Sample> widget;
  showWidget();
  runUntilIdle();
  advance(0.5);
  for (int second = 0; second < 70; ++second) {
    widget.push_back({digits(), toolView()->passworldMaxUpdateTime()});
    advance(1);
  }

  // The app on the same home, from the same moment.
  becomeKestrel();
  base::Clock::setVirtualWallTime(start);
  auto window = ui::Window::make();
  window->makeKeyAndVisible();
  auto strip = TVQGameSecretToolView::make(ui::Rect(0, 64, 375, TVQGameSecretToolView::kHeight));
  window->addSubview(strip);
  TVQGameSecretToolViews::connectTokenRenewal(strip);
  runUntilIdle();
  advance(0.5);
  int compared = 0;
  for (const auto& sample : widget) {
    // The widget turns its digits over on the tick after a period ends; that second is left out.
    if (sample.left > 0) {
      EXPECT_EQ(stripDigits(*strip), sample.digits) << "second " << compared;
      ++compared;
    }
    advance(1);
  }
  EXPECT_GE(compared, 65);
}

}  // namespace
