/*
 * Root tab bar controller with a clear background, a non-interactive toolbar backdrop made on
 * first use, no autorotation, and a tap handler that saves the tapped tab's index to user defaults
 * and then broadcasts it.
 */
#include "kestrel/app/tvq_base_tab_bar_controller.h"

#include "platform/base/notification_center.h"
#include "platform/base/user_defaults.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/window/window.h"

TVQBaseTabBarController::TVQBaseTabBarController() = default;

void TVQBaseTabBarController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::clear());
}

const std::shared_ptr<ui::Toolbar>& TVQBaseTabBarController::toolbar() {
  if (!toolbar_) {
    // Sized once from the view's width at first use; later width changes do not resize it.
    toolbar_ = std::make_shared<ui::Toolbar>(ui::Rect(0, 0, view()->bounds().size.width, ui::TabBar::kHeight));
    toolbar_->setBarStyle(ui::BarStyle::Default);
    toolbar_->setTranslucent(true);
    toolbar_->setUserInteractionEnabled(false);
  }
  return toolbar_;
}

unsigned TVQBaseTabBarController::supportedInterfaceOrientations() const {
  return ui::OrientationMask::AllButUpsideDown;
}

void TVQBaseTabBarController::tabBarDidSelectItem(ui::TabBar& tabBar, ui::TabBarItem& item) {
  const auto& items = tabBar.items();
  long index = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() == &item) index = static_cast<long>(i);
  }
  // An item that is not in this bar stores and posts nothing.
  if (index < 0) return;
  base::UserDefaults::standard()->setInteger(kTabNumKey, index);
  base::NotificationCenter::defaultCenter().post(kSelectItemNotification, std::make_shared<long>(index));
}
