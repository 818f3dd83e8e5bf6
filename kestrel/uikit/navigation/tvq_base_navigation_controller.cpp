/*
 * Wraps screens in a navigation controller that reports the status bar style set on it, switching
 * to light content over a black navigation bar, and leaves rotation to its top screen.
 */
#include "kestrel/uikit/navigation/tvq_base_navigation_controller.h"

#include "platform/ui/window/window.h"

TVQBaseNavigationController::TVQBaseNavigationController(ui::ViewControllerPtr root)
    : ui::NavigationController(std::move(root)) {
  setStatusBarStyle(ui::StatusBarStyle::Default);
}

void TVQBaseNavigationController::setStatusBarStyle(ui::StatusBarStyle style) {
  statusBarStyle_ = style;
  setNeedsStatusBarAppearanceUpdate();
}

ui::StatusBarStyle TVQBaseNavigationController::preferredStatusBarStyle() const {
  return navigationBar()->barStyle() == ui::BarStyle::Black ? ui::StatusBarStyle::LightContent : statusBarStyle_;
}

bool TVQBaseNavigationController::shouldAutorotate() const {
  // With no screen on the stack, rotation is allowed.
  auto top = topViewController();
  return top ? top->shouldAutorotate() : true;
}

unsigned TVQBaseNavigationController::supportedInterfaceOrientations() const {
  return ui::OrientationMask::AllButUpsideDown;
}
