/*
 * Ends layer animations on time, using weak references to the layers that have animations and one
 * one-shot run-loop timer. The timer is set for the earliest moment any running animation starts
 * or ends. When it fires, update() marks due animations started (telling their delegates), hands
 * those past their active duration to Layer::stopRunning, drops layers with nothing left, and
 * reschedules. A layer's local time is a·media + b from Layer::timeline, so due times convert back
 * with (local − b)/a. The scheduler also says which layers move with the clock and keeps timed
 * redraws.
 */
#include "platform/ui/animation/animation_scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/ui/views/layer.h"

namespace ui {

namespace {
// Absorbs floating-point error near start and end times, so that an animation due now does not
// wait a further timer round.
constexpr double kTolerance = 1e-9;
}

AnimationScheduler& AnimationScheduler::shared() {
  static base::SingletonSlot<AnimationScheduler> slot;
  return *slot.get();
}

AnimationScheduler::~AnimationScheduler() {
  if (timer_) timer_->invalidate();
}

void AnimationScheduler::layerChanged(const std::shared_ptr<Layer>& layer) {
  bool known = std::any_of(layers_.begin(), layers_.end(),
                           [&](const std::weak_ptr<Layer>& w) { return w.lock() == layer; });
  // A layer is added once, and only while it has animations.
  if (!known && !layer->animations_.empty()) layers_.push_back(layer);
  // During update() the reschedule is left to update's own end.
  if (!updating_) reschedule();
}

size_t AnimationScheduler::activeLayerCount() {
  // Layers that have been freed are pruned before counting.
  std::erase_if(layers_, [](const std::weak_ptr<Layer>& w) { return w.expired(); });
  return layers_.size();
}

void AnimationScheduler::removeAllAnimations() {
  // Works on a snapshot, since layers_ can change while animations are removed.
  for (const auto& weak : std::vector<std::weak_ptr<Layer>>(layers_))
    if (auto layer = weak.lock()) layer->removeAllAnimations();
}

void AnimationScheduler::forEachMovingLayer(const std::function<void(Layer&)>& visit) {
  for (const auto& weak : std::vector<std::weak_ptr<Layer>>(layers_)) {
    auto layer = weak.lock();
    if (!layer) continue;
    double a = 0, b = 0;
    layer->timeline(a, b);
    // A paused layer (a == 0) is skipped even when it has running animations.
    if (a == 0) continue;  // paused: it stands still
    bool running = std::any_of(layer->animations_.begin(), layer->animations_.end(),
                               [](const auto& r) { return !r->stopped; });
    if (running) visit(*layer);
  }
  for (Layer* layer : std::vector<Layer*>(Layer::layersMovingWithClock())) visit(*layer);
}

bool AnimationScheduler::movesOnlyItsPlace(const Layer& layer) const {
  if (layer.movesWithClock_) return false;
  auto placeOnly = [](const std::string& key) {
    // Only "position", "bounds" and their dotted parts count as place-only keys; rfind(…, 0) == 0
    // tests for the prefix.
    return key == "position" || key == "bounds" || key.rfind("position.", 0) == 0 || key.rfind("bounds.", 0) == 0;
  };
  bool any = false;
  for (const auto& running : layer.animations_) {
    if (running->stopped) continue;
    for (const auto& key : running->animation->keyPaths()) {
      if (!placeOnly(key)) return false;
    }
    any = true;
  }
  // False when no animation is running, since then the layer does not move at all.
  return any;
}

void AnimationScheduler::redrawAt(const std::shared_ptr<Layer>& layer, double mediaTime) {
  for (auto& redraw : redraws_) {
    if (redraw.layer.lock() == layer) {
      // One entry per layer, keeping the earliest time asked for.
      redraw.time = std::min(redraw.time, mediaTime);
      return;
    }
  }
  redraws_.push_back({layer, mediaTime});
}

double AnimationScheduler::redrawDue(double now) {
  double next = std::numeric_limits<double>::infinity();
  std::vector<std::shared_ptr<Layer>> due;
  std::erase_if(redraws_, [&](const Redraw& redraw) {
    auto layer = redraw.layer.lock();
    if (!layer) return true;
    if (redraw.time <= now) {
      due.push_back(std::move(layer));
      return true;
    }
    next = std::min(next, redraw.time);
    return false;
  });
  // setNeedsDisplay runs only after the list has been settled, not inside erase_if.
  for (const auto& layer : due) layer->setNeedsDisplay();
  return next;
}

void AnimationScheduler::update() {
  // Keeps layerChanged from rescheduling while the callbacks below run.
  updating_ = true;
  double now = Layer::mediaTime();
  // Layers may gain or lose animations from the callbacks; work on a snapshot.
  auto layers = layers_;
  for (const auto& weak : layers) {
    auto layer = weak.lock();
    if (!layer) continue;
    double a = 0, b = 0;
    layer->timeline(a, b);
    double local = a * now + b;
    // A copy, because stopping an animation changes the layer's list.
    auto running = layer->animations_;
    for (const auto& r : running) {
      if (r->stopped) continue;
      const Animation& anim = *r->animation;
      double since = local - anim.beginTime;
      // An animation starts once its own time, after speed and offset, reaches 0 within tolerance.
      if (!r->started && since * anim.speed + anim.timeOffset >= -kTolerance) {
        r->started = true;
        if (auto d = anim.delegate.lock()) d->animationDidStart(anim);
      }
      double active = anim.activeDuration();
      // Only animations with a finite active duration and a forward speed ever end here.
      if (std::isfinite(active) && anim.speed > 0 && since * anim.speed + anim.timeOffset >= active - kTolerance) {
        layer->stopRunning(r, true, false);
      }
    }
  }
  std::erase_if(layers_, [](const std::weak_ptr<Layer>& w) {
    auto l = w.lock();
    // Layers that have no animations left are no longer tracked.
    return !l || l->animations_.empty();
  });
  updating_ = false;
  reschedule();
}

void AnimationScheduler::reschedule() {
  double now = Layer::mediaTime();
  double due = std::numeric_limits<double>::infinity();
  for (const auto& weak : layers_) {
    auto layer = weak.lock();
    if (!layer) continue;
    double a = 0, b = 0;
    layer->timeline(a, b);
    if (a <= 0) continue;  // paused: nothing ends until it resumes
    for (const auto& r : layer->animations_) {
      if (r->stopped) continue;
      const Animation& anim = *r->animation;
      if (anim.speed <= 0) continue;
      // Solving since·speed + timeOffset = active for the layer time. For example, begin 2, active
      // 1, offset 0.5 and speed 2 end at 2.25.
      double localEnd = anim.beginTime + (anim.activeDuration() - anim.timeOffset) / anim.speed;
      double localStart = anim.beginTime - anim.timeOffset / anim.speed;
      // An animation that has not started yet wakes the timer at its start, or at its end if that
      // comes sooner.
      double target = r->started ? localEnd : std::min(localStart, localEnd);
      if (!std::isfinite(target)) continue;
      // Converts local time back to media time through the layer's timeline.
      due = std::min(due, (target - b) / a);
    }
  }
  // Any earlier timer is dropped, and none is kept when nothing is due.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (!std::isfinite(due)) return;
  double delay = std::max(0.0, due - now);
  // The clock of every animation belongs to none of the replies that started one.
  base::ReplyScope::Detached shared;
  timer_ = base::Timer::scheduled(delay, false, [](base::Timer&) { AnimationScheduler::shared().update(); }, true);
}

}  // namespace ui
