/*
 * Implements the text forms and the set operations of the points, sizes and rectangles declared in
 * the header. Rectangle operations read their edges through minX/maxX/minY/maxY or work on
 * standardized(), so a negative size gives the same result as the flipped rectangle. A null
 * rectangle (infinite origin) stands for "no area": most operations pass it through unchanged,
 * union ignores it, and intersection returns it when the inputs do not meet.
 */
#include "platform/ui/geometry/geometry.h"

#include <cstdio>

namespace ui {

namespace {
// Uses %g, so 1.0 prints as "1" and 0.5 as "0.5", with at most six significant digits: 1234567
// prints as "1.23457e+06".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
// Origin of the null rectangle; isNull tests for any infinite coordinate rather than for equality
// with this value.
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

std::string Point::description() const { return "{" + number(x) + ", " + number(y) + "}"; }
std::string Size::description() const { return "{" + number(width) + ", " + number(height) + "}"; }
std::string Rect::description() const { return "{" + origin.description() + ", " + size.description() + "}"; }

// Starts from the first point, so no sentinel is needed: points (1,5) and (3,2) give {{1, 2}, {2,
// 3}}. The array must hold count points.
Rect Rect::boundingBox(const Point* points, size_t count) {
  if (count == 0) return null();
  double x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
  for (size_t i = 1; i < count; ++i) {
    x0 = std::fmin(x0, points[i].x);
    x1 = std::fmax(x1, points[i].x);
    y0 = std::fmin(y0, points[i].y);
    y1 = std::fmax(y1, points[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const {
  if (isNull()) return *this;
  return Rect(minX(), minY(), std::fabs(size.width), std::fabs(size.height));
}

// Floors the minimum corner and ceils the maximum one, so {{0.5, 0.5}, {1, 1}} becomes {{0, 0},
// {2, 2}}.
Rect Rect::integral() const {
  if (isNull()) return *this;
  Rect s = standardized();
  double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
  double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::offsetBy(double dx, double dy) const {
  if (isNull()) return *this;
  return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

// Moves the sides of the standardised rectangle: {{0,0},{10,4}} inset by 3,1 gives {{3,1},{4,2}},
// while 3,3 would leave a height of -2 and so gives null.
Rect Rect::insetBy(double dx, double dy) const {
  if (isNull()) return *this;
  Rect s = standardized();
  double w = s.size.width - 2 * dx, h = s.size.height - 2 * dy;
  if (w < 0 || h < 0) return null();
  return Rect(s.origin.x + dx, s.origin.y + dy, w, h);
}

Rect Rect::inset(const EdgeInsets& in) const {
  if (isNull()) return *this;
  Rect s = standardized();
  double w = s.size.width - in.left - in.right, h = s.size.height - in.top - in.bottom;
  if (w < 0 || h < 0) return null();
  return Rect(s.origin.x + in.left, s.origin.y + in.top, w, h);
}

// Because null is ignored, a box can be built by starting from null() and taking the union with
// each piece.
Rect Rect::unionWith(const Rect& other) const {
  if (isNull()) return other.standardized();
  if (other.isNull()) return standardized();
  double x0 = std::fmin(minX(), other.minX()), y0 = std::fmin(minY(), other.minY());
  double x1 = std::fmax(maxX(), other.maxX()), y1 = std::fmax(maxY(), other.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& other) const {
  if (isNull() || other.isNull()) return null();
  double x0 = std::fmax(minX(), other.minX()), y0 = std::fmax(minY(), other.minY());
  double x1 = std::fmin(maxX(), other.maxX()), y1 = std::fmin(maxY(), other.maxY());
  // Rectangles that only touch give a zero-width or zero-height result rather than null;
  // intersects rules those out by requiring a positive size.
  if (x1 < x0 || y1 < y0) return null();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const {
  Rect r = intersection(other);
  return !r.isNull() && r.size.width > 0 && r.size.height > 0;
}

bool Rect::contains(const Point& p) const {
  if (isNull()) return false;
  // For {{0,0},{10,10}} the point (0,0) is inside, but (10,5) is not.
  return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
  if (isNull() || r.isNull()) return false;
  // Edges are compared inclusively, so a rectangle contains itself.
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

}  // namespace ui
