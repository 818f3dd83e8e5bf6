/*
 * Base view controller: loads its view lazily, tracks appearance states, and forwards begin and
 * end appearance calls to its children. It also keeps parent and child links, works out the status
 * bar from the topmost controller, and runs modal presentation and dismissal. A file-wide list of
 * weak pointers records every controller whose view has loaded, so that memory warnings reach
 * them. Each controller has at most one pending transition finish, held in a shared slot that runs
 * once, whether the animation ends, the run loop fires, or a newer transition flushes it. present
 * and dismiss update the presented and presenting links first, then drive the appearance calls,
 * and finish in that slot.
 */
#include "platform/ui/controllers/view_controller.h"

#include <malloc.h>

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controllers/page_reply_scope.h"
#include "platform/ui/controllers/split_view_controller.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {

// Controllers with a loaded view, for memory warnings.
std::vector<std::weak_ptr<ViewController>>& loadedControllers() {
  // Holds weak pointers only, so a listed controller can still be destroyed.
  static std::vector<std::weak_ptr<ViewController>> list;
  // As a static, the reset hook is registered once, on the first call; it empties the list when it
  // fires.
  static int hook = base::registerResetHook([] { list.clear(); });
  (void)hook;
  return list;
}

bool isShown(AppearanceState s) { return s == AppearanceState::Appeared || s == AppearanceState::Appearing; }

}  // namespace

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() = default;

ViewControllerPtr ViewController::create(const std::string& className) {
  auto controller = base::ClassRegistry::create<ViewController>(className);
  // An unknown class name gives null, after the error is logged.
  if (!controller) base::log::error("ui", "no view controller class named \"" + className + "\"");
  return controller;
}

// ---- View --------------------------------------------------------------------------------

ViewPtr ViewController::view() {
  if (!view_) {
    // Holds the controller alive through loadView and viewDidLoad; only a non-null keep is listed
    // for memory warnings.
    auto keep = sharedAs<ViewController>();
    loadView();
    if (!view_) {
      base::log::error("ui", "loadView of " + className() + " made no view; using a plain one");
      setView(View::make(Screen::main().bounds()));
    }
    if (keep) {
      auto& list = loadedControllers();
      // Expired entries are pruned on each load, so the list does not keep growing with dead
      // controllers.
      std::erase_if(list, [](const std::weak_ptr<ViewController>& w) { return w.expired(); });
      list.push_back(keep);
    }
    // viewDidLoad runs inside this controller's PageReplyScope::AsPage, as viewWillAppear and the
    // other lifecycle calls below also do.
    PageReplyScope::AsPage asPage(keep);
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(ViewPtr view) {
  // Setting the same view again is a no-op; otherwise the old view loses its owning link before
  // the new one gains it.
  if (view_ == view) return;
  if (view_) view_->setOwningController({});
  view_ = std::move(view);
  if (view_) view_->setOwningController(weak_from_this());
}

void ViewController::loadView() {
  // The nib is the explicit name if one is set, else a nib named after the class if one exists,
  // else none.
  std::string nib = !nibName_.empty() ? nibName_ : (Nib::exists(className()) ? className() : std::string());
  if (!nib.empty()) {
    Nib::instantiate(nib, sharedAs<Responder>());
    // The nib is expected to set the view while instantiating against this controller; if it did
    // not, the error is logged and a plain view is used instead.
    if (view_) return;
    base::log::error("ui", "the nib \"" + nib + "\" did not set the view of " + className());
  }
  auto v = View::make(Screen::main().bounds());
  v->setAutoresizingMask(Autoresizing::FlexibleSize);
  setView(v);
}

void ViewController::setTitle(std::optional<std::string> title) {
  title_ = title;
  // The title also goes to both items, which creates them if they do not exist yet.
  navigationItem()->setTitle(title);
  tabBarItem()->setTitle(title);
}

// ---- Appearance --------------------------------------------------------------------------

std::vector<ViewControllerPtr> ViewController::appearanceChildren() const {
  std::vector<ViewControllerPtr> out;
  for (const auto& c : children_)
    if (c->view_ && view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c);
  return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // A redundant call is dropped: for example, asking to appear while Appearing or Appeared returns
  // at once.
  if (appearing == isShown(appearance_)) return;
  auto keep = sharedAs<ViewController>();
  view();
  // Stored so that endAppearanceTransition reports the same animated flag.
  appearanceAnimated_ = animated;
  {
    PageReplyScope::AsPage asPage(keep);
    if (appearing) {
      appearance_ = AppearanceState::Appearing;
      viewWillAppear(animated);
    } else {
      appearance_ = AppearanceState::Disappearing;
      viewWillDisappear(animated);
    }
  }
  // A container places its children's views before it tells them they appear: a navigation
  // otherwise places its top page only at the next layout pass, after the page had appeared
  // outside the window.
  if (appearing) layoutChildren();
  // The children that were told to begin are recorded, so the end calls reach exactly them even if
  // the children change in between.
  forwarded_.clear();
  for (const auto& c : appearanceChildren()) {
    forwarded_.push_back(c);
    c->beginAppearanceTransition(appearing, animated);
  }
  // And again once they heard it: what a page sets as it appears (its bar see-through or hidden)
  // places it before it is told it appeared, not at a layout pass after that.
  if (appearing && !forwarded_.empty()) layoutChildren();
}

void ViewController::endAppearanceTransition() {
  auto keep = sharedAs<ViewController>();
  // End works only from Appearing or Disappearing; in any other state it does nothing and children
  // are not touched.
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    PageReplyScope::AsPage asPage(keep);
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    PageReplyScope::AsPage asPage(keep);
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  // The list is taken out before the calls, so a nested begin during the loop starts a fresh list
  // instead of changing the one being read; the clear makes the moved-from vector empty.
  auto forwarded = std::move(forwarded_);
  forwarded_.clear();
  for (const auto& w : forwarded)
    if (auto c = w.lock()) c->endAppearanceTransition();
}

void ViewController::rootViewWillMoveToWindow(const std::shared_ptr<Window>& window) {
  // Presented controllers, and those being presented or dismissed, are handled by present and
  // dismiss instead.
  if (presenting_.lock() || beingPresented_ || beingDismissed_) return;
  if (auto p = parent_.lock()) {
    // A child is driven by the window only if its parent forwards automatically and is shown;
    // otherwise the parent drives it.
    if (!p->shouldAutomaticallyForwardAppearanceMethods() || !isShown(p->appearance_)) return;
  }
  bool visible = window && !window->isHidden();
  if (visible != isShown(appearance_)) {
    // Marks that the matching did-move call must end this transition.
    windowDriven_ = true;
    beginAppearanceTransition(visible, false);
  }
}

void ViewController::rootViewDidMoveToWindow() {
  // Ends only a transition that the will-move call began.
  if (!windowDriven_) return;
  windowDriven_ = false;
  endAppearanceTransition();
  if (isShown(appearance_) && !parent_.lock()) updateStatusBarAppearance();
}

void ViewController::windowVisibilityDidChange(bool visible) {
  // Only root controllers that are not presented and whose view is loaded react to the window's
  // visibility.
  if (!view_ || presenting_.lock() || parent_.lock()) return;
  if (visible == isShown(appearance_)) return;
  // Begin and end run together, with no animation.
  beginAppearanceTransition(visible, false);
  endAppearanceTransition();
  if (visible) updateStatusBarAppearance();
}

void ViewController::rootViewWillLayoutSubviews() {
  viewWillLayoutSubviews();
  layoutChildren();
}

void ViewController::rootViewDidLayoutSubviews() { viewDidLayoutSubviews(); }

void ViewController::simulateMemoryWarning() {
  base::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
  auto app = Application::shared();
  if (auto delegate = app->delegate()) delegate->didReceiveMemoryWarning(*app);
  // The list is copied, so views that load during the warnings do not change the vector being
  // read.
  auto list = loadedControllers();
  for (const auto& w : list)
    if (auto c = w.lock()) c->didReceiveMemoryWarning();
  // What was freed goes back to the system, not only to the allocator's free lists.
  ::malloc_trim(0);
}

// ---- Preferences -------------------------------------------------------------------------

void ViewController::setEdgesForExtendedLayout(unsigned edges) {
  edges_ = edges;
  // The parent is asked to lay out again, since its layoutChildren may read these edges, as the
  // tab bar controller's does.
  if (auto p = parent_.lock(); p && p->view_) p->view_->setNeedsLayout();
}

void ViewController::setNeedsStatusBarAppearanceUpdate() { updateStatusBarAppearance(); }

void ViewController::updateStatusBarAppearance() {
  auto app = Application::shared();
  auto window = app->platformKeyWindow();
  if (!window) return;
  auto top = std::dynamic_pointer_cast<ViewController>(window->rootViewController());
  if (!top) return;
  // The walk goes down the presented chain from the key window's root, but stops before an
  // over-full-screen, over-context or custom presentation, which leaves the controller beneath in
  // charge.
  while (top->presented_) {
    auto style = top->presented_->presentationStyle_;
    if (style == ModalPresentationStyle::OverFullScreen || style == ModalPresentationStyle::OverCurrentContext ||
        style == ModalPresentationStyle::Custom)
      break;
    top = top->presented_;
  }
  auto styleOwner = top;
  // Style and hidden each follow their own child delegation; the loops stop after 64 steps even if
  // the chain loops back.
  for (int guard = 0; guard < 64; ++guard) {
    auto c = styleOwner->childViewControllerForStatusBarStyle();
    if (!c) break;
    styleOwner = c;
  }
  auto hiddenOwner = top;
  for (int guard = 0; guard < 64; ++guard) {
    auto c = hiddenOwner->childViewControllerForStatusBarHidden();
    if (!c) break;
    hiddenOwner = c;
  }
  app->setStatusBarStyle(styleOwner->preferredStatusBarStyle());
  app->setStatusBarHidden(hiddenOwner->prefersStatusBarHidden());
}

// 20 points while the status bar shows, 0 while it is hidden.
double ViewController::statusBarHeight() const { return Application::shared()->isStatusBarHidden() ? 0 : 20; }

// ---- Containment -------------------------------------------------------------------------

void ViewController::addChildViewController(const ViewControllerPtr& child) {
  auto self = sharedAs<ViewController>();
  // Null, unowned or self children are ignored, and so is a child that already has this parent.
  if (!child || !self || child == self) return;
  if (child->parent_.lock() == self) return;
  // Only will-move is sent here; the caller sends did-move, as exchangeChildren does.
  child->willMoveToParentViewController(self);
  // The child is taken out of its old parent's list without any calls to that parent.
  if (auto old = child->parent_.lock()) std::erase(old->children_, child);
  child->parent_ = self;
  children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  auto self = sharedAs<ViewController>();
  std::erase(parent->children_, self);
  parent_.reset();
  // Only did-move(nullptr) is sent here; the caller sends will-move first.
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Walks the ancestors, nearest first, and stops at the first match.
  for (auto c = parent_.lock(); c; c = c->parent_.lock())
    if (auto n = std::dynamic_pointer_cast<NavigationController>(c)) return n;
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto c = parent_.lock(); c; c = c->parent_.lock())
    if (auto t = std::dynamic_pointer_cast<TabBarController>(c)) return t;
  return nullptr;
}

std::shared_ptr<SplitViewController> ViewController::splitViewController() const {
  for (auto c = parent_.lock(); c; c = c->parent_.lock())
    if (auto s = std::dynamic_pointer_cast<SplitViewController>(c)) return s;
  return nullptr;
}

const NavigationItemPtr& ViewController::navigationItem() {
  // Created on first use with the current title.
  if (!navigationItem_) navigationItem_ = NavigationItem::make(title_);
  return navigationItem_;
}

const TabBarItemPtr& ViewController::tabBarItem() {
  if (!tabBarItem_) tabBarItem_ = TabBarItem::make(title_);
  return tabBarItem_;
}

void ViewController::setTabBarItem(TabBarItemPtr item) {
  tabBarItem_ = std::move(item);
  if (auto tabs = tabBarController()) tabs->refreshItems();
}

void ViewController::setToolbarItems(std::vector<BarButtonItemPtr> items, bool) {
  toolbarItems_ = std::move(items);
  // The toolbar changes only when this controller is the top of its navigation stack.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this)
    nav->toolbar()->setItems(toolbarItems_);
}

void ViewController::placeChild(const ViewControllerPtr& child, const ViewPtr& container, const Rect& frame,
                                double coveredTop, double coveredBottom) {
  auto v = child->view();
  if (v->superview() != container) container->addSubview(v);
  v->setFrame(frame);
  // Frame placement always happens; inset adjustment is skipped for controllers that opt out.
  if (!child->adjustsInsets_) return;
  ScrollView* scroll = dynamic_cast<ScrollView*>(v.get());
  // The scroll view is the child's view itself or its first subview.
  if (!scroll && !v->subviews().empty()) scroll = dynamic_cast<ScrollView*>(v->subviews().front().get());
  if (!scroll) return;
  // Only the change since the last applied cover is added. For example, if 0 was applied and 64 is
  // now covered, the top inset grows by 64; a second call with 64 returns here.
  double dt = coveredTop - child->appliedInsets_.top, db = coveredBottom - child->appliedInsets_.bottom;
  if (dt == 0 && db == 0) return;
  EdgeInsets in = scroll->contentInset();
  // An offset resting exactly at the top is kept pinned there. For example, with inset 0 and
  // offset 0, a new top inset of 64 moves the offset to -64.
  bool atTop = scroll->contentOffset().y == -in.top;
  in.top += dt;
  in.bottom += db;
  scroll->setContentInset(in);
  EdgeInsets indicators = scroll->scrollIndicatorInsets();
  indicators.top += dt;
  indicators.bottom += db;
  scroll->setScrollIndicatorInsets(indicators);
  if (atTop) scroll->setContentOffset(Point(scroll->contentOffset().x, -in.top));
  child->appliedInsets_ = EdgeInsets(coveredTop, 0, coveredBottom, 0);
}

// The same reconciliation as the tab controller's, but with no appearance calls: departing
// children are detached, and new ones are added with will/did-move.
void ViewController::exchangeChildren(const std::vector<ViewControllerPtr>& old, const std::vector<ViewControllerPtr>& now,
                                      const ViewPtr& container) {
  auto self = sharedAs<ViewController>();
  for (const auto& c : old) {
    if (std::find(now.begin(), now.end(), c) != now.end()) continue;
    c->willMoveToParentViewController(nullptr);
    if (auto v = c->viewIfLoaded(); v && container && v->superview() == container) v->removeFromSuperview();
    c->removeFromParentViewController();
  }
  for (const auto& c : now) {
    if (c->parentViewController() == self) continue;
    addChildViewController(c);
    c->didMoveToParentViewController(self);
  }
}

// ---- Transitions -------------------------------------------------------------------------

void ViewController::runTransition(bool animated, double duration, const std::function<void()>& animations,
                                   std::function<void()> finish) {
  // Any earlier finish runs first, so at most one is pending.
  finishPendingTransition();
  // The slot is shared by pending_ and fire; whichever runs first empties it, and the other then
  // does nothing.
  auto slot = std::make_shared<std::function<void()>>(std::move(finish));
  pending_ = slot;
  auto fire = [slot] {
    if (!*slot) return;
    auto f = std::move(*slot);
    *slot = nullptr;
    f();
  };
  if (animated) {
    View::animate(duration, animations ? animations : [] {}, [fire](bool) { fire(); });
  } else {
    if (animations) View::performWithoutAnimation(animations);
    // Even without animation, the finish runs later on the main run loop, never before
    // runTransition returns.
    base::RunLoop::main().async(fire);
  }
}

void ViewController::finishPendingTransition() {
  if (!pending_ || !*pending_) return;
  auto slot = pending_;
  auto f = std::move(*slot);
  *slot = nullptr;
  f();
}

// ---- Presentation ------------------------------------------------------------------------

bool ViewController::coversContext(ModalPresentationStyle style) {
  // Full-screen and current-context styles hide the controller beneath; over styles and custom
  // ones leave it showing.
  return style != ModalPresentationStyle::OverFullScreen && style != ModalPresentationStyle::OverCurrentContext &&
         style != ModalPresentationStyle::Custom;
}

ViewControllerPtr ViewController::presentationContext(ModalPresentationStyle style) {
  auto self = sharedAs<ViewController>();
  // Context styles use the nearest controller, self included, that defines a context; otherwise,
  // or when none does, the root of the containment chain is used.
  if (style == ModalPresentationStyle::CurrentContext || style == ModalPresentationStyle::OverCurrentContext) {
    for (auto c = self; c; c = c->parent_.lock())
      if (c->definesContext_) return c;
  }
  auto c = self;
  while (auto p = c->parent_.lock()) c = p;
  return c;
}

ViewControllerPtr ViewController::presentedViewController() const {
  // Looks through self and its ancestors, so a child sees what its container presents.
  for (auto c = sharedAs<ViewController>(); c; c = c->parent_.lock())
    if (c->presented_) return c->presented_;
  return nullptr;
}

ViewControllerPtr ViewController::presentingViewController() const {
  for (auto c = sharedAs<ViewController>(); c; c = c->parent_.lock())
    if (auto p = c->presenting_.lock()) return p;
  return nullptr;
}

bool ViewController::presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion) {
  auto self = sharedAs<ViewController>();
  if (!vc || !self || vc == self) {
    base::log::error("ui", "nothing to present");
    return false;
  }
  // A controller that is already contained, presented or being presented is refused.
  if (vc->parent_.lock() || vc->presenting_.lock() || vc->beingPresented_) {
    base::log::error("ui", "cannot present " + vc->className() + ": it is already shown elsewhere");
    return false;
  }
  // A reply presents only over the page that asked, while the player sees it.
  if (!base::ReplyScope::mayReachUser()) return false;
  base::ReplyScope::Passed passed;
  auto context = presentationContext(vc->presentationStyle_);
  // A pending transition is flushed, so presented_ reflects its final state before the check.
  context->finishPendingTransition();
  // A context presents one controller at a time.
  if (context->presented_) {
    base::log::error("ui", "cannot present " + vc->className() + ": " + context->className() +
                               " already presents " + context->presented_->className());
    return false;
  }
  bool covers = coversContext(vc->presentationStyle_);
  bool inContext = vc->presentationStyle_ == ModalPresentationStyle::CurrentContext ||
                   vc->presentationStyle_ == ModalPresentationStyle::OverCurrentContext;
  // The links are set before any appearance calls, so the presented and presenting queries already
  // see them.
  context->presented_ = vc;
  vc->presenting_ = context;
  vc->beingPresented_ = true;

  ViewPtr anchor = context->view_;
  ViewPtr host;
  Rect frame;
  // An in-context presentation covers the anchor's frame in the anchor's superview; otherwise it
  // covers the anchor's window. With no window there is no host, the view is not placed and the
  // transition is not animated.
  if (anchor) {
    if (inContext && anchor->superview()) {
      host = anchor->superview();
      frame = anchor->frame();
    } else if (auto w = anchor->window()) {
      host = w;
      frame = w->bounds();
    }
  }
  // The context disappears only when the style covers it.
  if (covers) context->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  ViewPtr v = vc->view();
  std::function<void()> animations;
  if (host) {
    Rect start = frame;
    double alpha = 1;
    // A cross dissolve starts at alpha 0 in place; any other animated style starts one height
    // lower. For example, a frame at y 0 with height 568 starts at y 568.
    if (animated && vc->transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
      alpha = 0;
    } else if (animated) {
      start.origin.y += frame.height();
    }
    View::performWithoutAnimation([&] {
      v->setFrame(start);
      v->setAlpha(alpha);
    });
    v->setAutoresizingMask(Autoresizing::FlexibleSize);
    if (inContext) {
      // Inserted just above the anchor, so views above the context stay above the presented view.
      host->insertSubviewAbove(v, anchor);
    } else {
      host->addSubview(v);
    }
    animations = [v, frame] {
      v->setFrame(frame);
      v->setAlpha(1);
    };
  }
  // The finish closure holds weak pointers, so a pending transition does not keep either
  // controller alive.
  std::weak_ptr<ViewController> weakVc = vc, weakContext = context;
  // The window takes no touch while the page slides in.
  auto touchHold = animated && host ? Application::shared()->holdTouches() : nullptr;
  context->runTransition(animated && host, kModalTransitionDuration, animations,
                         [weakVc, weakContext, covers, touchHold, completion = std::move(completion)] {
                           auto presented = weakVc.lock();
                           auto ctx = weakContext.lock();
                           if (presented) {
                             // beingPresented_ is cleared before the appear-end call.
                             presented->beingPresented_ = false;
                             presented->endAppearanceTransition();
                           }
                           if (ctx && covers) ctx->endAppearanceTransition();
                           updateStatusBarAppearance();
                           if (completion) completion();
                         });
  return true;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  auto self = sharedAs<ViewController>();
  if (!self) return;
  ViewControllerPtr presenter;
  // The presenter is the nearest controller, self or an ancestor, that presents; failing that, it
  // is whoever presents self. So dismiss works when called from either side.
  for (auto c = self; c && !presenter; c = c->parent_.lock())
    if (c->presented_) presenter = c;
  if (!presenter) presenter = presentingViewController();
  if (!presenter) return;
  presenter->finishPendingTransition();
  auto vc = presenter->presented_;
  if (!vc) return;
  // Whatever the presented controller presents goes first, at once.
  if (vc->presented_) {
    // The nested presentation closes without animation, and its finish is run immediately.
    vc->dismissViewController(false);
    vc->finishPendingTransition();
  }
  // Code of the page that closes goes on for the page it uncovers.
  PageReplyScope::leave(vc, presenter);
  bool covers = coversContext(vc->presentationStyle_);
  vc->beingDismissed_ = true;
  // The presented controller begins disappearing; the presenter begins appearing only if it was
  // covered.
  vc->beginAppearanceTransition(false, animated);
  if (covers) presenter->beginAppearanceTransition(true, animated);
  ViewPtr v = vc->view_;
  // Only a view that is in a hierarchy is animated away.
  bool placed = v && v->superview();
  std::function<void()> animations;
  if (placed && animated) {
    Rect end = v->frame();
    bool fade = vc->transitionStyle_ == ModalTransitionStyle::CrossDissolve;
    // Unless it fades, the view slides down by its own height.
    if (!fade) end.origin.y += end.height();
    animations = [v, end, fade] {
      v->setFrame(end);
      if (fade) v->setAlpha(0);
    };
  }
  std::weak_ptr<ViewController> weakVc = vc, weakPresenter = presenter;
  // Nor while it goes away: a second tap does not fall through to the page beneath.
  auto touchHold = animated && placed ? Application::shared()->holdTouches() : nullptr;
  presenter->runTransition(animated && placed, kModalTransitionDuration, animations,
                           [weakVc, weakPresenter, covers, touchHold, completion = std::move(completion)] {
                             auto presented = weakVc.lock();
                             auto p = weakPresenter.lock();
                             if (presented && presented->view_) {
                               presented->view_->removeFromSuperview();
                               // Alpha is restored after removal, so a faded view can be shown
                               // again.
                               presented->view_->setAlpha(1);
                             }
                             // presented_ is cleared only if it still points at this controller.
                             if (p && p->presented_ == presented) p->presented_.reset();
                             if (p && covers) p->endAppearanceTransition();
                             if (presented) {
                               presented->presenting_.reset();
                               presented->beingDismissed_ = false;
                               presented->endAppearanceTransition();
                             }
                             updateStatusBarAppearance();
                             if (completion) completion();
                           });
}

void ViewController::rootWillBeReplaced() {
  if (!presented_) return;
  dismissViewController(false);
  // The dismissal is finished at once, so nothing stays pending.
  finishPendingTransition();
}

// ---- Responder ---------------------------------------------------------------------------

std::shared_ptr<Responder> ViewController::nextResponder() const {
  // The responder chain goes to the view's superview, then to the presenter, then to the parent.
  if (view_)
    if (auto s = view_->superview()) return s;
  if (auto p = presenting_.lock()) return p;
  return parent_.lock();
}

}  // namespace ui
