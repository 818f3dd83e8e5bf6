/*
 * Collects the property changes that layers report while an animations block runs, and turns them
 * into layer animations once the block returns. Each animate call pushes a Context on a
 * process-wide stack. While the block runs, layerWillChange records each changed layer property
 * with its on-screen starting value, and addKeyframe tags changes with their keyframe. After the
 * block, run builds one basic or spring animation per change, or one keyframe animation per layer
 * and key, and adds them to the layers. A shared Transaction counts their stops so the completion
 * runs once.
 */
#include "platform/ui/animation/view_animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/ui/views/layer.h"

namespace ui {

namespace {

enum class Kind { Basic, Spring, Keyframes };

// One recorded change of one layer property. identity is the layer's address, so changes can be
// matched without locking the weak pointer. from is the on-screen value when the change was first
// seen.
struct Change {
  std::weak_ptr<Layer> layer;
  const Layer* identity = nullptr;
  std::string key;
  AnimationValue from;
  int keyframe = -1;  // index into Context::keyframes, or -1 outside any keyframe
  AnimationValue to;  // filled at the end of a keyframe
};

// Fractions of the block's duration as passed to addKeyframe, not yet clamped; run clamps them to
// 0…1.
struct Keyframe {
  double start = 0, length = 0;
};

// State of one animations block or performWithoutAnimation block. It lives on the stack of the
// function that pushed it, so pointers to it are valid only while that function runs.
struct Context {
  Kind kind = Kind::Basic;
  bool disabled = false;  // performWithoutAnimation
  std::vector<Change> changes;
  std::vector<Keyframe> keyframes;
  // Index of the keyframe whose block is running, or -1. addKeyframe restores the previous value
  // afterwards, so a nested call returns to the outer keyframe.
  int currentKeyframe = -1;
};

struct Transaction;

struct State {
  // Innermost block last; layerWillChange, addKeyframe and isCollecting look only at the back.
  std::vector<Context*> stack;
  bool enabled = true;
  // Blocks whose animations still run. A completion that holds an animated view keeps it (and
  // its layer, which holds the animation) alive until the animation stops; a reset drops those
  // completions, so nothing of an interrupted animation outlives it.
  std::vector<std::weak_ptr<Transaction>> inFlight;
  // Registered when state() first builds State, so a process reset clears the stack and drops
  // completions still waiting.
  int hook = base::registerResetHook([this] { reset(); });
  void reset();
};

State& state() {
  static State s;
  return s;
}

// One block's animations: the completion runs when the last of them stops.
struct Transaction {
  // Animations of the block not yet stopped. Each onStop decrements it, and the one that brings it
  // to zero completes the transaction.
  int pending = 0;
  // Starts true; once any animation reports it stopped unfinished, it stays false.
  bool finished = true;
  bool done = false;
  ViewAnimation::Completion completion;
  // Runs the completion at most once. The completion is moved to a local before it is called, so
  // the Transaction no longer holds it, or what it captures, while it runs or afterwards.
  void complete(bool ok) {
    if (done) return;
    done = true;
    auto block = std::move(completion);
    completion = nullptr;
    if (block) block(ok);
  }
};

// Marks every live Transaction done and drops its completion, so later stops or timers for them
// call nothing. The list is moved out first, so it is already empty during the loop.
void State::reset() {
  stack.clear();
  enabled = true;
  auto running = std::move(inFlight);
  inFlight.clear();
  for (const auto& w : running)
    if (auto tx = w.lock()) {
      tx->done = true;
      tx->completion = nullptr;
    }
}

// Bits 16 to 19 hold the curve number. For example, CurveEaseOut (2 << 16) yields 2 and EaseOut.
// 0, and any number above 3, give ease in and out.
TimingFunction curveOf(AnimationOptions options) {
  switch ((options >> 16) & 0xF) {
    case 1:
      return TimingFunction::named(TimingFunction::Name::EaseIn);
    case 2:
      return TimingFunction::named(TimingFunction::Name::EaseOut);
    case 3:
      return TimingFunction::named(TimingFunction::Name::Linear);
    default:
      return TimingFunction::named(TimingFunction::Name::EaseInEaseOut);
  }
}

struct Params {
  double duration = 0, delay = 0;
  AnimationOptions options = 0;
  double dampingRatio = 1, velocity = 0;
};

// beginTime is the layer's local time plus the delay. Backwards fill shows the first value during
// that delay instead of the model value.
void applyTiming(Animation& a, const Params& p, const Layer& layer) {
  a.duration = p.duration;
  a.beginTime = layer.localTime() + p.delay;
  a.fillMode = FillMode::Backwards;
  if (p.options & AnimationOption::Repeat) a.repeatCount = HUGE_VAL;
  if (p.options & AnimationOption::Autoreverse) a.autoreverses = true;
}

// The block runs with a fresh Context on top of the stack, so every change it triggers is recorded
// there. The Context is popped before any animation is built or added.
void run(Kind kind, const Params& p, const ViewAnimation::Block& animations, ViewAnimation::Completion completion) {
  Context ctx;
  ctx.kind = kind;
  auto& st = state();
  st.stack.push_back(&ctx);
  if (animations) animations();
  st.stack.pop_back();

  auto tx = std::make_shared<Transaction>();
  {
    auto& running = state().inFlight;
    // Entries for transactions already freed are dropped before this one is registered, so the
    // list does not grow with every block.
    std::erase_if(running, [](const std::weak_ptr<Transaction>& w) { return w.expired(); });
    running.push_back(tx);
  }
  tx->completion = std::move(completion);
  // When animations are disabled or the duration is zero, nothing is built and the completion only
  // waits for the delay.
  bool animate = st.enabled && p.duration > 0;

  // Group keyframe changes by layer and key.
  std::vector<std::pair<std::shared_ptr<Layer>, AnimationPtr>> made;
  if (animate && kind == Kind::Keyframes) {
    // Holds the first change for each distinct layer and key, in order of first appearance. Each
    // one becomes a single keyframe animation.
    std::vector<const Change*> firsts;
    for (const auto& c : ctx.changes) {
      bool seen = std::any_of(firsts.begin(), firsts.end(),
                              [&](const Change* f) { return f->identity == c.identity && f->key == c.key; });
      if (!seen) firsts.push_back(&c);
    }
    for (const Change* first : firsts) {
      auto layer = first->layer.lock();
      if (!layer) continue;
      // The curve starts at the on-screen value recorded with the first change.
      std::vector<std::pair<double, AnimationValue>> points{{0.0, first->from}};
      std::vector<const Change*> steps;
      for (const auto& c : ctx.changes)
        if (c.identity == first->identity && c.key == first->key && c.keyframe >= 0) steps.push_back(&c);
      // stable_sort keeps call order for keyframes with equal starts.
      std::stable_sort(steps.begin(), steps.end(), [&](const Change* a, const Change* b) {
        return ctx.keyframes[a->keyframe].start < ctx.keyframes[b->keyframe].start;
      });
      for (const Change* c : steps) {
        const Keyframe& k = ctx.keyframes[c->keyframe];
        // Example: with points up to time 0.1, a keyframe at start 0.25 and length 0.5 adds (0.25,
        // previous value) to hold still, then (0.75, its end value). An end earlier than the last
        // time is raised to it, so keyTimes never decrease.
        double start = std::clamp(k.start, 0.0, 1.0), end = std::clamp(k.start + k.length, 0.0, 1.0);
        if (start > points.back().first) points.push_back({start, points.back().second});
        points.push_back({std::max(end, points.back().first), c->to});
      }
      AnimationValue model = layer->valueForKeyPath(first->key);
      // If the last keyframe ends before 1, the curve finishes at the current model value at time
      // 1.
      if (points.back().first < 1) points.push_back({1.0, model});
      auto a = KeyframeAnimation::make(first->key);
      for (auto& [t, v] : points) {
        a->keyTimes.push_back(t);
        a->values.push_back(v);
      }
      if (p.options & AnimationOption::CalculationModeDiscrete)
        a->calculationMode = KeyframeAnimation::CalculationMode::Discrete;
      applyTiming(*a, p, *layer);
      made.push_back({layer, a});
    }
  } else if (animate) {
    for (const auto& c : ctx.changes) {
      auto layer = c.layer.lock();
      if (!layer) continue;
      AnimationValue to = layer->valueForKeyPath(c.key);
      // A change whose model value equals the on-screen start needs no animation.
      if (to == c.from) continue;
      std::shared_ptr<BasicAnimation> a;
      if (kind == Kind::Spring) {
        auto s = SpringAnimation::make(c.key);
        s->setDampingRatio(p.dampingRatio, p.duration, p.velocity);
        a = s;
      } else {
        a = BasicAnimation::make(c.key);
        a->timingFunction = curveOf(p.options);
      }
      a->fromValue = c.from;
      a->toValue = to;
      applyTiming(*a, p, *layer);
      made.push_back({layer, a});
    }
  }

  if (made.empty()) {
    // Even with nothing to animate, the completion still runs once, with true, after delay plus
    // duration, or after just the delay when not animating.
    base::RunLoop::main().after(std::max(0.0, p.delay + (animate ? p.duration : 0)), [tx] { tx->complete(true); });
    return;
  }
  tx->pending = static_cast<int>(made.size());
  for (auto& [layer, anim] : made) {
    // The transaction reports finished only if every one of its animations finished.
    anim->onStop = [tx](const Animation&, bool finished) {
      tx->finished = tx->finished && finished;
      if (--tx->pending == 0) tx->complete(tx->finished);
    };
    // A key of its own, so that a later block on the same property does not cut this one
    // short: the later animation starts from the value on screen and wins while both run.
    std::string key = anim->keyPaths().front();
    // Example: if "opacity" and "opacity-1" are both taken, the animation is added under
    // "opacity-2".
    for (int n = 1; layer->animationForKey(key); ++n) key = anim->keyPaths().front() + "-" + std::to_string(n);
    layer->addAnimation(anim, key);
  }
}

}  // namespace

void ViewAnimation::animate(double duration, double delay, AnimationOptions options, const Block& animations,
                            Completion completion) {
  run(Kind::Basic, {duration, delay, options}, animations, std::move(completion));
}

void ViewAnimation::animateWithSpring(double duration, double delay, double dampingRatio, double velocity,
                                      AnimationOptions options, const Block& animations, Completion completion) {
  run(Kind::Spring, {duration, delay, options, dampingRatio, velocity}, animations, std::move(completion));
}

void ViewAnimation::animateKeyframes(double duration, double delay, AnimationOptions options, const Block& animations,
                                     Completion completion) {
  run(Kind::Keyframes, {duration, delay, options}, animations, std::move(completion));
}

void ViewAnimation::addKeyframe(double relativeStart, double relativeDuration, const Block& changes) {
  auto& st = state();
  Context* ctx = st.stack.empty() ? nullptr : st.stack.back();
  // Outside a keyframes block the changes just run, recorded by whatever block is current, if any.
  if (!ctx || ctx->kind != Kind::Keyframes) {
    if (changes) changes();
    return;
  }
  ctx->keyframes.push_back({relativeStart, relativeDuration});
  int previous = ctx->currentKeyframe;
  ctx->currentKeyframe = static_cast<int>(ctx->keyframes.size()) - 1;
  // Changes recorded from this index on belong to this keyframe.
  size_t before = ctx->changes.size();
  if (changes) changes();
  // The values reached at the end of this keyframe.
  for (size_t i = before; i < ctx->changes.size(); ++i) {
    auto& c = ctx->changes[i];
    if (auto layer = c.layer.lock()) c.to = layer->valueForKeyPath(c.key);
  }
  ctx->currentKeyframe = previous;
}

// A disabled Context on top makes layerWillChange ignore these changes, even inside an outer
// animations block.
void ViewAnimation::performWithoutAnimation(const Block& changes) {
  Context ctx;
  ctx.disabled = true;
  auto& st = state();
  st.stack.push_back(&ctx);
  if (changes) changes();
  st.stack.pop_back();
}

void ViewAnimation::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }
bool ViewAnimation::areAnimationsEnabled() { return state().enabled; }

// False inside performWithoutAnimation, even when it is nested in an animations block.
bool ViewAnimation::isCollecting() {
  auto& st = state();
  return !st.stack.empty() && !st.stack.back()->disabled;
}

void ViewAnimation::layerWillChange(Layer& layer, std::string_view keyPath) {
  auto& st = state();
  if (st.stack.empty()) return;
  Context* ctx = st.stack.back();
  if (ctx->disabled || !layer.isViewBacked()) return;
  // Only the first change of a layer property within one keyframe, or outside keyframes, is
  // recorded. Later changes in the same part only move the model value.
  for (const auto& c : ctx->changes)
    if (c.identity == &layer && c.key == keyPath && c.keyframe == ctx->currentKeyframe) return;
  // The starting point is what is on screen now (or, in a later keyframe, where the
  // previous keyframes leave it).
  std::string key(keyPath);
  AnimationValue from = layer.presentationValue(key);
  // to starts equal to from; addKeyframe overwrites it with the value reached at the end of the
  // keyframe.
  ctx->changes.push_back({layer.weak_from_this(), &layer, std::move(key), from, ctx->currentKeyframe, from});
}

}  // namespace ui
