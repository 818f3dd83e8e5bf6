/*
 * Keeps child controllers as tabs and shows only the selected child's view, inserted just under
 * the tab bar. setViewControllers reconciles old and new children, then restores or makes a
 * selection through select. select swaps the visible child and, because automatic appearance
 * forwarding is off, drives each child's begin and end appearance calls itself, but only while the
 * tab controller is itself shown. tapTab adds the delegate's veto and notifications on top of
 * select. layoutChildren pins the bar to the bottom and sizes the child by the extended-layout
 * rules.
 */
#include "platform/ui/controllers/tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/controllers/navigation_controller.h"

namespace ui {

TabBarController::TabBarController() { tabBar_ = TabBar::make(); }

void TabBarController::viewDidLoad() {
  ViewController::viewDidLoad();
  std::weak_ptr<TabBarController> weak = sharedAs<TabBarController>();
  tabBar_->setSelectAction([weak](size_t index) {
    if (auto tabs = weak.lock()) tabs->tapTab(index);
  });
  view()->addSubview(tabBar_);
  refreshItems();
}

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool) {
  // Loads the view first, so viewDidLoad has added the tab bar before any child view is inserted
  // below it.
  view();
  // Null entries are dropped, so every later loop can dereference each controller.
  std::erase(controllers, nullptr);
  auto old = selectedViewController();
  bool shown = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
  for (const auto& c : controllers_) {
    if (std::find(controllers.begin(), controllers.end(), c) != controllers.end()) continue;
    // The selected child that is leaving gets its disappear calls at once, since this controller
    // forwards appearance by hand.
    if (c == old && shown) {
      c->beginAppearanceTransition(false, false);
      c->endAppearanceTransition();
    }
    c->willMoveToParentViewController(nullptr);
    // A view is detached only if it is in this controller's view.
    if (auto v = c->viewIfLoaded(); v && v->superview() == view()) v->removeFromSuperview();
    c->removeFromParentViewController();
  }
  auto self = sharedAs<ViewController>();
  for (const auto& c : controllers) {
    // Children that stay are skipped, so they do not get will/did-move calls again.
    if (c->parentViewController() == self) continue;
    addChildViewController(c);
    c->didMoveToParentViewController(self);
  }
  controllers_ = std::move(controllers);
  // The index of the previously selected controller in the new list; -1 when nothing was selected.
  long keep = old ? static_cast<long>(std::find(controllers_.begin(), controllers_.end(), old) - controllers_.begin()) : -1;
  // Reset before refreshItems so that it marks no stale item and so that select below never treats
  // the index as already selected.
  selected_ = -1;
  refreshItems();
  // The old selection stays and its view is still in place: only the index moves, with no
  // appearance calls. For example, the old selection was at 2 and is now at 0, so selected_
  // becomes 0.
  if (keep >= 0 && keep < static_cast<long>(controllers_.size()) && old->viewIfLoaded() &&
      old->viewIfLoaded()->superview() == view()) {
    selected_ = keep;
    tabBar_->setSelectedItem(controllers_[keep]->tabBarItem());
  } else if (!controllers_.empty()) {
    // With no previous selection keep is -1 and the first tab is selected.
    select(std::max(0L, keep));
  }
}

ViewControllerPtr TabBarController::selectedViewController() const {
  // Any index outside the list, including -1, gives null.
  if (selected_ < 0 || selected_ >= static_cast<long>(controllers_.size())) return nullptr;
  return controllers_[static_cast<size_t>(selected_)];
}

void TabBarController::setSelectedIndex(long index) {
  // Out-of-range indices are ignored rather than passed on to select, which indexes without a
  // check.
  if (index < 0 || index >= static_cast<long>(controllers_.size())) return;
  select(index);
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& controller) {
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) select(static_cast<long>(it - controllers_.begin()));
}

void TabBarController::select(long index) {
  // select needs the tab bar to be in the view, since the child view is inserted below it.
  view();
  // Selecting the current tab again does nothing here; the pop to root on a repeated tap is
  // handled in tapTab.
  if (index == selected_) return;
  auto from = selectedViewController();
  auto to = controllers_[static_cast<size_t>(index)];
  bool shown = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
  // Begin calls come before the view swap and end calls after it, and only while this controller
  // is appearing or has appeared.
  if (shown) {
    if (from) from->beginAppearanceTransition(false, false);
    to->beginAppearanceTransition(true, false);
  }
  selected_ = index;
  if (from && from->viewIfLoaded()) from->viewIfLoaded()->removeFromSuperview();
  view()->insertSubviewBelow(to->view(), tabBar_);
  tabBar_->setSelectedItem(to->tabBarItem());
  // The bar may hide or show depending on the newly selected navigation stack, and the layout
  // below depends on that.
  updateTabBarVisibility();
  layoutChildren();
  if (shown) {
    if (from) from->endAppearanceTransition();
    to->endAppearanceTransition();
    // The status bar follows the selected child, which is the status bar child named in the
    // header.
    updateStatusBarAppearance();
  }
}

void TabBarController::tapTab(size_t index) {
  // A tap beyond the list is ignored.
  if (index >= controllers_.size()) return;
  auto self = sharedAs<TabBarController>();
  auto to = controllers_[index];
  // A veto stops everything: no hook, no selection, no did-select.
  if (auto d = delegate(); d && !d->shouldSelectViewController(*self, *to)) return;
  // The hook hears of the tap before the switch: the tab it leaves is still the selected one
  // (a tap on the selected tab is its own index).
  tabBarDidSelectItem(*tabBar_, *to->tabBarItem());
  // A tap on the selected tab pops its navigation stack to the root, animated; other controllers
  // are left as they are.
  if (static_cast<long>(index) == selected_) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(to)) nav->popToRootViewController(true);
  } else {
    select(static_cast<long>(index));
  }
  // did-select is sent for a repeated tap too.
  if (auto d = delegate()) d->didSelectViewController(*self, *to);
}

void TabBarController::refreshItems() {
  std::vector<TabBarItemPtr> items;
  for (const auto& c : controllers_) items.push_back(c->tabBarItem());
  // The items are set only when they differ, so an unchanged list is not reset on the bar.
  if (items != tabBar_->items()) tabBar_->setItems(items);
  if (auto s = selectedViewController()) tabBar_->setSelectedItem(s->tabBarItem());
}

void TabBarController::updateTabBarVisibility() {
  auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
  bool hide = nav && nav->hidesBottomBar();
  // Layout is requested on both views only when the hidden state actually flips.
  if (tabBar_->isHidden() != hide) {
    tabBar_->setHidden(hide);
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
    if (nav && nav->viewIfLoaded()) nav->viewIfLoaded()->setNeedsLayout();
  }
}

std::vector<ViewControllerPtr> TabBarController::appearanceChildren() const {
  // Only the selected child gets forwarded appearance calls.
  if (auto s = selectedViewController()) return {s};
  return {};
}

void TabBarController::layoutChildren() {
  auto v = viewIfLoaded();
  if (!v) return;
  Rect b = v->bounds();
  // The bar sits along the bottom edge; for example, bounds 320×568 put it at y = 568 −
  // TabBar::kHeight.
  tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
  // The bar is kept as the front subview, so the child view never covers it.
  if (v->subviews().empty() || v->subviews().back() != tabBar_) v->bringSubviewToFront(tabBar_);
  auto child = selectedViewController();
  if (!child) return;
  if (child->view()->superview() != v) v->insertSubviewBelow(child->view(), tabBar_);
  // A navigation controller places its own children around the tab bar.
  bool nav = std::dynamic_pointer_cast<NavigationController>(child) != nullptr;
  // The child runs under the bar when it is a navigation controller, or when it extends its bottom
  // edge and the bar is translucent or the child also extends under opaque bars.
  bool extend = nav || ((child->edgesForExtendedLayout() & RectEdge::Bottom) &&
                        (tabBar_->isTranslucent() || child->extendedLayoutIncludesOpaqueBars()));
  double bar = tabBar_->isHidden() ? 0 : TabBar::kHeight;
  double height = extend ? b.height() : b.height() - bar;
  // Worked example with the bar shown: when the child does not extend, its height is b.height −
  // kHeight and coveredBottom is 0; when a non-navigation child extends, its height is b.height
  // and its bottom inset grows by kHeight; when the child is a navigation controller, its height
  // is b.height and the inset is 0.
  placeChild(child, v, Rect(0, 0, b.width(), height), 0, nav || !extend ? 0 : bar);
}

}  // namespace ui
