#pragma once
// A 2-D affine transform [a b 0; c d 0; tx ty 1] acting on row vectors:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty.
// Angles are in radians; with y growing downwards a positive angle turns clockwise on screen.
#include "platform/ui/geometry/geometry.h"

namespace ui {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr AffineTransform() = default;
  constexpr AffineTransform(double a, double b, double c, double d, double tx, double ty)
      : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}
  bool operator==(const AffineTransform&) const = default;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double angle);

  bool isIdentity() const { return *this == AffineTransform(); }
  // This transform followed by `other`.
  AffineTransform concat(const AffineTransform& other) const;
  // A translation, scale or rotation applied before this transform (so that in a view's
  // transform it happens in the view's own, untransformed coordinates).
  AffineTransform translatedBy(double dx, double dy) const { return translation(dx, dy).concat(*this); }
  AffineTransform scaledBy(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform rotatedBy(double angle) const { return rotation(angle).concat(*this); }
  // The inverse, or this transform unchanged when it cannot be inverted.
  AffineTransform inverted() const;
  bool isInvertible() const { return a * d - b * c != 0; }

  Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // A size is a vector: the translation does not apply.
  Size apply(const Size& s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed rectangle.
  Rect apply(const Rect& r) const;
};

}  // namespace ui
