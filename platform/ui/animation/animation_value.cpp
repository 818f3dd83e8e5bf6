/*
 * Supplies the arithmetic animations apply to values. interpolate blends two values of the same
 * kind component by component, add sums them for additive and by-value animations, and
 * TimingFunction maps linear progress through a cubic Bézier curve. Affine transforms are blended
 * by breaking them into scale, rotation and translation with TransformParts and composing them
 * again. Values of different kinds never blend: interpolate jumps to the second at t ≥ 1, and add
 * keeps the first.
 */
#include "platform/ui/animation/animation_value.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double lerp(double a, double b, double t) { return a + (b - a) * t; }
Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
Size lerp(Size a, Size b, double t) { return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)}; }
}  // namespace

TransformParts TransformParts::of(const AffineTransform& t) {
  TransformParts p;
  // scaleX is the length of the first column and rotation is its angle. scaleY is the determinant
  // over scaleX, so a reflection shows as a negative scaleY and shear is not kept. For example, a
  // = 0, b = 2, c = −3, d = 0 gives scaleX 2, rotation π/2 and scaleY 3.
  p.scaleX = std::hypot(t.a, t.b);
  p.rotation = p.scaleX != 0 ? std::atan2(t.b, t.a) : 0;
  p.scaleY = p.scaleX != 0 ? (t.a * t.d - t.b * t.c) / p.scaleX : std::hypot(t.c, t.d);
  p.translateX = t.tx;
  p.translateY = t.ty;
  return p;
}

AffineTransform TransformParts::compose() const {
  AffineTransform r = AffineTransform::rotation(rotation);
  return {r.a * scaleX, r.b * scaleX, r.c * scaleY, r.d * scaleY, translateX, translateY};
}

AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t) {
  if (a.index() != b.index()) return t < 1 ? a : b;
  return std::visit(
      [&](const auto& from) -> AnimationValue {
        using T = std::decay_t<decltype(from)>;
        const T& to = std::get<T>(b);
        if constexpr (std::is_same_v<T, double>) {
          return lerp(from, to, t);
        } else if constexpr (std::is_same_v<T, Point>) {
          return lerp(from, to, t);
        } else if constexpr (std::is_same_v<T, Size>) {
          return lerp(from, to, t);
        } else if constexpr (std::is_same_v<T, Rect>) {
          return Rect(lerp(from.origin, to.origin, t), lerp(from.size, to.size, t));
        } else if constexpr (std::is_same_v<T, Color>) {
          return Color(lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t));
        } else {
          // The exact ends are returned as they are, since decomposing a transform and composing
          // it again would drop any shear.
          if (t <= 0) return from;
          if (t >= 1) return to;
          auto p = TransformParts::of(from), q = TransformParts::of(to);
          TransformParts r{lerp(p.scaleX, q.scaleX, t), lerp(p.scaleY, q.scaleY, t), lerp(p.rotation, q.rotation, t),
                           lerp(p.translateX, q.translateX, t), lerp(p.translateY, q.translateY, t)};
          return r.compose();
        }
      },
      a);
}

AnimationValue add(const AnimationValue& a, const AnimationValue& b) {
  if (a.index() != b.index()) return a;
  return std::visit(
      [&](const auto& x) -> AnimationValue {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b);
        if constexpr (std::is_same_v<T, double>) {
          return x + y;
        } else if constexpr (std::is_same_v<T, Point>) {
          return x + y;
        } else if constexpr (std::is_same_v<T, Size>) {
          return Size(x.width + y.width, x.height + y.height);
        } else if constexpr (std::is_same_v<T, Rect>) {
          return Rect(x.origin + y.origin, Size(x.size.width + y.size.width, x.size.height + y.size.height));
        } else if constexpr (std::is_same_v<T, Color>) {
          return Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
        } else {
          // Transforms combine through concat rather than by summing, so the order of a and b
          // matters.
          return y.concat(x);
        }
      },
      a);
}

TimingFunction TimingFunction::named(Name name) {
  switch (name) {
    case Name::Linear:
      // Control points as x1, y1, x2, y2. Linear puts both points on the diagonal, which evaluate
      // takes as its fast path.
      return {0, 0, 1, 1};
    case Name::EaseIn:
      return {0.42, 0, 1, 1};
    case Name::EaseOut:
      return {0, 0, 0.58, 1};
    case Name::EaseInEaseOut:
      return {0.42, 0, 0.58, 1};
    case Name::Default:
      return {0.25, 0.1, 0.25, 1};
  }
  // Reached only for a Name outside the enumerators.
  return {};
}

double TimingFunction::evaluate(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (x1_ == y1_ && x2_ == y2_) return t;  // linear
  auto bezier = [](double p1, double p2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // Solve x(s) = t by bisection (x is monotonic for control points in [0, 1]).
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 60; ++i) {
    s = (lo + hi) / 2;
    double x = bezier(x1_, x2_, s);
    if (std::fabs(x - t) < 1e-12) break;
    if (x < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  // The result is the curve's y at the parameter s whose x matches t.
  return bezier(y1_, y2_, s);
}

}  // namespace ui
