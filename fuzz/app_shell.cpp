#include "fuzz/app_shell.h"

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "kestrel/app/app_classes.h"
#include "kestrel/app/app_delegate.h"
#include "kestrel/app/tvq_base_tab_bar_controller.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/nib.h"

namespace fuzz {

namespace {

void returnToTabsOf(const AppDelegate& app) {
  auto tabs = app.tabBarController();
  if (!tabs) return;
  for (int depth = 0; depth < 8 && tabs->presentedViewController(); ++depth) {
    tabs->dismissViewController(false);
    settle();
  }
  for (const auto& controller : tabs->viewControllers()) {
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
      if (navigation->presentedViewController()) navigation->dismissViewController(false);
      navigation->popToRootViewController(false);
    }
  }
  // Animations and timers the opened pages started run out.
  base::RunLoop::main().advance(5);
  settle();
}

}  // namespace

const std::shared_ptr<AppDelegate>& launchedApp() {
  static const std::shared_ptr<AppDelegate> app = [] {
    environment();
    registerKestrelClasses();
    auto made = AppDelegate::make();
    made->setRedirectsOutput(false);
    made->didFinishLaunchingWithOptions(nullptr);
    settle();
    return made;
  }();
  static const bool started = [] {
    // What a first launch shows after a while (the welcome page's end, the first-run sheet)
    // comes and goes before the first input.
    base::RunLoop::main().advance(10);
    returnToTabsOf(*app);
    return true;
  }();
  (void)started;
  return app;
}

void noteTopScreen() {
  // Pushes and presentations finish their transitions first.
  base::RunLoop::main().advance(1);
  settle();
  auto tabs = launchedApp()->tabBarController();
  if (!tabs) return;
  ui::ViewControllerPtr top = tabs->presentedViewController();
  if (!top) {
    top = tabs->selectedViewController();
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(top)) top = navigation->topViewController();
  }
  note("tab " + std::to_string(tabs->selectedIndex()) + ", " + (top ? ui::classNameOf(*top) : std::string("nothing")));
}

void returnToTabs() { returnToTabsOf(*launchedApp()); }

}  // namespace fuzz
