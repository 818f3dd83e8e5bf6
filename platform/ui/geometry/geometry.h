#pragma once
// Points, sizes, rectangles and edge insets in points (not pixels). A rectangle is its
// origin (top-left corner, y grows downwards) and its size; a size may be negative, and the
// min/max accessors and the set operations work on the standardised rectangle.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  constexpr Point() = default;
  constexpr Point(double x, double y) : x(x), y(y) {}
  bool operator==(const Point&) const = default;
  constexpr Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  constexpr Point operator*(double k) const { return {x * k, y * k}; }
  static constexpr Point zero() { return {}; }
  double distanceTo(const Point& o) const { return std::hypot(x - o.x, y - o.y); }
  std::string description() const;  // "{x, y}"
};

struct Size {
  double width = 0;
  double height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  bool operator==(const Size&) const = default;
  static constexpr Size zero() { return {}; }
  // Each side rounded up to a whole point (text measurements are made whole this way).
  Size ceiled() const { return {std::ceil(width), std::ceil(height)}; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  std::string description() const;  // "{w, h}"
};

// Per-side distances: positive values move an edge inwards.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double top, double left, double bottom, double right)
      : top(top), left(left), bottom(bottom), right(right) {}
  static constexpr EdgeInsets uniform(double d) { return {d, d, d, d}; }
  static constexpr EdgeInsets zero() { return {}; }
  bool operator==(const EdgeInsets&) const = default;
  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }
};

struct Rect {
  Point origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
  bool operator==(const Rect&) const = default;

  static constexpr Rect zero() { return {}; }
  // The smallest rectangle holding the points (the null rectangle for none).
  static Rect boundingBox(const Point* points, size_t count);
  // The null rectangle: what the intersection of two disjoint rectangles gives.
  static Rect null();
  bool isNull() const;
  // Null, or zero width or height.
  bool isEmpty() const;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double midX() const { return origin.x + size.width / 2; }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }

  // Same rectangle with a non-negative size.
  Rect standardized() const;
  // Smallest rectangle with whole-number coordinates that contains this one.
  Rect integral() const;
  Rect offsetBy(double dx, double dy) const;
  // Each side moved in by dx/dy (negative values grow the rectangle). Null when the
  // result would have a negative size.
  Rect insetBy(double dx, double dy) const;
  Rect inset(const EdgeInsets& insets) const;
  // Smallest rectangle holding both; a null rectangle is ignored.
  Rect unionWith(const Rect& other) const;
  // Common part, or the null rectangle when they do not overlap.
  Rect intersection(const Rect& other) const;
  bool intersects(const Rect& other) const;
  // Half-open: the minimum edges are inside, the maximum edges are not.
  bool contains(const Point& p) const;
  bool contains(const Rect& r) const;
  std::string description() const;  // "{{x, y}, {w, h}}"
};

}  // namespace ui
