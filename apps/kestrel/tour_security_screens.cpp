// The tour's stops for the security pages the tools tab opens: the token settings page, the
// game protection page, the QR-code scanner and its confirmation page, drawn once the app's
// token is bound to the logged-in player's passport (with the code of the SMS banner).
#include <cstdio>
#include <optional>
#include <regex>

#include <nlohmann/json.hpp>

#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/config.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/sdk/push.h"
#include "platform/ui/components/notification_banner.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/testing/input.h"

namespace kestrel_program {

namespace {

// The code of the SMS that arrives on the phone's banner, read as the player reads it (the
// banner drawn, then tapped away).
std::optional<std::string> tourSmsCode(const std::function<bool(const std::string&)>& shoot, bool& ok) {
  auto& banner = ui::NotificationBanner::shared();
  sdk::PushService::shared()->poll();
  bool shown = tourWait("security-sms-banner", [&banner] { return banner.isVisible(); });
  sendSmsTo("");  // no other banner over the later pages
  if (!shown) return std::nullopt;
  // Read before the picture is taken: its check of a still screen lets the banner go.
  std::string text = banner.textLabel()->text();
  ok = shoot("security-sms-banner") && ok;
  std::smatch code;
  bool found = std::regex_search(text, code, std::regex("[0-9]{6}"));
  if (banner.isVisible()) ui::input::tap(banner.window());
  return found ? std::optional<std::string>(code.str()) : std::nullopt;
}

// Binds the app's token to the logged-in passport as the token pages do (kit_samples::bindToken);
// the passport's SMS comes to this device's banner, where the tour reads its code.
bool bindTourToken(const std::function<bool(const std::string&)>& shoot, bool& ok) {
  if (!sendSmsTo(sdk::PushService::shared()->deviceToken())) return false;
  bool bound = kit_samples::bindToken(
      base::Config::get("tour.phone", "13800000001"),
      [&shoot, &ok](const std::string&) { return tourSmsCode(shoot, ok); },
      [](const std::function<bool()>& done) { return tourWait("security-token-settings", done); });
  sendSmsTo("");  // no other banner over the later pages
  return bound;
}

}  // namespace

bool tourSecurityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerSecurityControllers();
  bool ok = true;
  bool bound = bindTourToken(shoot, ok);
  if (!bound) std::fprintf(stderr, "kestrel: the tour could not bind the token to its passport\n");
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  if (!navigation) return false;
  auto visit = [&](const ui::ViewControllerPtr& page, const std::string& name) {
    if (!page) return;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(1.0);
    ok = shootLoggedIn(app, shoot, name) && ok;
  };
  // The token settings and the game protection open from the tools tab's password strip, through
  // the login gate, as the player opens them.
  auto home = toolsHome(navigation);
  auto open = [&](const std::function<void()>& tap, const std::string& name) {
    if (!home) return;
    tap();
    settle(1.0);
    if (navigation->topViewController() == home) {
      std::fprintf(stderr, "kestrel: the tools tab opened no page for %s\n", name.c_str());
      ok = false;
      return;
    }
    ok = shootLoggedIn(app, shoot, name) && ok;
  };
  open([&] { home->secretToolView()->secretDidSelected(); }, "security-token-settings");
  // The SMS dialog the token pages open before a passport session, with a code typed.
  if (auto dialog = TVQLoginVerifyAlertView::showAlertViewInView(nullptr, nullptr)) {
    settle(0.5);
    ok = shoot("security-sms-dialog") && ok;
    dialog->removeFromSuperview();
    settle(0.3);
  }
  navigation->popToRootViewController(false);
  open([&] { home->secretToolView()->scanButtonClicked(); }, "security-game-protection");
  navigation->popToRootViewController(false);
  open([&] { home->navigationWithTargetIndex(TVQGameToolHomeViewController::Scan); }, "security-scanner");
  auto confirm = std::make_shared<TVQZbarLoginViewController>();
  confirm->setSerial(482913);
  visit(confirm, "security-qr-confirmation");
  navigation->popToRootViewController(false);
  settle(0.3);
  app->tabBarController()->setSelectedIndex(start);
  return ok && bound;
}

}  // namespace kestrel_program
