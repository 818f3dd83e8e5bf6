#pragma once
// The app's root: a tab bar controller whose tab taps are remembered for the next launch.
#include <memory>

#include "platform/ui/controllers/tab_bar_controller.h"

namespace ui {
class Toolbar;
}

class TVQBaseTabBarController : public ui::TabBarController {
 public:
  // The user-defaults key of the tab last tapped, read once at launch.
  static constexpr const char* kTabNumKey = "UserPreferenceTabNumKey";
  // Posted with the tapped tab's index as its object (a std::shared_ptr<long>).
  static constexpr const char* kSelectItemNotification = "BaseTabBarControllerTabBarSelectItemNotification";

  TVQBaseTabBarController();

  // A blurred backdrop the size of the tab bar, made on first use.
  const std::shared_ptr<ui::Toolbar>& toolbar();
  void setToolbar(std::shared_ptr<ui::Toolbar> toolbar) { toolbar_ = std::move(toolbar); }

  bool shouldAutorotate() const override { return false; }
  unsigned supportedInterfaceOrientations() const override;

  // A tapped tab (also the selected one again): stores its index and posts it.
  void tabBarDidSelectItem(ui::TabBar& tabBar, ui::TabBarItem& item) override;
  void viewDidLoad() override;

 private:
  std::shared_ptr<ui::Toolbar> toolbar_;
};
