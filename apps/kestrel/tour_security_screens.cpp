// The tour's stops for the security pages the tools tab opens: the token settings page, the
// game protection page, the QR-code scanner and its confirmation page.
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/security/controllers/security_controllers.h"
#include "kestrel/security/controllers/tvq_zbar_controllers.h"
#include "kestrel/shell/app/app_delegate.h"
#include "kestrel/shell/app/tvq_base_tab_bar_controller.h"
#include "platform/ui/controllers/navigation_controller.h"

namespace kestrel_program {

bool tourSecurityScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  registerSecurityControllers();
  auto tabs = app->tabBarController();
  if (!tabs) return false;
  long start = tabs->selectedIndex();
  tabs->setSelectedIndex(2);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!navigation) return false;
  bool ok = true;
  auto visit = [&](const ui::ViewControllerPtr& page, const std::string& name) {
    if (!page) return;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, false);
    settle(1.0);
    ok = shootLoggedIn(app, shoot, name) && ok;
  };
  visit(ui::ViewController::create("TVQSecretViewController"), "security-token-settings");
  navigation->popToRootViewController(false);
  visit(ui::ViewController::create("TVQGameProtectViewController"), "security-game-protection");
  navigation->popToRootViewController(false);
  visit(ui::ViewController::create("TVQZbarIos7ViewController"), "security-scanner");
  auto confirm = std::make_shared<TVQZbarLoginViewController>();
  confirm->setSerial(482913);
  visit(confirm, "security-qr-confirmation");
  navigation->popToRootViewController(false);
  settle(0.3);
  tabs->setSelectedIndex(start);
  return ok;
}

}  // namespace kestrel_program
