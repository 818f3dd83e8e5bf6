#pragma once
// A tab bar controller: a row of tabs (each child's tab bar item) along the bottom, 49
// points high, and the selected child's view above or under it. A tap on a tab asks the
// delegate whether to select its controller; tabBarDidSelectItem hears of it while the tab
// left is still selected, then the selection switches the children's lifecycle at once (no
// animation) and the delegate's did-select follows. A tap on the selected tab selects it
// again: its navigation stack pops to the root.
// Selecting in code tells nobody.
#include <memory>
#include <vector>

#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/view_controller.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  static std::shared_ptr<TabBarController> make() { return std::make_shared<TabBarController>(); }

  const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
  // -1 with no controllers.
  long selectedIndex() const { return selected_; }
  // Ignored outside the controllers.
  void setSelectedIndex(long index);
  ViewControllerPtr selectedViewController() const;
  void setSelectedViewController(const ViewControllerPtr& controller);
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }

  // A tab was tapped and is about to be selected (also the selected one again: then its index
  // is selectedIndex()); for subclasses.
  virtual void tabBarDidSelectItem(TabBar& /*tabBar*/, TabBarItem& /*item*/) {}
  // What a tap on tab `index` does.
  void tapTab(size_t index);

  // The children's tab bar items changed.
  void refreshItems();
  // Hides the tab bar while the selected navigation stack hides the bottom bar.
  void updateTabBarVisibility();

  ViewControllerPtr childViewControllerForStatusBarStyle() const override { return selectedViewController(); }
  ViewControllerPtr childViewControllerForStatusBarHidden() const override { return selectedViewController(); }
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
  void viewDidLoad() override;

 protected:
  void layoutChildren() override;
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  void select(long index);

  std::vector<ViewControllerPtr> controllers_;
  long selected_ = -1;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
  std::shared_ptr<TabBar> tabBar_;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

}  // namespace ui
