/*
 * Implements the touch handling of the tap, long-press, pan, swipe and pinch recognisers. Each
 * callback reads the recogniser's current touches from touches(), usually reduces them to their
 * centroid in window coordinates, and moves the gesture on with setState. Tap and long press arm a
 * base::Timer that captures only a weak pointer, so the timer never keeps a recogniser alive.
 * reset() clears the per-gesture fields, and stop() cancels any pending timer.
 */
#include "platform/ui/gestures/recognizers.h"

#include <cmath>

#include "platform/ui/views/view.h"
#include "platform/ui/window/window.h"

namespace ui {

// Locations are taken with a null view, so the result is in window coordinates. For example,
// touches at (0,0) and (10,20) give (5,10).
Point centroidOf(const TouchSet& touches) {
  if (touches.empty()) return Point();
  Point sum;
  for (const auto& t : touches) sum = sum + t->locationInView(nullptr);
  return sum * (1.0 / static_cast<double>(touches.size()));
}

namespace {

// Only the counts are compared. The result is true when the touches ending are at least as many as
// those tracked, that is, when the last fingers lift.
bool allEnding(const TouchSet& all, const TouchSet& ending) { return ending.size() >= all.size(); }

// Converts a vector in window coordinates at a window point into a view's coordinates.
Point vectorInView(const Point& at, const Point& vector, const std::shared_ptr<const View>& view,
                   const std::shared_ptr<Window>& window) {
  // With no view or window, the vector stays in window coordinates.
  if (!view || !window) return vector;
  // Both ends are converted and then subtracted, so an offset between the two spaces cancels. For
  // example, with at (100,100), vector (10,0) and a view offset by (50,50), the result is (60,50)
  // minus (50,50), which is (10,0).
  return view->convertPointFrom(at + vector, window.get()) - view->convertPointFrom(at, window.get());
}

// Accepts a null timer and always leaves the pointer empty.
void stop(std::shared_ptr<base::Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

}  // namespace

// ---- Tap ---------------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  // A new tap cancels the wait started by the previous one, so that timeout cannot fail a tap that
  // has arrived.
  stop(timer_);
  Point here = centroidOf(touches());
  // The first tap fixes start_. Each later tap must begin within 45 points of it.
  if (taps_ == 0) {
    start_ = here;
  } else if (here.distanceTo(start_) > 45) {
    setState(GestureState::Failed);
    return;
  }
  // Holds the most fingers down during this tap, which touchesEnded compares with
  // touchesRequired_.
  maxTouches_ = std::max(maxTouches_, touches().size());
  if (static_cast<int>(touches().size()) > touchesRequired_) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  // Movement is measured from the first tap's centroid, even during the second tap of a multi-tap.
  if (centroidOf(touches()).distanceTo(start_) > kAllowableMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
  // Partial lifts return early; a tap counts only when its last finger lifts.
  if (!allEnding(touches(), ended)) return;
  ++taps_;
  // maxTouches_ is cleared so that the next tap counts its own fingers.
  bool rightFingers = static_cast<int>(maxTouches_) == touchesRequired_;
  maxTouches_ = 0;
  if (!rightFingers) {
    setState(GestureState::Failed);
  } else if (taps_ >= tapsRequired_) {
    setState(kGestureRecognized);
  } else {
    startWaiting();
  }
}

void TapGestureRecognizer::startWaiting() {
  stop(timer_);
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = base::Timer::scheduled(kMaximumTapInterval, false, [weak](base::Timer&) {
    auto g = weak.lock();
    // This lambda is scheduled only by a tap recogniser, which the cast relies on. It fails the
    // gesture only if it is still Possible.
    if (g && g->state() == GestureState::Possible) static_cast<TapGestureRecognizer&>(*g).setState(GestureState::Failed);
  });
}

// start_ is not cleared because touchesBegan overwrites it whenever taps_ is 0.
void TapGestureRecognizer::reset() {
  stop(timer_);
  taps_ = 0;
  maxTouches_ = 0;
}

// ---- Long press --------------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  // Too many fingers fails the gesture. Reaching exactly the required count restarts the timer and
  // re-bases start_, while fewer fingers just wait.
  int n = static_cast<int>(touches().size());
  if (n > touchesRequired_) {
    stop(timer_);
    setState(GestureState::Failed);
    return;
  }
  if (n == touchesRequired_) {
    start_ = centroidOf(touches());
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    stop(timer_);
    timer_ = base::Timer::scheduled(minimumDuration_, false, [weak](base::Timer&) {
      auto g = weak.lock();
      // The gesture begins only if it is still Possible and a finger is still down when the
      // duration elapses.
      if (g && g->state() == GestureState::Possible && g->numberOfTouches() > 0)
        static_cast<LongPressGestureRecognizer&>(*g).setState(GestureState::Began);
    });
  }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  // Before the gesture begins, straying beyond allowableMovement_ fails it. After it has begun,
  // every move reports Changed.
  if (state() == GestureState::Possible) {
    if (centroidOf(touches()).distanceTo(start_) > allowableMovement_) {
      stop(timer_);
      setState(GestureState::Failed);
    }
  } else {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Any lift finishes the gesture: it fails if the timer has not fired, and ends otherwise.
  stop(timer_);
  setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

// start_ is left as it is, since the next touch-down at the required count overwrites it.
void LongPressGestureRecognizer::reset() { stop(timer_); }

// ---- Pan ---------------------------------------------------------------------------------

Point PanGestureRecognizer::centroid() const { return centroidOf(touches()); }

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // Extra fingers fail the gesture only before it begins. Afterwards they are ignored, and start_
  // and last_ keep their values.
  if (static_cast<int>(touches().size()) > maxTouches_) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // origin_ is set only while Possible, so fingers added later leave the translation's reference
  // alone.
  start_ = last_ = centroid();
  if (state() == GestureState::Possible) origin_ = start_;
  lastTime_ = event.timestamp;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  Point c = centroid();
  // Velocity is computed over the last move. For example, 5 points in 0.01 s gives 500 points per
  // second. When dt is zero or less, the previous velocity is kept.
  double dt = event.timestamp - lastTime_;
  if (dt > 0) velocity_ = (c - last_) * (1.0 / dt);
  last_ = c;
  lastTime_ = event.timestamp;
  if (state() == GestureState::Possible) {
    // origin_ was set at touch-down, so the reported translation includes the 10 points of
    // hysteresis.
    if (static_cast<int>(touches().size()) >= minTouches_ && c.distanceTo(start_) >= kHysteresis)
      setState(GestureState::Began);
  } else {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
  // Only the last lift ends or fails the pan.
  if (!allEnding(touches(), ended)) return;
  setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

// lastTime_ is not cleared, because touchesBegan sets it again.
void PanGestureRecognizer::reset() {
  velocity_ = Point();
  origin_ = start_ = last_ = Point();
}

Point PanGestureRecognizer::translationInView(const std::shared_ptr<const View>& view) const {
  auto window = view ? view->window() : nullptr;
  return vectorInView(origin_, last_ - origin_, view, window);
}

void PanGestureRecognizer::setTranslation(const Point& translation, const std::shared_ptr<const View>& view) {
  auto window = view ? view->window() : nullptr;
  // Without a view or window, origin_ moves so that last_ minus origin_ equals the translation.
  // For example, with last_ at (120,80) and a translation of (0,0), origin_ becomes (120,80) and
  // later moves read from zero.
  if (!view || !window) {
    origin_ = last_ - translation;
    return;
  }
  // The subtraction is done in the view's space and converted back, so translationInView with the
  // same view returns the value that was set.
  Point lastInView = view->convertPointFrom(last_, window.get());
  origin_ = view->convertPointTo(lastInView - translation, window.get());
}

Point PanGestureRecognizer::velocityInView(const std::shared_ptr<const View>& view) const {
  auto window = view ? view->window() : nullptr;
  return vectorInView(last_, velocity_, view, window);
}

// ---- Swipe -------------------------------------------------------------------------------

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // Each touch-down within the limit restarts both the distance and the time measurement.
  if (static_cast<int>(touches().size()) > touchesRequired_) {
    setState(GestureState::Failed);
    return;
  }
  start_ = centroidOf(touches());
  startTime_ = event.timestamp;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // Moving after kMaximumDuration since the last touch-down fails the swipe.
  if (event.timestamp - startTime_ > kMaximumDuration) {
    setState(GestureState::Failed);
    return;
  }
  Point d = centroidOf(touches()) - start_;
  struct Way {
    Direction direction;
    double along, across;
  };
  // For d = (60,20), Right has along 60 and across 20, which is below 30, so it qualifies. For d =
  // (60,40), no way qualifies and the swipe keeps waiting. At most one of the four can pass the
  // tests.
  const Way ways[] = {{Right, d.x, std::fabs(d.y)},
                      {Left, -d.x, std::fabs(d.y)},
                      {Up, -d.y, std::fabs(d.x)},
                      {Down, d.y, std::fabs(d.x)}};
  for (const auto& w : ways) {
    if (w.along < kMinimumDistance || w.across >= w.along / 2) continue;
    // The qualifying direction recognises only if direction_ permits it and the finger count is
    // exact; otherwise the swipe fails.
    if ((direction_ & w.direction) && static_cast<int>(touches().size()) == touchesRequired_) {
      setState(kGestureRecognized);
    } else {
      setState(GestureState::Failed);
    }
    return;
  }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
  // Lifting the last fingers before a direction qualifies fails the swipe.
  if (allEnding(touches(), ended)) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::reset() { startTime_ = 0; }

// ---- Pinch -------------------------------------------------------------------------------

double PinchGestureRecognizer::distance() const {
  // Measured between the first two touches, in window coordinates. With fewer than two touches the
  // distance is 0.
  if (touches().size() < 2) return 0;
  return touches()[0]->locationInView(nullptr).distanceTo(touches()[1]->locationInView(nullptr));
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // A third finger is ignored. Reaching two fingers makes the scale continue from scale_ rather
  // than restart at 1.
  if (touches().size() > 2) return;
  if (touches().size() == 2) {
    startDistance_ = distance();
    base_ = scale_;
    lastTime_ = event.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // Requiring a positive start distance avoids dividing by zero when the fingers went down at one
  // point.
  if (touches().size() != 2 || startDistance_ <= 0) return;
  // For example, with base_ 1, a start distance of 100 and a current distance of 150, s is 1.5.
  double s = base_ * distance() / startDistance_;
  double dt = event.timestamp - lastTime_;
  if (dt > 0) velocity_ = (s - scale_) / dt;
  lastTime_ = event.timestamp;
  scale_ = s;
  if (state() == GestureState::Possible) {
    // The gesture begins once the scale differs from 1 by more than 1%.
    if (std::fabs(s - 1) > 0.01) setState(GestureState::Began);
  } else {
    setState(GestureState::Changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Any lift finishes the pinch: it fails if it never began, and ends otherwise.
  setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PinchGestureRecognizer::setScale(double scale) {
  double d = distance();
  // base_ is re-solved so that the current distance maps to the new scale. For example, with a
  // start distance of 100, a current distance of 150 and setScale(1), base_ is 2/3, and a later
  // distance of 200 gives a scale of 4/3.
  if (d > 0 && startDistance_ > 0) base_ = scale * startDistance_ / d;
  scale_ = scale;
}

void PinchGestureRecognizer::reset() {
  startDistance_ = 0;
  base_ = scale_ = 1;
  velocity_ = 0;
}

}  // namespace ui
