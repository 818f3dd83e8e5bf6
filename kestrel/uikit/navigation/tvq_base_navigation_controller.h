#pragma once
// The navigation controller around every tab root and most modal screens: it asks for the
// status bar style that its screens set on it and rotates as its top screen allows.
#include "platform/ui/controllers/navigation_controller.h"

class TVQBaseNavigationController : public ui::NavigationController {
 public:
  explicit TVQBaseNavigationController(ui::ViewControllerPtr root = nullptr);

  ui::StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  // Stores the style and updates the status bar at once.
  void setStatusBarStyle(ui::StatusBarStyle style);

  // The stored style; light while a screen made the bar black.
  ui::StatusBarStyle preferredStatusBarStyle() const override;
  bool shouldAutorotate() const override;
  unsigned supportedInterfaceOrientations() const override;
  ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
    return ui::InterfaceOrientation::Portrait;
  }

 private:
  ui::StatusBarStyle statusBarStyle_ = ui::StatusBarStyle::Default;
};
