#pragma once
// A navigation controller: a stack of controllers, the top one shown under a navigation
// bar (each controller's navigation item pushed on the bar) with an optional toolbar at the
// bottom. Pushing and popping move the controllers' views and drive their lifecycle in the
// order described in view_controller.h; the back button and the swipe back pop.
//
// The bar sits below the status bar (20 points unless it is hidden), 44 points high. A
// child that does not extend under the bar starts below it. Inside a tab bar controller the
// tab bar hides while a controller above the root that hides the bottom bar when pushed is
// in the stack.
//
// Two pans pop the top controller when they end after moving right by more than a third of
// the width (or faster than 500 points per second): the interactive pop from the left 20
// points of the screen and the full-screen pop from anywhere. Each begins only with two or
// more controllers on the stack, when the top one has not disabled them, moving mostly
// rightwards; turning a recogniser off (setEnabled(false)) switches that pop off.
//
// While an animated push or pop runs (0.35 s) the controller's view takes no touches: they land
// on it and go no further, so neither its pages, nor its bar's back button, nor a view behind it
// hears them. A second tap on back or on a row that pushes, given before the first transition
// ends, does nothing. The tab bar, outside this view, stays live.
#include <memory>
#include <vector>

#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/gestures/recognizers.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

class NavigationController : public ViewController {
 public:
  static constexpr double kTransitionDuration = 0.35;

  NavigationController();
  explicit NavigationController(ViewControllerPtr root);
  static std::shared_ptr<NavigationController> make(ViewControllerPtr root = nullptr) {
    return std::make_shared<NavigationController>(std::move(root));
  }

  // ---- Stack -----------------------------------------------------------------------------
  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
  ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The controller the top one presents, else the top one.
  ViewControllerPtr visibleViewController() const;
  // Ignored (and logged) for a controller already in a container or presented.
  void pushViewController(const ViewControllerPtr& controller, bool animated);
  // Null with one controller or none.
  ViewControllerPtr popViewController(bool animated);
  // The controllers taken off (empty when `controller` is not in the stack).
  std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller, bool animated);
  std::vector<ViewControllerPtr> popToRootViewController(bool animated);

  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Bars ------------------------------------------------------------------------------
  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  const std::shared_ptr<PanGestureRecognizer>& interactivePopGestureRecognizer() const { return edgePop_; }
  const std::shared_ptr<PanGestureRecognizer>& fullScreenPopGestureRecognizer() const { return fullPop_; }
  // Whether a controller above the root that hides the bottom bar is in the stack.
  bool hidesBottomBar() const;

  // The bar's style decides by default: light content on a black bar.
  StatusBarStyle preferredStatusBarStyle() const override;
  ViewControllerPtr childViewControllerForStatusBarHidden() const override { return topViewController(); }
  bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
  void loadView() override;
  void viewDidLoad() override;
  // An animated push or pop is running: touches on the controller's view go nowhere.
  bool isAnimatingTransition() const { return animating_; }

 protected:
  void layoutChildren() override;
  std::vector<ViewControllerPtr> appearanceChildren() const override;

 private:
  class PopPan;
  class StackView;
  void attach(const ViewControllerPtr& controller);
  void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool push, bool animated,
                  std::vector<ViewControllerPtr> entering, std::vector<ViewControllerPtr> leaving);
  void relayoutTabBar();
  bool onScreen() const;
  Rect childFrame(const ViewControllerPtr& child, double& coveredTop, double& coveredBottom) const;

  std::vector<ViewControllerPtr> stack_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  bool barHidden_ = false, toolbarHidden_ = true;
  std::shared_ptr<PanGestureRecognizer> edgePop_, fullPop_;
  ViewControllerPtr leavingTop_;  // the previous top while a transition shows both
  bool animating_ = false;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
