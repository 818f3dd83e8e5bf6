// The tour's stops for the welcome page's activity and the skin chooser (the launch's own
// version offer and welcome page come first, in tour.cpp).
#include "apps/kestrel/kestrel_program.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "kestrel/shell/skin/tvq_game_skin_controller.h"
#include "kestrel/shell/welcome/tvq_welcome_view.h"
#include "kestrel/uikit/navigation/page_names.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/window/window.h"

namespace kestrel_program {

bool tourShellScreens(const std::shared_ptr<AppDelegate>& app, const std::function<bool(const std::string&)>& shoot) {
  bool ok = true;
  auto window = app->window();
  if (!window) return false;

  // The welcome page: the day's activity once its package is unpacked (the first welcome view
  // fetches it), else the banner or the default picture.
  auto first = TVQWelcomeView::initWithFrame(window->bounds());
  window->addSubview(first);
  for (int i = 0; i < 20 && !first->hasActivityPage(); ++i) settle(0.25);
  first->removeFromSuperview();
  auto welcome = TVQWelcomeView::initWithFrame(window->bounds());
  window->addSubview(welcome);
  settle(0.5);
  ok = shoot(welcome->activityItem() ? "welcome-activity" : "welcome-default") && ok;
  welcome->removeFromSuperview();

  // The skin chooser, as the personal tab opens it.
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(app->tabBarController()
                                                                            ? app->tabBarController()->selectedViewController()
                                                                            : nullptr);
  if (navigation) {
    auto chooser = ui::ViewController::create(page_names::kSkinChooser);
    if (chooser) {
      chooser->setHidesBottomBarWhenPushed(true);
      navigation->pushViewController(chooser, false);
      settle(0.3);
      ok = shoot("skin-chooser") && ok;
      navigation->popToRootViewController(false);
    }
  }
  return ok;
}

}  // namespace kestrel_program
