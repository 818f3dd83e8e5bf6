/*
 * Builds rotations, composes and inverts row-vector affine transforms, and maps rectangles to the
 * bounding boxes of their images.
 */
#include "platform/ui/geometry/affine_transform.h"

#include <cmath>

namespace ui {

AffineTransform AffineTransform::rotation(double angle) {
  double s = std::sin(angle), c = std::cos(angle);
  // Exact quarter turns keep exact numbers (cos(pi/2) is not 0 in floating point).
  if (std::fabs(s) < 1e-15) s = 0;
  if (std::fabs(c) < 1e-15) c = 0;
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
  // Row-vector product this × o. Example: translation(5, 0).concat(scale(2, 2)) gives tx 10.
  return {a * o.a + b * o.c,          a * o.b + b * o.d,          c * o.a + d * o.c,
          c * o.b + d * o.d,          tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  // A singular transform comes back unchanged.
  if (det == 0) return *this;
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  // A null rectangle passes through untransformed.
  if (r.isNull()) return r;
  // All four corners are mapped because a rotation can make any of them the outermost.
  Point p[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                apply(Point(r.minX(), r.maxY())), apply(Point(r.maxX(), r.maxY()))};
  return Rect::boundingBox(p, 4);
}

}  // namespace ui
