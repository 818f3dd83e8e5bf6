#pragma once
// The values that layer animations interpolate, and timing functions.
#include <optional>
#include <variant>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/geometry.h"

namespace ui {

using AnimationValue = std::variant<double, Point, Size, Rect, Color, AffineTransform>;

// a + (b - a)·t for values of the same kind; `a` when the kinds differ. Transforms are
// interpolated by their scale, rotation and translation.
AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t);
// a + b (for "by" values and additive animations); `a` when the kinds differ.
AnimationValue add(const AnimationValue& a, const AnimationValue& b);

// A transform split into scale, rotation (radians) and translation, assuming no shear.
struct TransformParts {
  double scaleX = 1, scaleY = 1, rotation = 0, translateX = 0, translateY = 0;
  static TransformParts of(const AffineTransform& t);
  AffineTransform compose() const;
};

// A cubic Bézier easing curve from (0,0) to (1,1).
class TimingFunction {
 public:
  enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };
  constexpr TimingFunction() = default;
  constexpr TimingFunction(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  static TimingFunction named(Name name);
  static TimingFunction linear() { return named(Name::Linear); }
  // Progress (0…1) of the value at a fraction (0…1) of the time.
  double evaluate(double t) const;
  bool operator==(const TimingFunction&) const = default;
  double x1() const { return x1_; }
  double y1() const { return y1_; }
  double x2() const { return x2_; }
  double y2() const { return y2_; }

 private:
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

}  // namespace ui
