#pragma once
// Layer animations. An animation added to a layer under a key is copied; the copy runs on
// the layer's timeline (see Layer's speed, timeOffset and beginTime) and changes only the
// layer's presentation value, never its model value. When it ends (on the run loop's clock)
// or is removed, its delegate hears animationDidStop with whether it ran to its end.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation/animation_value.h"

namespace ui {

class Animation;

class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(const Animation&) {}
  virtual void animationDidStop(const Animation&, bool /*finished*/) {}
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation {
 public:
  virtual ~Animation() = default;
  virtual std::shared_ptr<Animation> copy() const = 0;

  // Timing, in the layer's time. A begin time of 0 means "when added".
  double beginTime = 0;
  double duration = 0;  // 0 means 0.25 s
  double speed = 1;
  double timeOffset = 0;
  double repeatCount = 0;     // 0 means once; HUGE_VAL repeats for ever
  double repeatDuration = 0;  // when set, the active duration instead of repeatCount
  bool autoreverses = false;
  FillMode fillMode = FillMode::Removed;
  bool removedOnCompletion = true;
  TimingFunction timingFunction;  // linear

  std::weak_ptr<AnimationDelegate> delegate;
  // Also told when the animation stops (for owners that are not delegate objects).
  std::function<void(const Animation&, bool finished)> onStop;

  double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
  // Time from begin to end: cycles × duration (doubled when it autoreverses).
  double activeDuration() const;
  // Progress (0…1, after the timing function) at a time relative to the begin time, or
  // nullopt when the animation is not in effect then.
  std::optional<double> progressAt(double sinceBegin) const;
  // The key paths this animation changes.
  virtual std::vector<std::string> keyPaths() const = 0;
  // The value of a key path at a time relative to the begin time, given the model value;
  // nullopt when not in effect.
  virtual std::optional<AnimationValue> valueAt(const std::string& keyPath, double sinceBegin,
                                                const AnimationValue& model) const = 0;

 protected:
  // Time (0…duration) within the current cycle, or nullopt when not in effect.
  std::optional<double> cycleTimeAt(double sinceBegin) const;
};

using AnimationPtr = std::shared_ptr<Animation>;

// An animation of one key path ("position", "opacity", "transform.rotation.z"...).
class PropertyAnimation : public Animation {
 public:
  std::string keyPath;
  // The animated value is added to the model value.
  bool additive = false;
  std::vector<std::string> keyPaths() const override { return {keyPath}; }
};

// From one value to another. Missing ends are taken from the model value as the platform
// does: from + to; from + by; by + to; from alone (to the model); to alone (from the model);
// by alone (model to model + by).
class BasicAnimation : public PropertyAnimation {
 public:
  static std::shared_ptr<BasicAnimation> make(std::string keyPath);
  std::optional<AnimationValue> fromValue, toValue, byValue;
  AnimationPtr copy() const override { return std::make_shared<BasicAnimation>(*this); }
  std::optional<AnimationValue> valueAt(const std::string& keyPath, double sinceBegin,
                                        const AnimationValue& model) const override;

 protected:
  AnimationValue interpolated(double progress, const AnimationValue& model) const;
};

// A damped spring from the from-value to the to-value. Its progress follows the spring in
// real seconds (no timing function); `duration` only decides when it ends.
class SpringAnimation : public BasicAnimation {
 public:
  static std::shared_ptr<SpringAnimation> make(std::string keyPath);
  double mass = 1;
  double stiffness = 100;
  double damping = 10;
  double initialVelocity = 0;  // in units of the whole distance per second
  // The damping ratio it was made from by setDampingRatio (0 when set up by its physics).
  double dampingRatio = 0;
  // The spring of a damping ratio (0…1) that settles within `duration`, as block animations
  // use it.
  void setDampingRatio(double ratio, double duration, double velocity);
  // Time until the spring stays within 0.1 % of its end.
  double settlingDuration() const;
  // Progress of the spring (may overshoot 1) at a time.
  double springProgress(double time) const;
  AnimationPtr copy() const override { return std::make_shared<SpringAnimation>(*this); }
  std::optional<AnimationValue> valueAt(const std::string& keyPath, double sinceBegin,
                                        const AnimationValue& model) const override;
};

// Through a list of values at key times (fractions 0…1 of the duration; evenly spaced when
// absent).
class KeyframeAnimation : public PropertyAnimation {
 public:
  enum class CalculationMode { Linear, Discrete, Paced };
  static std::shared_ptr<KeyframeAnimation> make(std::string keyPath);
  std::vector<AnimationValue> values;
  std::vector<double> keyTimes;
  // One per segment; linear when absent.
  std::vector<TimingFunction> timingFunctions;
  CalculationMode calculationMode = CalculationMode::Linear;
  AnimationPtr copy() const override { return std::make_shared<KeyframeAnimation>(*this); }
  std::optional<AnimationValue> valueAt(const std::string& keyPath, double sinceBegin,
                                        const AnimationValue& model) const override;
};

// Several animations on one timeline; their times are relative to the group's.
class AnimationGroup : public Animation {
 public:
  static std::shared_ptr<AnimationGroup> make();
  std::vector<AnimationPtr> animations;
  AnimationPtr copy() const override;
  std::vector<std::string> keyPaths() const override;
  std::optional<AnimationValue> valueAt(const std::string& keyPath, double sinceBegin,
                                        const AnimationValue& model) const override;
};

}  // namespace ui
