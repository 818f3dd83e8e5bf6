#pragma once
// View controllers: a root view loaded on first use, the appearance lifecycle, child
// controllers, modal presentation, and what containers read (navigation item, tab bar item,
// layout and status-bar preferences).
//
// Lifecycle. view() loads the view once: loadView (the nib named nibName, else a nib named
// like the class, else a plain view of the screen's size), then viewDidLoad. Appearance
// calls come in pairs — will-appear / did-appear, will-disappear / did-disappear — and
// never twice in a row; a parent's come before its children's. A controller that is the
// root of a window appears when its view is in a visible window and disappears when it
// leaves; containers (navigation, tab bar, page, pager, split) and presentations drive their
// children themselves in the platform's order:
//   push B on A:    A will-disappear, B will-appear, A did-disappear, B did-appear
//   pop B off A:    B will-disappear, A will-appear, B did-disappear, A did-appear
//   tab A → B:      A will-disappear, B will-appear, A did-disappear, B did-appear
//   present B on A: A will-disappear, B will-appear, B did-appear, A did-disappear
//   dismiss B:      B will-disappear, A will-appear, A did-appear, B did-disappear
// (presentations "over" a context leave A alone). The did-calls and completion blocks come
// after the transition's duration on the run loop's clock (push and pop 0.35 s, modal
// 0.4 s), or on the next turn of the main queue without animation. A new transition of the
// same container first finishes the one still running.
//
// Layout. viewWillLayoutSubviews and viewDidLayoutSubviews wrap every layout of the root
// view. Containers place their children by edgesForExtendedLayout: a child that extends
// under a translucent bar (or any bar with extendedLayoutIncludesOpaqueBars) starts under
// it, else below it; with automaticallyAdjustsScrollViewInsets a scroll view that is the
// child's view (or its first subview) gets the covered part as content inset. An appearing
// container places its children before and again after their will-appear, so that what a
// child set then (its bar see-through, say) is in its place by its did-appear.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/class_registry.h"
#include "platform/base/notification_center.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/window/window.h"

namespace ui {

class NavigationController;
class TabBarController;
class SplitViewController;
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

namespace RectEdge {
inline constexpr unsigned None = 0;
inline constexpr unsigned Top = 1u << 0;
inline constexpr unsigned Left = 1u << 1;
inline constexpr unsigned Bottom = 1u << 2;
inline constexpr unsigned Right = 1u << 3;
inline constexpr unsigned All = Top | Left | Bottom | Right;
}  // namespace RectEdge

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Custom, OverFullScreen,
                                    OverCurrentContext, Popover };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    base::kApplicationDidReceiveMemoryWarningNotification;

class ViewController : public ViewControllerBase, public NibObject {
 public:
  static constexpr double kModalTransitionDuration = 0.4;

  ViewController();
  explicit ViewController(std::string nibName);
  ~ViewController() override;
  static ViewControllerPtr make() { return std::make_shared<ViewController>(); }

  // ---- By class name ---------------------------------------------------------------------
  // A new controller of the class registered under the name (null when none is).
  static ViewControllerPtr create(const std::string& className);
  template <class T>
  static void registerClass(const std::string& name) {
    base::ClassRegistry::add<ViewController, T>(name);
    registerClassName(typeid(T), name);
  }
  std::string className() const { return ui::className(typeid(*this)); }

  // ---- View ------------------------------------------------------------------------------
  ViewPtr view() override;
  bool isViewLoaded() const { return view_ != nullptr; }
  const ViewPtr& viewIfLoaded() const { return view_; }
  void loadViewIfNeeded() { view(); }
  // Sets the root view (what loadView and nib builders do).
  void setView(ViewPtr view);
  virtual void loadView();
  virtual void viewDidLoad() {}
  const std::string& nibName() const { return nibName_; }
  const std::optional<std::string>& title() const { return title_; }
  // Also the navigation item's and the tab bar item's title.
  virtual void setTitle(std::optional<std::string> title);

  // ---- Appearance ------------------------------------------------------------------------
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}
  // Starts or ends an appearance change (for containers); repeated calls are ignored.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  AppearanceState appearanceState() const { return appearance_; }
  // How many times the controller began to appear, the showing under way included (1 from its
  // first will-appear on; 0 before it ever appeared).
  long appearancesBegun() const { return appearancesBegun_; }
  // Whether children whose views enter or leave the window hear it by themselves; the
  // toolkit's containers say no and drive their children.
  virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }
  bool isMovingToParentViewController() const { return movingToParent_; }
  bool isMovingFromParentViewController() const { return movingFromParent_; }
  // Set by containers while a child joins or leaves them.
  void setMovingToParent(bool moving) { movingToParent_ = moving; }
  void setMovingFromParent(bool moving) { movingFromParent_ = moving; }
  // A container transition of this controller is running.
  bool isTransitioning() const { return pending_ && *pending_; }
  // Delivers a memory warning: posts the notification (the image caches empty their memory),
  // tells the application's delegate and every controller with a loaded view, then hands the
  // memory freed back to the system.
  static void simulateMemoryWarning();

  // ---- Layout and status bar preferences -------------------------------------------------
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned edges);
  bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { includesOpaqueBars_ = includes; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }
  StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::Default; }
  bool prefersStatusBarHidden() const override { return false; }
  // Which child decides the status bar (null: this controller).
  virtual ViewControllerPtr childViewControllerForStatusBarStyle() const { return nullptr; }
  virtual ViewControllerPtr childViewControllerForStatusBarHidden() const { return nullptr; }
  // Applies the preferences of the controllers that decide the status bar now.
  void setNeedsStatusBarAppearanceUpdate();
  unsigned supportedInterfaceOrientations() const override { return OrientationMask::Portrait; }
  virtual bool shouldAutorotate() const { return true; }
  virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
    return InterfaceOrientation::Portrait;
  }
  Size preferredContentSize() const { return preferredContentSize_; }
  void setPreferredContentSize(const Size& size) { preferredContentSize_ = size; }

  // ---- Containers ------------------------------------------------------------------------
  ViewControllerPtr parentViewController() const { return parent_.lock(); }
  const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
  // Adds a child (calling its willMoveToParentViewController); the caller adds its view and
  // then calls didMoveToParentViewController.
  void addChildViewController(const ViewControllerPtr& child);
  // Leaves the parent (calling didMoveToParentViewController(null)); the caller calls
  // willMoveToParentViewController(null) and removes the view first.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const ViewControllerPtr& /*parent*/) {}
  virtual void didMoveToParentViewController(const ViewControllerPtr& /*parent*/) {}
  // The nearest containers above (or null).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  std::shared_ptr<SplitViewController> splitViewController() const;
  const NavigationItemPtr& navigationItem();
  const TabBarItemPtr& tabBarItem();
  void setTabBarItem(TabBarItemPtr item);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
  // Refuses the navigation controller's swipe back (edge and full-screen) while on top.
  bool interactivePopDisabled() const { return popDisabled_; }
  void setInteractivePopDisabled(bool disabled) { popDisabled_ = disabled; }
  const std::vector<BarButtonItemPtr>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<BarButtonItemPtr> items, bool animated = false);

  // ---- Presentation ----------------------------------------------------------------------
  // Presents modally (false, with an error logged, when the controller is already shown
  // somewhere or the presenting context already presents one).
  bool presentViewController(const ViewControllerPtr& controller, bool animated, std::function<void()> completion = nullptr);
  // Dismisses what this controller (or its ancestors) presents, else this controller
  // itself when it is presented. The completion runs once the transition ended.
  void dismissViewController(bool animated, std::function<void()> completion = nullptr);
  // What this controller or one of its ancestors presents.
  ViewControllerPtr presentedViewController() const;
  // The controller presenting this one (or one of its ancestors).
  ViewControllerPtr presentingViewController() const;
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
  bool definesPresentationContext() const { return definesContext_; }
  void setDefinesPresentationContext(bool defines) { definesContext_ = defines; }

  // ---- Values attached by key (what categories of the app keep on any controller) --------
  void setAssociatedValue(const std::string& key, std::any value) { associated_[key] = std::move(value); }
  void removeAssociatedValue(const std::string& key) { associated_.erase(key); }
  template <class T>
  const T* associated(const std::string& key) const {
    auto it = associated_.find(key);
    return it == associated_.end() ? nullptr : std::any_cast<T>(&it->second);
  }

  // ---- Responder -------------------------------------------------------------------------
  // The root view's superview, else the presenting controller, else the parent.
  std::shared_ptr<Responder> nextResponder() const override;

  // ---- Hooks of the view tree and the window ---------------------------------------------
  void rootViewWillLayoutSubviews() final;
  void rootViewDidLayoutSubviews() final;
  void rootViewWillMoveToWindow(const std::shared_ptr<Window>& window) final;
  void rootViewDidMoveToWindow() final;
  void windowVisibilityDidChange(bool visible) final;
  // Dismissed at once: nothing it presented stays in the window under the new root.
  void rootWillBeReplaced() final;

 protected:
  // Containers place their children here (before viewWillLayoutSubviews' work shows).
  virtual void layoutChildren() {}
  // The children that appear and disappear with this controller (default: those whose
  // views are inside this controller's view).
  virtual std::vector<ViewControllerPtr> appearanceChildren() const;
  // Puts a child's view in `frame` (in `container`'s coordinates) and applies the automatic
  // scroll insets for the parts that bars cover (top and bottom).
  void placeChild(const ViewControllerPtr& child, const ViewPtr& container, const Rect& frame, double coveredTop,
                  double coveredBottom);
  // Children that leave `old` for `now` go (will-move, their views out of `container`, then
  // removal); those new in `now` join (add, then did-move). Views are the caller's to place.
  void exchangeChildren(const std::vector<ViewControllerPtr>& old, const std::vector<ViewControllerPtr>& now,
                        const ViewPtr& container);
  // Runs a container transition: `finish` runs after `duration` (animated) or on the next
  // turn, or at once when another transition of this controller starts.
  void runTransition(bool animated, double duration, const std::function<void()>& animations,
                     std::function<void()> finish);
  void finishPendingTransition();
  // Whether the status bar takes room at the top of this controller's view.
  double statusBarHeight() const;
  // Brings the status bar in line with the controllers of the key window.
  static void updateStatusBarAppearance();

 private:
  enum class Transition { None, Present, Dismiss };
  ViewControllerPtr presentationContext(ModalPresentationStyle style);
  static bool coversContext(ModalPresentationStyle style);
  void finishDismissal(const ViewControllerPtr& presented, bool covers, bool animated, std::function<void()> completion);

  ViewPtr view_;
  std::string nibName_;
  std::optional<std::string> title_;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  long appearancesBegun_ = 0;
  bool appearanceAnimated_ = false;
  std::vector<std::weak_ptr<ViewController>> forwarded_;
  bool windowDriven_ = false;
  bool beingPresented_ = false, beingDismissed_ = false;
  bool movingToParent_ = false, movingFromParent_ = false;
  unsigned edges_ = RectEdge::All;
  bool includesOpaqueBars_ = false, adjustsInsets_ = true;
  EdgeInsets appliedInsets_;
  Size preferredContentSize_;

  std::weak_ptr<ViewController> parent_;
  std::vector<ViewControllerPtr> children_;
  NavigationItemPtr navigationItem_;
  TabBarItemPtr tabBarItem_;
  bool hidesBottomBar_ = false, popDisabled_ = false;
  std::vector<BarButtonItemPtr> toolbarItems_;

  ViewControllerPtr presented_;                  // what this controller presents
  std::weak_ptr<ViewController> presenting_;     // who presents this controller
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  bool definesContext_ = false;
  std::shared_ptr<std::function<void()>> pending_;
  std::map<std::string, std::any> associated_;
};

}  // namespace ui
