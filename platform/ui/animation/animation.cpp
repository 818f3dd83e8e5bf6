/*
 * Works out what an animation shows at a given time. Animation turns time since begin, through
 * speed, offset, repeats, autoreverse and fill mode, into a time within one cycle and then into
 * progress through the timing function. BasicAnimation turns progress into a value between two
 * ends worked out against the model value. SpringAnimation uses a damped spring in place of the
 * timing function, KeyframeAnimation picks a segment among its values, and AnimationGroup runs its
 * children on the group's cycle time. Each valueAt answers nullopt for a key path it does not
 * animate or a time it is not in effect.
 */
#include "platform/ui/animation/animation.h"

#include <algorithm>
#include <cmath>

namespace ui {

double Animation::activeDuration() const {
  // A cycle is doubled when it autoreverses. For example, duration 1, autoreverses and repeatCount
  // 2.5 give a cycle of 2 and an active duration of 5. A repeatCount of HUGE_VAL gives infinity.
  double cycle = effectiveDuration() * (autoreverses ? 2 : 1);
  if (repeatDuration > 0) return repeatDuration;
  return cycle * (repeatCount > 0 ? repeatCount : 1);
}

std::optional<double> Animation::cycleTimeAt(double sinceBegin) const {
  // Local time is scaled by speed first and then shifted by timeOffset, so the offset is in
  // animation time, not layer time.
  double t = sinceBegin * speed + timeOffset;
  double d = effectiveDuration();
  double active = activeDuration();
  bool backwards = fillMode == FillMode::Backwards || fillMode == FillMode::Both;
  bool forwards = fillMode == FillMode::Forwards || fillMode == FillMode::Both;
  if (t < 0) {
    if (!backwards) return std::nullopt;
    return 0.0;
  }
  // With no forwards fill, a time exactly at the end is already out of effect.
  if (t >= active) {
    if (!forwards) return std::nullopt;
    t = active;
  }
  double cycle = d * (autoreverses ? 2 : 1);
  // With d = 1 and autoreverses, t = 1.5 gives u = 1.5, which folds back to 0.5. At t = 2, u
  // becomes 2 and folds to 0, so a reversed cycle ends on its start value.
  double u = std::fmod(t, cycle);
  if (u == 0 && t > 0) u = cycle;  // the very end of a cycle shows its end value
  if (autoreverses && u > d) u = 2 * d - u;
  return u;
}

std::optional<double> Animation::progressAt(double sinceBegin) const {
  auto u = cycleTimeAt(sinceBegin);
  if (!u) return std::nullopt;
  // Cycle time over duration gives the 0…1 fraction that the timing function reshapes.
  return timingFunction.evaluate(*u / effectiveDuration());
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
  auto a = std::make_shared<BasicAnimation>();
  a->keyPath = std::move(keyPath);
  return a;
}

// The model value fills whichever end the from/to/by fields leave open. The cases are tried in
// order, so from and to together ignore by.
AnimationValue BasicAnimation::interpolated(double p, const AnimationValue& model) const {
  AnimationValue from = model, to = model;
  if (fromValue && toValue) {
    from = *fromValue;
    to = *toValue;
  } else if (fromValue && byValue) {
    from = *fromValue;
    to = add(*fromValue, *byValue);
  } else if (byValue && toValue) {
    to = *toValue;
    // Interpolating from to + by past to, at 2, extrapolates to to − by for the kinds that
    // interpolate linearly.
    from = interpolate(add(*toValue, *byValue), *toValue, 2);  // to - by
  } else if (fromValue) {
    from = *fromValue;
  } else if (toValue) {
    to = *toValue;
  } else if (byValue) {
    to = add(model, *byValue);
  }
  AnimationValue v = interpolate(from, to, p);
  // For an additive animation, the model value is added only after interpolation.
  return additive ? add(model, v) : v;
}

std::optional<AnimationValue> BasicAnimation::valueAt(const std::string& path, double sinceBegin,
                                                      const AnimationValue& model) const {
  if (path != keyPath) return std::nullopt;
  auto p = progressAt(sinceBegin);
  if (!p) return std::nullopt;
  return interpolated(*p, model);
}

std::shared_ptr<SpringAnimation> SpringAnimation::make(std::string keyPath) {
  auto a = std::make_shared<SpringAnimation>();
  a->keyPath = std::move(keyPath);
  return a;
}

void SpringAnimation::setDampingRatio(double ratio, double d, double velocity) {
  // The ratio is clamped to 0.01…1, and a duration that is not positive becomes 0.25.
  ratio = std::clamp(ratio, 0.01, 1.0);
  d = d > 0 ? d : 0.25;
  // The envelope e^(-ζωt) falls to 0.1 % at the duration.
  double omega = std::log(1000.0) / (ratio * d);
  mass = 1;
  stiffness = omega * omega;
  damping = 2 * ratio * omega;
  initialVelocity = velocity;
  dampingRatio = ratio;
  duration = d;
}

double SpringAnimation::springProgress(double t) const {
  if (t <= 0) return 0;
  double m = mass > 0 ? mass : 1;
  // Stiffness is floored at 1e-9 so that neither the square root nor zeta divides by zero. Mass
  // falls back to 1 when it is not positive.
  double w0 = std::sqrt(std::max(stiffness, 1e-9) / m);
  double zeta = damping / (2 * std::sqrt(std::max(stiffness, 1e-9) * m));
  // Displacement x from the end: x(0) = 1, x'(0) = -v.
  double x0 = 1, v0 = -initialVelocity;
  double x;
  // Underdamped, critically damped and overdamped springs each use their closed-form solution.
  // Only the underdamped one overshoots past 1.
  if (zeta < 1) {
    double wd = w0 * std::sqrt(1 - zeta * zeta);
    x = std::exp(-zeta * w0 * t) * (x0 * std::cos(wd * t) + (v0 + zeta * w0 * x0) / wd * std::sin(wd * t));
  } else if (zeta == 1) {
    x = std::exp(-w0 * t) * (x0 + (v0 + w0 * x0) * t);
  } else {
    double s = w0 * std::sqrt(zeta * zeta - 1);
    double r1 = -zeta * w0 + s, r2 = -zeta * w0 - s;
    // c2 solves c1 + c2 = x0 together with c1·r1 + c2·r2 = v0, so that the initial displacement
    // and velocity both hold.
    double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
    x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
  }
  return 1 - x;
}

double SpringAnimation::settlingDuration() const {
  // Samples at 120 Hz for up to 60 s. It answers the start of the first run that stays within 1e-3
  // of the end for at least half a second, and 60 when none does.
  double step = 1.0 / 120, settledSince = 0;
  for (double t = 0; t < 60; t += step) {
    if (std::fabs(1 - springProgress(t)) < 1e-3) {
      if (settledSince == 0) settledSince = t;
      if (t - settledSince >= 0.5) return settledSince;
    } else {
      settledSince = 0;
    }
  }
  return 60;
}

std::optional<AnimationValue> SpringAnimation::valueAt(const std::string& path, double sinceBegin,
                                                       const AnimationValue& model) const {
  if (path != keyPath) return std::nullopt;
  auto u = cycleTimeAt(sinceBegin);
  if (!u) return std::nullopt;
  double t = sinceBegin * speed + timeOffset;
  // At and after the end the spring has arrived.
  double p = t >= activeDuration() ? 1.0 : springProgress(*u);
  return interpolated(p, model);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::make(std::string keyPath) {
  auto a = std::make_shared<KeyframeAnimation>();
  a->keyPath = std::move(keyPath);
  return a;
}

std::optional<AnimationValue> KeyframeAnimation::valueAt(const std::string& path, double sinceBegin,
                                                         const AnimationValue& model) const {
  // Returns nullopt when there are no values at all.
  if (path != keyPath || values.empty()) return std::nullopt;
  auto p = progressAt(sinceBegin);
  if (!p) return std::nullopt;
  size_t n = values.size();
  if (n == 1) return additive ? add(model, values[0]) : values[0];
  // Key times are used only when there is one per value; otherwise they are spread evenly, so 3
  // values get 0, 0.5 and 1.
  std::vector<double> times = keyTimes;
  if (times.size() != n) {
    times.resize(n);
    for (size_t i = 0; i < n; ++i) times[i] = static_cast<double>(i) / static_cast<double>(n - 1);
  }
  // Progress past the last key time keeps the last value.
  AnimationValue v = values.back();
  // Discrete takes the value of the last key time not above the progress. Paced takes the same
  // path as Linear here.
  if (calculationMode == CalculationMode::Discrete) {
    for (size_t i = 0; i < n; ++i)
      if (*p >= times[i]) v = values[i];
  } else if (*p <= times.front()) {
    v = values.front();
  } else {
    for (size_t i = 0; i + 1 < n; ++i) {
      if (*p <= times[i + 1]) {
        double span = times[i + 1] - times[i];
        // A zero-length segment jumps straight to its end value.
        double local = span > 0 ? (*p - times[i]) / span : 1;
        if (i < timingFunctions.size()) local = timingFunctions[i].evaluate(local);
        v = interpolate(values[i], values[i + 1], local);
        break;
      }
    }
  }
  return additive ? add(model, v) : v;
}

std::shared_ptr<AnimationGroup> AnimationGroup::make() { return std::make_shared<AnimationGroup>(); }

AnimationPtr AnimationGroup::copy() const {
  auto g = std::make_shared<AnimationGroup>(*this);
  // Children are copied too, so the copy does not share them with the original.
  for (auto& a : g->animations) a = a->copy();
  return g;
}

std::vector<std::string> AnimationGroup::keyPaths() const {
  std::vector<std::string> out;
  // The union of the children's key paths, in first-seen order and without duplicates.
  for (const auto& a : animations)
    for (auto& k : a->keyPaths())
      if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  return out;
}

std::optional<AnimationValue> AnimationGroup::valueAt(const std::string& path, double sinceBegin,
                                                      const AnimationValue& model) const {
  auto u = cycleTimeAt(sinceBegin);
  if (!u) return std::nullopt;
  std::optional<AnimationValue> v;
  // Children are evaluated in order, and a later child in effect overrides an earlier one on the
  // same key path.
  for (const auto& a : animations) {
    double childSince = *u - a->beginTime;
    // A child is clipped to the group's active time.
    if (auto w = a->valueAt(path, childSince, model)) v = w;
  }
  return v;
}

}  // namespace ui
