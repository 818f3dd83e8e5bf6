/*
 * Runs the application object's windows, URL opening, remote-notification registration and event
 * entry. Windows are held weakly in `windows_` in the order of their latest visibility change,
 * while `visible_` keeps showing windows alive; `windows()` sorts them back to front and drives
 * key-window choice and hit-testing. `sendTouches` turns finger changes into `Touch` objects kept
 * in `TouchState` by finger. It hit-tests new fingers through `viewForTouchAt` and hands each
 * phase first to the gesture arena and then to the touched views. The last ended tap is remembered
 * to count multi-taps and to drop a second tap whose first tap's view went away.
 */
#include "platform/ui/window/application.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>

#include "platform/base/clock.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/net/url.h"
#include "platform/ui/controllers/page_reply_scope.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/window/screen.h"

namespace ui {

namespace {
// Taps closer than this in time and place count as one multi-tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;

// The app's answer to keyWindow() in place of the platform's; none by default.
std::atomic<Application::KeyWindowAnswer> replacedKeyWindowAnswer{nullptr};
}  // namespace

// Touch bookkeeping across calls of sendTouches: `live` maps each finger number to its touch until
// that touch ends or is cancelled, and `lastTap` describes the most recent touch that ended.
struct Application::TouchState {
  std::map<int, TouchPtr> live;
  struct LastTap {
    std::weak_ptr<View> view;
    Point location;
    Point screen;
    // Stays -1 until a touch has ended.
    double time = -1;
    int count = 0;
    bool quick = false;  // a tap, not a press held or a drag
  } lastTap;
};

std::shared_ptr<Application> Application::shared() {
  static base::SingletonSlot<Application> slot;
  return slot.get();
}

Application::Application() : touches_(std::make_unique<TouchState>()) {
  std::string token;
  // A fixed 32-byte default device token, handed out at registration until
  // setRemoteNotificationDeviceToken replaces it.
  for (int i = 0; i < 32; ++i) token += static_cast<char>(i * 7 + 3);
  deviceToken_ = token;
}

Application::~Application() = default;

std::shared_ptr<Responder> Application::nextResponder() const {
  // Null when the delegate is gone or is not a Responder.
  return std::dynamic_pointer_cast<Responder>(delegate_.lock());
}

// ---- Windows -----------------------------------------------------------------------------

WindowPtr Application::keyWindow() const {
  // The atomic load lets another thread swap the answer while this runs; a null answer falls back
  // to the platform's key window.
  if (auto answer = replacedKeyWindowAnswer.load()) return answer(*this);
  return platformKeyWindow();
}

Application::KeyWindowAnswer Application::replaceKeyWindowAnswer(KeyWindowAnswer answer) {
  return replacedKeyWindowAnswer.exchange(answer);
}

std::vector<WindowPtr> Application::windows() const {
  std::vector<WindowPtr> out;
  for (const auto& w : windows_)
    if (auto s = w.lock()) out.push_back(s);
  // Stable, so windows of equal level keep their `windows_` order, and the later-listed one counts
  // as further front.
  std::stable_sort(out.begin(), out.end(),
                   [](const WindowPtr& a, const WindowPtr& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

void Application::windowVisibilityChanged(const WindowPtr& window) {
  // Drops dead entries and this window, so it is re-appended at the end and sorts in front of
  // others of its level.
  std::erase_if(windows_, [&](const std::weak_ptr<Window>& w) {
    auto s = w.lock();
    return !s || s == window;
  });
  std::erase(visible_, window);
  if (!window->isHidden()) {
    windows_.push_back(window);
    visible_.push_back(window);
    return;
  }
  windows_.push_back(window);
  // A key window that hides gives up key status, and the front-most window that shows and can
  // become key takes it; with none, no window is key.
  if (platformKeyWindow() == window) {
    keyWindow_.reset();
    window->resignKeyWindow();
    auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (!(*it)->isHidden() && (*it)->canBecomeKeyWindow()) {
        makeKey(*it);
        break;
      }
    }
  }
}

void Application::makeKey(const WindowPtr& window) {
  if (!window || !window->canBecomeKeyWindow()) return;
  auto old = platformKeyWindow();
  // Making the current key window key again sends no resign or become calls.
  if (old == window) return;
  keyWindow_ = window;
  // A window made key before it was ever shown is listed too, so windows() and hit-testing find
  // it.
  if (std::none_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.lock() == window; }))
    windows_.push_back(window);
  if (old) old->resignKeyWindow();
  window->becomeKeyWindow();
}

// ---- URLs --------------------------------------------------------------------------------

namespace {
bool isWebAddress(const std::string& scheme) { return scheme == "http" || scheme == "https"; }
}  // namespace

bool Application::canOpenURL(const std::string& url) const {
  std::string scheme = net::schemeOf(url);
  // Schemes are stored lowercased by installScheme, so the lookup matches only when schemeOf
  // yields the same lowercase form.
  return !scheme.empty() && schemes_.count(scheme) > 0;
}

bool Application::openURL(const std::string& url, std::function<void(bool opened)> done) {
  auto answer = [&done](bool opened) {
    // `done` is posted to the main queue rather than called here, so a caller never hears back
    // before openURL returns.
    if (done) base::RunLoop::main().async([done = std::move(done), opened] { done(opened); });
    return opened;
  };
  if (!canOpenURL(url)) return answer(false);
  openedURLs_.push_back(url);
  // The browser's addresses go outside when the program has an opener for them.
  if (externalOpener_ && isWebAddress(net::schemeOf(url))) {
    // When the opener starts, telling `done` is its job; when it refuses, `done` is still held
    // here and hears false.
    if (externalOpener_(url, done)) return true;
    return answer(false);
  }
  return answer(true);
}

void Application::installScheme(const std::string& scheme) { schemes_.insert(base::text::asciiLower(scheme)); }
void Application::uninstallScheme(const std::string& scheme) { schemes_.erase(base::text::asciiLower(scheme)); }

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
  auto d = delegate();
  return d && d->openURL(*this, url, sourceApplication);
}

// ---- Remote notifications ----------------------------------------------------------------

void Application::registerForRemoteNotifications() {
  // Weak, so a posted answer for an application already destroyed does nothing.
  std::weak_ptr<Application> weak = sharedAs<Application>();
  base::RunLoop::main().async([weak] {
    auto app = weak.lock();
    if (!app) return;
    auto d = app->delegate();
    // The error is read when the queued block runs, not at the call, so
    // failRemoteNotificationRegistration may come after registerForRemoteNotifications on the same
    // turn.
    if (app->registrationError_) {
      app->registered_ = false;
      if (d) d->didFailToRegisterForRemoteNotifications(*app, *app->registrationError_);
      return;
    }
    app->registered_ = true;
    if (d) d->didRegisterForRemoteNotifications(*app, app->deviceToken_);
  });
}

// ---- Status bar and orientations ---------------------------------------------------------

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return Rect();
  return Rect(0, 0, Screen::main().bounds().width(), 20);
}

unsigned Application::supportedInterfaceOrientations(Window* window) const {
  if (auto d = delegate()) {
    // The const_cast is there because the delegate takes a non-const Application.
    if (auto answer = d->supportedInterfaceOrientations(const_cast<Application&>(*this), window)) return *answer;
  }
  if (window && window->rootViewController()) return window->rootViewController()->supportedInterfaceOrientations();
  return OrientationMask::Portrait;
}

// ---- Events ------------------------------------------------------------------------------

void Application::sendMotion(EventSubtype motion, MotionPhase phase) {
  // What the player does is the visible page's.
  PageReplyScope::AsPage asPage(nullptr);
  Event event;
  event.type = EventType::Motion;
  event.subtype = motion;
  event.timestamp = base::Clock::monotonic();
  std::shared_ptr<Responder> target = FirstResponderRegistry::current();
  if (!target) target = platformKeyWindow();
  if (!target) return;
  switch (phase) {
    case MotionPhase::Began:
      target->motionBegan(motion, event);
      break;
    case MotionPhase::Ended:
      target->motionEnded(motion, event);
      break;
    case MotionPhase::Cancelled:
      target->motionCancelled(motion, event);
      break;
  }
}

void Application::shake() {
  sendMotion(EventSubtype::MotionShake, MotionPhase::Began);
  // Weak, so the Ended motion is dropped if the application is gone 0.1 seconds later.
  std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
  base::RunLoop::main().after(kShakeDuration, [weak] {
    if (auto self = weak.lock()) self->sendMotion(EventSubtype::MotionShake, MotionPhase::Ended);
  });
}

Application::TouchHold Application::holdTouches() {
  // The count is shared through `touchHolds_`; each handle's deleter decrements it once and never
  // below zero.
  ++*touchHolds_;
  std::weak_ptr<int> holds = touchHolds_;
  return TouchHold(nullptr, [holds](void*) {
    if (auto count = holds.lock(); count && *count > 0) --*count;
  });
}

namespace {
// Whether a touch's view is still where the finger touched it: in its window, which shows.
bool touchStillOnItsView(const Touch& touch) {
  auto view = touch.view();
  auto window = touch.window();
  return view && window && !window->isHidden() && view->window() == window;
}

// Whether a view no longer takes touches where it was: out of a showing window, or it or a view
// above it hidden, see-through or closed to touches.
bool wentAway(const View& view) {
  auto window = view.window();
  if (!window || window->isHidden()) return true;
  for (const View* at = &view; at; at = at->superview().get()) {
    // Walks from the view up through each superview; an alpha under 0.01 counts as invisible.
    if (at->isHidden() || at->alpha() < 0.01 || !at->isUserInteractionEnabled()) return true;
  }
  return false;
}
}  // namespace

bool Application::isSecondTapAfterViewWentAway(const Point& screen) const {
  const auto& first = touches_->lastTap;
  // Example: a quick tap ending at time 5.00 and a new touch at 5.30 within 45 screen points
  // passes (0.30 ≤ 0.35); at 5.40, or 50 points away, it does not.
  if (!first.quick || base::Clock::monotonic() - first.time > kMultiTapInterval ||
      screen.distanceTo(first.screen) > kMultiTapDistance) {
    return false;
  }
  auto view = first.view.lock();
  return !view || wentAway(*view);
}

ViewPtr Application::viewForTouchAt(const Point& screen, WindowPtr* window, const Event* event) const {
  // The second tap of a quick double tap, where the first tap's view went away at it (a control
  // that hid itself, a list or panel that closed), goes nowhere: it was meant for what went, not
  // for what the first tap uncovered under the finger.
  if (isSecondTapAfterViewWentAway(screen)) return nullptr;
  // The front-most window that has a view at the point takes the touch.
  auto all = windows();
  // windows() is back to front, so reverse iteration tries the front-most window first; hidden
  // windows are skipped.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    if (auto hit = (*it)->hitTest((*it)->convertFromScreen(screen), event)) {
      if (window) *window = *it;
      return hit;
    }
  }
  return nullptr;
}

TouchPtr Application::touchForFinger(int finger) const {
  auto it = touches_->live.find(finger);
  return it == touches_->live.end() ? nullptr : it->second;
}

void Application::sendTouches(const std::vector<TouchInput>& changes) {
  // What the player does is the visible page's.
  PageReplyScope::AsPage asPage(nullptr);
  auto& state = *touches_;
  double now = base::Clock::monotonic();
  Event event;
  event.type = EventType::Touches;
  event.timestamp = now;

  std::map<TouchPhase, TouchSet> byPhase;
  for (const auto& c : changes) {
    TouchPtr t;
    if (c.phase == TouchPhase::Began) {
      // A Began for a finger that is already live is ignored, as is one that lands on no view.
      if (state.live.count(c.finger)) continue;
      WindowPtr window;
      ViewPtr hit = viewForTouchAt(c.location, &window, &event);
      if (!hit) continue;
      Point local = window->convertFromScreen(c.location);
      t = std::make_shared<Touch>();
      t->view_ = hit;
      t->window_ = window;
      t->location_ = t->previousLocation_ = local;
      t->began_ = now;
      auto& last = state.lastTap;
      // Example: a tap on the same view 0.2 seconds and 10 points after a double tap ended gets
      // count 3; any other view, a longer gap or a greater distance restarts at 1.
      bool again = last.view.lock() == hit && now - last.time <= kMultiTapInterval &&
                   local.distanceTo(last.location) <= kMultiTapDistance;
      t->tapCount_ = again ? last.count + 1 : 1;
      // Recognisers are gathered from the hit view up through its superviews, hit view first,
      // skipping disabled ones and those whose delegate declines the touch.
      for (View* v = hit.get(); v; v = v->superview().get()) {
        for (const auto& g : v->gestureRecognizers()) {
          if (!g->isEnabled()) continue;
          auto d = g->delegate();
          if (d && !d->shouldReceiveTouch(*g, *t)) continue;
          t->recognizers_.push_back(g);
        }
      }
      state.live[c.finger] = t;
    } else {
      t = touchForFinger(c.finger);
      if (!t) continue;
      t->previousLocation_ = t->location_;
      // Locations are kept in the touch's window coordinates; once the window is gone the old
      // location is kept.
      if (auto w = t->window()) t->location_ = w->convertFromScreen(c.location);
    }
    TouchPhase phase = c.phase;
    // A finger lifted from a view that went away ends nowhere.
    if (phase == TouchPhase::Ended && !touchStillOnItsView(*t)) phase = TouchPhase::Cancelled;
    t->phase_ = phase;
    t->timestamp_ = now;
    byPhase[phase].push_back(t);
  }
  // All live touches, including those ending in this call, since they are removed from `live` only
  // after delivery.
  for (const auto& [finger, t] : state.live) event.allTouches.push_back(t);

  // Phases go out in this fixed order, so in one call a new finger's Began reaches views before
  // another finger's Ended.
  for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                           TouchPhase::Cancelled}) {
    auto it = byPhase.find(phase);
    if (it == byPhase.end()) continue;
    const TouchSet& touches = it->second;
    // Recognisers first, then the views (unless a recogniser cancelled the touch there).
    GestureArena::shared().deliver(phase, touches, event);
    std::vector<std::pair<ViewPtr, TouchSet>> perView;
    for (const auto& t : touches) {
      // Touches with `deliverToView_` cleared reach only the recognisers.
      if (!t->deliverToView_) continue;
      auto v = t->view();
      if (!v) continue;
      // Groups touches by view, in the order each view first appears, so each view gets one call
      // per phase.
      auto slot = std::find_if(perView.begin(), perView.end(), [&](const auto& p) { return p.first == v; });
      if (slot == perView.end()) {
        perView.push_back({v, {t}});
      } else {
        slot->second.push_back(t);
      }
    }
    for (auto& [view, set] : perView) {
      switch (phase) {
        case TouchPhase::Began:
          view->touchesBegan(set, event);
          break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
          view->touchesMoved(set, event);
          break;
        case TouchPhase::Ended:
          view->touchesEnded(set, event);
          break;
        case TouchPhase::Cancelled:
          view->touchesCancelled(set, event);
          break;
      }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
      for (const auto& t : touches) {
        // Erased by identity, since the finger number is not kept on the touch.
        for (auto l = state.live.begin(); l != state.live.end(); ++l) {
          if (l->second == t) {
            state.live.erase(l);
            break;
          }
        }
        if (phase == TouchPhase::Ended) {
          state.lastTap.view = t->view_;
          state.lastTap.location = t->location_;
          if (auto w = t->window()) state.lastTap.screen = w->convertToScreen(t->location_);
          // A touch held longer than 0.35 seconds is not quick, so it cannot set up the dropped
          // second tap.
          state.lastTap.quick = now - t->began_ <= kMultiTapInterval;
          state.lastTap.time = now;
          state.lastTap.count = t->tapCount_;
        }
      }
    }
  }
  // Runs once after every phase is delivered.
  GestureArena::shared().settle();
}

}  // namespace ui
