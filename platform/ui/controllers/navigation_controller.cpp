/*
 * Keeps a stack of child controllers and moves between them. Push, pop, popTo and
 * setViewControllers each load the view, settle any pending transition, change stack_ and the
 * bar's items, and then call transition. transition attaches or detaches the children, drives
 * appearance callbacks while on screen, slides the two views when animated, and finishes in a
 * completion block. layoutChildren places the bar, the toolbar, the top child and the leaving
 * child, using childFrame. Two PopPan recognisers pop when a rightward pan ends far or fast
 * enough, and StackView swallows touches while animating_ is set.
 */
#include "platform/ui/controllers/navigation_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/ui/controllers/page_reply_scope.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {
// The largest starting x, in the coordinates given by locationInView(nullptr), at which the edge
// pop may begin.
constexpr double kEdgeWidth = 20;
// Compared with the pan's x velocity: a faster swipe pops even when it is short.
constexpr double kPopVelocity = 500;
}  // namespace

// A pan that pops: begins only when moving mostly rightwards (from the left edge for the
// interactive pop) with something to pop and the top controller allowing it.
class NavigationController::PopPan : public PanGestureRecognizer {
 public:
  PopPan(std::weak_ptr<NavigationController> owner, bool edgeOnly) : owner_(std::move(owner)), edgeOnly_(edgeOnly) {}

  void touchesBegan(const TouchSet& touches, const Event& event) override {
    // The start is recorded only while still Possible and when this batch holds all current
    // touches, so later fingers do not move it.
    if (state() == GestureState::Possible && !touches.empty() && numberOfTouches() == touches.size())
      start_ = touches.front()->locationInView(nullptr);
    PanGestureRecognizer::touchesBegan(touches, event);
  }
  void touchesMoved(const TouchSet& touches, const Event& event) override {
    if (state() == GestureState::Possible && !this->touches().empty()) {
      Point d = this->touches().front()->locationInView(nullptr) - start_;
      // The decision waits until the first touch has moved kHysteresis. For example, d = (30, -10)
      // passes (30 > 10), while d = (10, 30) fails, so the pan never begins.
      if (std::hypot(d.x, d.y) >= kHysteresis && !allowed(d)) {
        setState(GestureState::Failed);
        return;
      }
    }
    PanGestureRecognizer::touchesMoved(touches, event);
  }

 private:
  bool allowed(const Point& d) const {
    auto nav = owner_.lock();
    // Two entries are needed so that a pop leaves a root behind, and no pop may start while a push
    // or pop is settling.
    if (!nav || nav->viewControllers().size() < 2 || nav->isTransitioning()) return false;
    if (nav->topViewController()->interactivePopDisabled()) return false;
    // For the edge pan, a start farther than kEdgeWidth from the left fails, whatever the
    // direction.
    if (edgeOnly_ && start_.x > kEdgeWidth) return false;
    return d.x > 0 && d.x > std::fabs(d.y);
  }
  std::weak_ptr<NavigationController> owner_;
  bool edgeOnly_;
  Point start_;
};

// The controller's view: while an animated transition runs, a touch inside it stops at it.
class NavigationController::StackView : public View {
 public:
  StackView(std::weak_ptr<NavigationController> owner, const Rect& frame) : View(frame), owner_(std::move(owner)) {}
  ViewPtr hitTest(const Point& point, const Event* event) override {
    auto hit = View::hitTest(point, event);
    auto nav = owner_.lock();
    // Any hit inside the stack while animating resolves to the stack view itself, so children and
    // the bar's back button receive nothing.
    if (hit && nav && nav->animating_) return sharedAs<View>();
    return hit;
  }

 private:
  std::weak_ptr<NavigationController> owner_;
};

NavigationController::NavigationController() : NavigationController(nullptr) {}

// The root only enters stack_ here; it becomes a child in viewDidLoad, once sharedAs can produce
// this controller.
NavigationController::NavigationController(ViewControllerPtr root) {
  bar_ = NavigationBar::make();
  toolbar_ = Toolbar::make();
  toolbar_->setHidden(true);
  if (root) stack_.push_back(std::move(root));
}

void NavigationController::attach(const ViewControllerPtr& controller) {
  // Already being a child of this controller skips the call, so attach can safely run again for
  // the same controller.
  if (controller->parentViewController().get() != this) {
    addChildViewController(controller);
    controller->didMoveToParentViewController(sharedAs<ViewController>());
  }
}

void NavigationController::loadView() {
  // The StackView holds the controller weakly; the controller owns the view, so a strong pointer
  // would keep both alive.
  auto v = std::make_shared<StackView>(sharedAs<NavigationController>(), Screen::main().bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleSize);
  setView(v);
}

void NavigationController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto self = sharedAs<NavigationController>();
  // The root given at creation joins now that this controller is shared.
  for (const auto& c : stack_) attach(c);
  std::weak_ptr<NavigationController> weak = self;
  // Clearing first keeps the bar's items one-to-one with stack_, even when items were set earlier.
  bar_->setItems({});
  for (const auto& c : stack_) bar_->pushNavigationItem(c->navigationItem());
  // The weak capture avoids a cycle, since the controller owns bar_ and bar_ owns this closure.
  bar_->setBackAction([weak] {
    if (auto nav = weak.lock()) nav->popViewController(true);
  });
  auto v = view();
  // The toolbar is added before the bar so that the bar is frontmost; layoutChildren keeps this
  // order.
  v->addSubview(toolbar_);
  v->addSubview(bar_);
  auto onPan = [weak](GestureRecognizer& g) {
    auto nav = weak.lock();
    if (!nav || g.state() != GestureState::Ended) return;
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    auto view = nav->viewIfLoaded();
    double width = view ? view->bounds().width() : 0;
    // Only an Ended pan acts. With a width of 375, a translation over 125 or a velocity over
    // kPopVelocity pops; anything less leaves the stack unchanged.
    if (pan.translationInView(nullptr).x > width / 3 || pan.velocityInView(nullptr).x > kPopVelocity)
      nav->popViewController(true);
  };
  edgePop_ = std::make_shared<PopPan>(weak, true);
  fullPop_ = std::make_shared<PopPan>(weak, false);
  // The full-screen pan waits for the edge pan to fail, so a swipe from the edge is handled by the
  // edge pan alone.
  fullPop_->requireToFail(edgePop_);
  edgePop_->addTarget(onPan);
  fullPop_->addTarget(onPan);
  v->addGestureRecognizer(edgePop_);
  v->addGestureRecognizer(fullPop_);
}

ViewControllerPtr NavigationController::visibleViewController() const {
  // Anything this controller presents counts as visible before the top of the stack does.
  if (auto p = presentedViewController()) return p;
  return topViewController();
}

bool NavigationController::hidesBottomBar() const {
  // The loop starts at 1, so the root's hidesBottomBarWhenPushed never hides the tab bar.
  for (size_t i = 1; i < stack_.size(); ++i)
    if (stack_[i]->hidesBottomBarWhenPushed()) return true;
  return false;
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
  return bar_->barStyle() == BarStyle::Black ? StatusBarStyle::LightContent : StatusBarStyle::Default;
}

bool NavigationController::onScreen() const {
  auto s = appearanceState();
  // Appearing counts, so a stack change made while the controller is coming on screen still sends
  // appearance callbacks.
  return s == AppearanceState::Appeared || s == AppearanceState::Appearing;
}

std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
  // Only the top child receives the appearance calls that this controller forwards by hand.
  if (auto top = topViewController()) return {top};
  return {};
}

namespace {

// The entry of a stack that is the page or holds it (a pager's page), or null.
ViewControllerPtr navigationStackEntryOf(const std::vector<ViewControllerPtr>& stack, const ViewControllerPtr& page) {
  // The walk climbs parents from the page. A page inside a pager that is itself a stack entry
  // yields the pager.
  for (auto entry = page; entry; entry = entry->parentViewController()) {
    if (std::find(stack.begin(), stack.end(), entry) != stack.end()) return entry;
  }
  return nullptr;
}

}  // namespace

// ---- Stack -------------------------------------------------------------------------------

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
  // A null controller is ignored without a log.
  if (!controller) return;
  // A reply pushes only over the page that asked, while the player sees it.
  if (!base::ReplyScope::mayReachUser()) return;
  base::ReplyScope::Passed passed;
  // Loading the view first runs viewDidLoad, which attaches the root and fills the bar before the
  // stack changes.
  view();
  // A controller that has a parent, has a presenter or already sits in the stack is refused, so no
  // controller is ever in two places.
  if (controller->parentViewController() || controller->presentingViewController() ||
      std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    base::log::error("ui", "cannot push " + controller->className() + ": it is already shown elsewhere");
    return;
  }
  // The pending transition is settled first, so that from is the settled top and not one still
  // sliding out.
  finishPendingTransition();
  auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  bar_->pushNavigationItem(controller->navigationItem(), animated);
  // The first controller pushed onto an empty stack never animates, since from is null.
  transition(from, controller, true, animated && from != nullptr, {controller}, {});
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
  view();
  // With fewer than two entries nothing is popped and nothing changes.
  if (stack_.size() < 2) return nullptr;
  // A reply pops the page that asked, wherever it stands, and nothing when it is gone.
  auto scope = PageReplyScope::replyScope();
  // When a reply names a page, its stack entry decides. A missing entry or the root pops nothing;
  // an entry below the top is removed without animation and returned; the top falls through to the
  // ordinary pop.
  if (auto asker = scope ? scope->page() : nullptr) {
    auto entry = navigationStackEntryOf(stack_, asker);
    if (!entry || entry == stack_.front()) return nullptr;
    if (entry != stack_.back()) {
      auto rest = stack_;
      std::erase(rest, entry);
      setViewControllers(std::move(rest), false);
      return entry;
    }
  }
  auto popped = stack_.back();
  // The popped controller is read before the stack changes, because afterwards stack_.back() is
  // the new top.
  popToViewController(stack_[stack_.size() - 2], animated);
  // PageReplyScope hears the popped controller and the new top only after the stack has changed.
  PageReplyScope::leave(popped, topViewController());
  return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
  view();
  // A reply pops back only from the page that asked, while it is the top one.
  if (auto asker = PageReplyScope::replyPage(); asker && navigationStackEntryOf(stack_, asker) != topViewController()) return {};
  // An absent controller or the current top gives an empty result and leaves everything unchanged.
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  finishPendingTransition();
  auto from = topViewController();
  // leaving is copied before the erase, bottom to top. For example, popping A B C D to B leaves C
  // and D, makes two bar pops, and runs D→B backward.
  std::vector<ViewControllerPtr> leaving(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  for (size_t i = 0; i < leaving.size(); ++i) bar_->popNavigationItem(animated);
  transition(from, controller, false, animated, {}, leaving);
  return leaving;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
  view();
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
  view();
  // Nulls are dropped and duplicates keep their first place: [A, null, B, A] becomes [A, B].
  std::erase(controllers, nullptr);
  std::vector<ViewControllerPtr> unique;
  for (const auto& c : controllers)
    if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
  finishPendingTransition();
  auto from = topViewController();
  std::vector<ViewControllerPtr> leaving;
  for (const auto& c : stack_)
    if (std::find(unique.begin(), unique.end(), c) == unique.end()) leaving.push_back(c);
  // A top that is new to the stack slides in like a push; a top that was already there slides in
  // like a pop.
  bool forward = !unique.empty() && std::find(stack_.begin(), stack_.end(), unique.back()) == stack_.end();
  std::vector<ViewControllerPtr> entering;
  for (const auto& c : unique) {
    // Controllers already parented here are kept without being re-added, so only new ones are
    // counted as entering.
    if (c->parentViewController().get() == this) continue;
    addChildViewController(c);
    entering.push_back(c);
  }
  stack_ = unique;
  std::vector<NavigationItemPtr> items;
  for (const auto& c : stack_) items.push_back(c->navigationItem());
  bar_->setItems(items, animated);
  // The change animates only when there was a previous top and the top actually changes.
  transition(from, topViewController(), forward, animated && from && from != topViewController(), entering, leaving);
}

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool push,
                                      bool animated, std::vector<ViewControllerPtr> entering,
                                      std::vector<ViewControllerPtr> leaving) {
  auto self = sharedAs<NavigationController>();
  // The order matters: leaving children are told first, then both sets are flagged as moving, so
  // callbacks below can read those flags.
  for (const auto& c : leaving) c->willMoveToParentViewController(nullptr);
  for (const auto& c : entering) c->setMovingToParent(true);
  for (const auto& c : leaving) c->setMovingFromParent(true);

  bool changed = from != to;
  // Appearance callbacks and the delegate fire only when the controller is on screen and the top
  // controller changes.
  bool visible = onScreen() && changed;
  auto d = delegate();
  if (visible) {
    if (to) to->view();
    if (d && to) d->willShowViewController(*self, *to, animated);
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  auto v = view();
  if (to && changed) {
    auto tv = to->view();
    // A push, or a from view that is not in this stack view, goes just below the toolbar. On a pop
    // the new view goes under the old one, so the old one slides off over it.
    if (push || !from || !from->viewIfLoaded() || from->viewIfLoaded()->superview() != v) {
      v->insertSubviewBelow(tv, toolbar_);
    } else {
      v->insertSubviewBelow(tv, from->viewIfLoaded());
    }
  }
  // leavingTop_ keeps the old top in layoutChildren until the completion clears it.
  leavingTop_ = changed ? from : nullptr;
  layoutChildren();
  relayoutTabBar();

  std::function<void()> animations;
  if (animated && from && to && changed) {
    double w = v->bounds().width();
    auto fv = from->view(), tv = to->view();
    Rect fEnd = fv->frame(), tEnd = tv->frame(), tStart = tEnd;
    // With a width of 320, a push starts the new view at x = 320 and sends the old one to about
    // -106.7; a pop mirrors this.
    tStart.origin.x = push ? w : -w / 3;
    fEnd.origin.x = push ? -w / 3 : w;
    // The start frame is set outside any animation so that only the slide to tEnd is animated.
    View::performWithoutAnimation([&] { tv->setFrame(tStart); });
    animations = [fv, tv, fEnd, tEnd] {
      fv->setFrame(fEnd);
      tv->setFrame(tEnd);
    };
  }
  std::weak_ptr<NavigationController> weak = self;
  animating_ = animated;
  // What the page brings over the window beside the navigation (a page's bar in the window) takes
  // no touch either while it slides: the application holds the touches until the transition ends.
  auto touchHold = animated && visible ? Application::shared()->holdTouches() : nullptr;
  runTransition(animated, kTransitionDuration, animations,
                [weak, from, to, visible, animated, touchHold, entering = std::move(entering), leaving = std::move(leaving)] {
                  // A controller already destroyed skips all cleanup.
                  auto nav = weak.lock();
                  if (!nav) return;
                  nav->animating_ = false;
                  nav->leavingTop_ = nullptr;
                  // The old top's view is removed only if it is still in this stack view.
                  if (from && from != to && from->viewIfLoaded() && from->viewIfLoaded()->superview() == nav->viewIfLoaded())
                    from->viewIfLoaded()->removeFromSuperview();
                  if (visible) {
                    if (from) from->endAppearanceTransition();
                    if (to) to->endAppearanceTransition();
                  }
                  // Leaving children are detached before entering ones get didMove, and the
                  // delegate and status bar update comes last.
                  for (const auto& c : leaving) {
                    c->setMovingFromParent(false);
                    c->removeFromParentViewController();
                    if (c->viewIfLoaded() && c->viewIfLoaded()->superview() == nav->viewIfLoaded())
                      c->viewIfLoaded()->removeFromSuperview();
                  }
                  for (const auto& c : entering) {
                    c->didMoveToParentViewController(nav);
                    c->setMovingToParent(false);
                  }
                  if (nav->viewIfLoaded()) nav->viewIfLoaded()->setNeedsLayout();
                  if (visible) {
                    if (auto d = nav->delegate(); d && to) d->didShowViewController(*nav, *to, animated);
                    updateStatusBarAppearance();
                  }
                });
}

void NavigationController::relayoutTabBar() {
  // Lets the tab bar follow hidesBottomBar after each stack change.
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

// ---- Bars and layout ---------------------------------------------------------------------

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  // Setting the current value again triggers no layout.
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
  if (hidden == toolbarHidden_) return;
  toolbarHidden_ = hidden;
  if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

// Expects a loaded view. For example, with a status bar of 20 and an opaque bar, a child gets top
// 64 and coveredTop 0; a translucent bar with the Top edge extended gives top 0 and coveredTop 64.
Rect NavigationController::childFrame(const ViewControllerPtr& child, double& coveredTop, double& coveredBottom) const {
  Rect b = viewIfLoaded()->bounds();
  double status = statusBarHeight();
  unsigned edges = child->edgesForExtendedLayout();
  double top = 0;
  coveredTop = 0;
  if (!barHidden_) {
    bool extend = (edges & RectEdge::Top) && (bar_->isTranslucent() || child->extendedLayoutIncludesOpaqueBars());
    top = extend ? 0 : status + NavigationBar::kHeight;
    coveredTop = extend ? status + NavigationBar::kHeight : 0;
  } else if (edges & RectEdge::Top) {
    coveredTop = status;
  }
  auto tabs = tabBarController();
  // The tab bar's height counts only when the stack does not hide it and the bar itself is not
  // hidden.
  bool tabShown = tabs && !hidesBottomBar() && !tabs->tabBar()->isHidden();
  double bars = (toolbarHidden_ ? 0 : Toolbar::kHeight) + (tabShown ? TabBar::kHeight : 0);
  // Inside a tab bar controller the tab bar's translucency decides whether the child may extend at
  // the bottom; otherwise the toolbar's does.
  bool translucent = tabs ? tabs->tabBar()->isTranslucent() : toolbar_->isTranslucent();
  bool extendBottom = (edges & RectEdge::Bottom) && (translucent || child->extendedLayoutIncludesOpaqueBars());
  double bottom = extendBottom ? b.height() : b.height() - bars;
  coveredBottom = extendBottom ? bars : 0;
  // The height is clamped at 0 when the bars fill the view.
  return Rect(0, top, b.width(), std::max(0.0, bottom - top));
}

void NavigationController::layoutChildren() {
  auto v = viewIfLoaded();
  if (!v) return;
  Rect b = v->bounds();
  double status = statusBarHeight();
  bar_->setHidden(barHidden_);
  bar_->setFrame(Rect(0, status, b.width(), NavigationBar::kHeight));
  auto tabs = tabBarController();
  bool tabShown = tabs && !hidesBottomBar() && !tabs->tabBar()->isHidden();
  toolbar_->setHidden(toolbarHidden_);
  // The toolbar sits directly above the tab bar when the tab bar is shown, and on the bottom edge
  // otherwise.
  toolbar_->setFrame(Rect(0, b.height() - Toolbar::kHeight - (tabShown ? TabBar::kHeight : 0), b.width(),
                          Toolbar::kHeight));
  if (auto top = topViewController()) toolbar_->setItems(top->toolbarItems());
  // Children below the toolbar, the bar on top.
  const auto& subs = v->subviews();
  // Subviews are reordered only when the toolbar and the bar are not already the last two.
  if (subs.size() < 2 || subs[subs.size() - 1] != bar_ || subs[subs.size() - 2] != toolbar_) {
    v->bringSubviewToFront(toolbar_);
    v->bringSubviewToFront(bar_);
  }
  // The leaving top is laid out first so that, during a transition, both views have frames.
  for (const auto& child : {leavingTop_, topViewController()}) {
    if (!child) continue;
    // A leaving child whose view is not loaded is skipped, so layout never loads it.
    if (child == leavingTop_ && !child->viewIfLoaded()) continue;
    auto cv = child->view();
    if (cv->superview() != v) v->insertSubviewBelow(cv, toolbar_);
    double coveredTop = 0, coveredBottom = 0;
    Rect frame = childFrame(child, coveredTop, coveredBottom);
    // While a transition runs, the leaving view keeps its current x, so layout does not snap it
    // back mid-slide.
    if (child == leavingTop_ && isTransitioning()) frame.origin.x = cv->frame().x();
    placeChild(child, v, frame, coveredTop, coveredBottom);
  }
}

}  // namespace ui
