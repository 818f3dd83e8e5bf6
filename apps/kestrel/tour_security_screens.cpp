// The tour's stops for the security pages the tools tab opens: the token settings page, the
// game protection page, the QR-code scanner and its confirmation page, drawn once the app's
// token is bound to the logged-in player's passport.
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "apps/kestrel/kestrel_program.h"
#include "apps/kestrel/kit_samples.h"
#include "kestrel/games/controllers/tvq_game_tool_home_view_controller.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/security/views/tvq_game_secret_tool_view.h"
#include "kestrel/security/views/tvq_login_verify_alert_view.h"
#include "kestrel/shell/app/app_delegate.h"
#include "kestrel/shell/app/tvq_base_tab_bar_controller.h"
#include "platform/base/config.h"
#include "platform/base/json.h"
#include "platform/base/run_loop.h"
#include "platform/net/transport.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

namespace {

std::string& tourAddressesFile() {
  static std::string file;
  return file;
}

// Runs the main loop until `done` holds, at most `seconds`.
bool tourWait(const std::function<bool()>& done, double seconds = 20) {
  base::RunLoop::main().runUntil(done, seconds);
  return done();
}

// The last SMS code kestrel-services sent to `phone`, read at its admin endpoint: the tour's
// stand-in for the player reading the message on the phone.
std::optional<std::string> tourSmsCode(const std::string& phone) {
  net::Request request;
  request.method = "GET";
  request.url = base::Config::serviceAddress("account") + "_admin/sms?phone=" + phone;
  auto reply = sendAdminRequest(std::move(request), tourAddressesFile());
  if (!reply) return std::nullopt;
  const auto& got = *reply;
  if (got.error || got.response.statusCode != 200) return std::nullopt;
  auto body = base::JSON::parse(got.body);
  if (!body || !body->is_object() || !(*body)["code"].is_string()) return std::nullopt;
  return (*body)["code"].get<std::string>();
}

}  // namespace

void setTourAddressesFile(const std::string& addressesFile) { tourAddressesFile() = addressesFile; }

bool tourSecurityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerSecurityControllers();
  bool bound = kit_samples::bindToken(base::Config::get("tour.phone", "13800000001"), tourSmsCode,
                                      [](const std::function<bool()>& done) { return tourWait(done); });
  if (!bound) std::fprintf(stderr, "kestrel: the tour could not bind the token to its passport\n");
  long start = 0;
  auto navigation = showToolsTab(app, &start);
  if (!navigation) return false;
  bool ok = true;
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
