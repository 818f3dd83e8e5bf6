/*
 * Builds synthetic touch and text input: touch phases go through Application::sendTouches and text
 * goes to the current first responder, with the main run loop's clock advanced between events
 * instead of sleeping. Each gesture takes fresh finger numbers from a counter shared by all calls,
 * then sends Began, any Moved steps and Ended. Except for secondTapAt, every gesture first lets
 * the clock run until the windows take touches again, at most five seconds. Only tap and longPress
 * check that the view is in a window and would be hit at its centre, and they return false
 * otherwise.
 */
#include "platform/ui/testing/input.h"

#include <algorithm>
#include <cmath>

#include "platform/base/run_loop.h"
#include "platform/base/text.h"
#include "platform/ui/controls/text_input.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace ui::input {

namespace {

// Each call returns a number not handed out before (1, 2, 3, …), so successive gestures and
// pinch's two fingers never share a touch id.
int nextFinger() {
  static int finger = 0;
  return ++finger;
}

void send(int finger, TouchPhase phase, const Point& p) { Application::shared()->sendTouches({{finger, phase, p}}); }

void wait(double seconds) { base::RunLoop::main().advance(seconds); }

// Whether a touch at the point would land in the view (or one of its subviews).
bool reaches(const View& view, const Point& screen) {
  auto hit = Application::shared()->viewForTouchAt(screen);
  // A null hit view means nothing at that point would take the touch.
  return hit && hit->isDescendantOf(&view);
}

// The longest a finger waits for what goes away.
constexpr double kMostWaitForTouches = 5;

void tapOnce(const Point& screen) {
  int f = nextFinger();
  send(f, TouchPhase::Began, screen);
  wait(0.05);
  send(f, TouchPhase::Ended, screen);
}

}  // namespace

bool waitUntilTouchesTaken() {
  auto app = Application::shared();
  // Polls every 0.05 s of clock time, so at most 100 polls. After that it stops and reports
  // whether touches are still held, so a transition that never ends gives false instead of a hang.
  for (double waited = 0; app->touchesHeld() && waited < kMostWaitForTouches; waited += 0.05) wait(0.05);
  return !app->touchesHeld();
}

bool waitUntilTouchesTaken(const Point& screen) {
  auto app = Application::shared();
  // A point is also refused while a tap there would count as the second tap after the last tap's
  // view went away; waiting lets that multi-tap window pass.
  auto refused = [&] { return app->touchesHeld() || app->isSecondTapAfterViewWentAway(screen); };
  for (double waited = 0; refused() && waited < kMostWaitForTouches; waited += 0.05) wait(0.05);
  return !refused();
}

Point screenPoint(const View& view) { return screenPoint(view, view.bounds().center()); }

Point screenPoint(const View& view, const Point& local) {
  // A null target converts to the root coordinate space. A view with no window gets its root
  // coordinates back unchanged.
  Point inRoot = view.convertPointTo(local, nullptr);
  if (auto w = view.window()) return w->convertToScreen(inRoot);
  return inRoot;
}

void tapAt(const Point& screen, int taps) {
  waitUntilTouchesTaken(screen);
  for (int i = 0; i < taps; ++i) {
    // The 0.1 s gap comes only between taps. With tapOnce's 0.05 s press, taps=2 takes 0.05 + 0.1
    // + 0.05 = 0.2 s of clock time.
    if (i > 0) wait(0.1);
    tapOnce(screen);
  }
}

void secondTapAt(const Point& screen) { tapOnce(screen); }

bool tap(const ViewPtr& view, int taps) {
  // Waits before checking the window and computing the point, so both are taken after any running
  // transition; it then waits again at the point itself.
  waitUntilTouchesTaken();
  if (!view || !view->window()) return false;
  Point p = screenPoint(*view);
  waitUntilTouchesTaken(p);
  // The centre's hit test lands outside the view (covered, hidden, off-window), so nothing is
  // sent.
  if (!reaches(*view, p)) return false;
  tapAt(p, taps);
  return true;
}

void longPressAt(const Point& screen, double duration) {
  waitUntilTouchesTaken(screen);
  int f = nextFinger();
  send(f, TouchPhase::Began, screen);
  wait(duration);
  send(f, TouchPhase::Ended, screen);
}

bool longPress(const ViewPtr& view, double duration) {
  waitUntilTouchesTaken();
  if (!view || !view->window()) return false;
  Point p = screenPoint(*view);
  waitUntilTouchesTaken(p);
  if (!reaches(*view, p)) return false;
  longPressAt(p, duration);
  return true;
}

void drag(const std::vector<Point>& path, double duration) {
  if (path.empty()) return;
  waitUntilTouchesTaken(path.front());
  int f = nextFinger();
  send(f, TouchPhase::Began, path.front());
  double total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += path[i - 1].distanceTo(path[i]);
  constexpr double kStep = 1.0 / 60;
  for (size_t i = 1; i < path.size(); ++i) {
    // Each segment gets a share of the duration in proportion to its length, and an even share
    // when all points coincide. For example, path (0,0),(30,0),(100,0) over 0.3 s gives 0.09 s and
    // 0.21 s.
    double share = total > 0 ? path[i - 1].distanceTo(path[i]) / total : 1.0 / static_cast<double>(path.size() - 1);
    double seconds = duration * share;
    // Uses 1/60 s steps: 0.09 s gives ceil(5.4) = 6 moves and 0.21 s gives 13. The 1e-9 keeps
    // rounding error from adding a step at exact multiples. Every segment sends at least one move,
    // even with zero time.
    int steps = std::max(1, static_cast<int>(std::ceil(seconds / kStep - 1e-9)));
    for (int s = 1; s <= steps; ++s) {
      wait(seconds / steps);
      double t = static_cast<double>(s) / steps;
      // Linear interpolation; the last step of each segment lands exactly on path[i].
      send(f, TouchPhase::Moved, path[i - 1] + (path[i] - path[i - 1]) * t);
    }
  }
  send(f, TouchPhase::Ended, path.back());
}

void drag(const ViewPtr& view, const Point& from, const Point& to, double duration) {
  if (!view) return;
  // from and to are in the view's own coordinates; no window or hit check is made here.
  drag({screenPoint(*view, from), screenPoint(*view, to)}, duration);
}

void swipe(const ViewPtr& view, SwipeGestureRecognizer::Direction direction, double distance, double duration) {
  if (!view) return;
  Point start = screenPoint(*view);
  Point d;
  // Screen y grows downward, so Up moves to negative y.
  switch (direction) {
    case SwipeGestureRecognizer::Right:
      d = {distance, 0};
      break;
    case SwipeGestureRecognizer::Left:
      d = {-distance, 0};
      break;
    case SwipeGestureRecognizer::Up:
      d = {0, -distance};
      break;
    case SwipeGestureRecognizer::Down:
      d = {0, distance};
      break;
  }
  drag({start, start + d}, duration);
}

void pinch(const ViewPtr& view, double scale, double duration) {
  if (!view) return;
  waitUntilTouchesTaken();
  Point c = screenPoint(*view);
  int a = nextFinger(), b = nextFinger();
  constexpr double kHalf = 50;
  auto app = Application::shared();
  // Both fingers begin in one batch, 50 points left and right of the centre.
  app->sendTouches({{a, TouchPhase::Began, c + Point(-kHalf, 0)}, {b, TouchPhase::Began, c + Point(kHalf, 0)}});
  int steps = std::max(1, static_cast<int>(std::ceil(duration * 60 - 1e-9)));
  for (int s = 1; s <= steps; ++s) {
    wait(duration / steps);
    // The half-distance goes linearly from 50 to 50×scale. With scale 2 over 0.3 s there are 18
    // steps, and step 9 puts each finger 75 points out.
    double half = kHalf * (1 + (scale - 1) * static_cast<double>(s) / steps);
    app->sendTouches({{a, TouchPhase::Moved, c + Point(-half, 0)}, {b, TouchPhase::Moved, c + Point(half, 0)}});
  }
  double half = kHalf * scale;
  app->sendTouches({{a, TouchPhase::Ended, c + Point(-half, 0)}, {b, TouchPhase::Ended, c + Point(half, 0)}});
}

bool typeText(const std::string& text) {
  auto responder = FirstResponderRegistry::current();
  auto* input = dynamic_cast<TextInput*>(responder.get());
  if (!input) return false;
  // Offsets bounding composed characters: n characters give n+1 offsets, and each adjacent pair
  // delimits one keystroke. Empty text inserts nothing but still returns true.
  auto bounds = base::text::composedCharacterBoundaries(text);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    // The responder may change while typing (a return key that moves the focus).
    auto current = FirstResponderRegistry::current();
    auto* target = dynamic_cast<TextInput*>(current.get());
    if (!target) return false;
    target->insertText(base::text::substring(text, {bounds[i], bounds[i + 1] - bounds[i]}));
  }
  return true;
}

bool deleteBackward(int times) {
  // times ≤ 0 sends nothing and returns true, even without a text responder.
  for (int i = 0; i < times; ++i) {
    auto current = FirstResponderRegistry::current();
    auto* target = dynamic_cast<TextInput*>(current.get());
    if (!target) return false;
    target->deleteBackward();
  }
  return true;
}

void shake() {
  Application::shared()->shake();
  // Lets the clock pass the shake's duration, so what the shake schedules for its end has run
  // before this returns.
  wait(Application::kShakeDuration);
}

}  // namespace ui::input
