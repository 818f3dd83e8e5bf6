/*
 * Builds and measures vector paths stored as a flat list of elements, each an operation with up to
 * three points. The drawing calls append one element each and track the current point and the
 * start of the current sub-path, which close returns to. The shape constructors build their
 * outlines from these calls. bounds boxes every stored point, control points included.
 */
#include "platform/ui/geometry/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

// All three point slots are compared whatever the op, so unused slots have to keep their default
// zero points, as the drawing calls leave them.
bool Path::Element::operator==(const Element& o) const {
  return op == o.op && points[0] == o.points[0] && points[1] == o.points[1] && points[2] == o.points[2];
}

void Path::moveTo(Point p) {
  elements_.push_back({Op::Move, {p, {}, {}}});
  current_ = start_ = p;
}
void Path::lineTo(Point p) {
  elements_.push_back({Op::Line, {p, {}, {}}});
  current_ = p;
}
void Path::quadTo(Point c, Point e) {
  elements_.push_back({Op::Quad, {c, e, {}}});
  current_ = e;
}
void Path::curveTo(Point c1, Point c2, Point e) {
  elements_.push_back({Op::Cubic, {c1, c2, e}});
  current_ = e;
}
void Path::close() {
  elements_.push_back({Op::Close, {}});
  current_ = start_;
}
// Takes the other path's current and start points, so a later close returns to the start of the
// other path's last sub-path; an empty other path sets both to the zero point.
void Path::append(const Path& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  current_ = other.current_;
  start_ = other.start_;
}

// Traces the standardised rectangle from its top-left corner, clockwise on screen since y grows
// downwards.
Path Path::rect(const Rect& r) {
  Path p;
  Rect s = r.standardized();
  p.moveTo({s.minX(), s.minY()});
  p.lineTo({s.maxX(), s.minY()});
  p.lineTo({s.maxX(), s.maxY()});
  p.lineTo({s.minX(), s.maxY()});
  p.close();
  return p;
}

// Draws four cubic quarter-arcs from the right-hand middle point through the bottom, left and top.
// Each arc's control points lie k times the radius along the tangent.
Path Path::ellipse(const Rect& r) {
  Path p;
  Rect s = r.standardized();
  double k = 0.5522847498307936;  // cubic approximation of a quarter circle
  double rx = s.width() / 2, ry = s.height() / 2, cx = s.midX(), cy = s.midY();
  p.moveTo({cx + rx, cy});
  p.curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  p.curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  p.curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  p.curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  p.close();
  return p;
}

Path Path::roundedRect(const Rect& r, double radius) { return roundedRect(r, kAllCorners, {radius, radius}); }

// Each radius is clamped to between 0 and half the shorter side, so a 20×10 rectangle with radius
// 8 gets 5. A zero radius or an empty corner mask gives the plain rectangle. A corner that is not
// chosen has a zero offset in the line ends, so the sides meet there sharply.
Path Path::roundedRect(const Rect& r, unsigned corners, Size radii) {
  Rect s = r.standardized();
  double limit = std::min(s.width(), s.height()) / 2;
  double rx = std::clamp(radii.width, 0.0, limit), ry = std::clamp(radii.height, 0.0, limit);
  if (rx == 0 || ry == 0 || (corners & kAllCorners) == 0) return rect(s);
  double k = 0.5522847498307936;
  auto rxFor = [&](unsigned c) { return (corners & c) ? rx : 0.0; };
  auto ryFor = [&](unsigned c) { return (corners & c) ? ry : 0.0; };
  Path p;
  double x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
  p.moveTo({x0 + rxFor(kCornerTopLeft), y0});
  p.lineTo({x1 - rxFor(kCornerTopRight), y0});
  // Each curve replaces a corner between the end of one side and the start of the next; its
  // control points lie rx(1-k) or ry(1-k) in from the corner along each side.
  if (corners & kCornerTopRight) p.curveTo({x1 - rx + k * rx, y0}, {x1, y0 + ry - k * ry}, {x1, y0 + ry});
  p.lineTo({x1, y1 - ryFor(kCornerBottomRight)});
  if (corners & kCornerBottomRight) p.curveTo({x1, y1 - ry + k * ry}, {x1 - rx + k * rx, y1}, {x1 - rx, y1});
  p.lineTo({x0 + rxFor(kCornerBottomLeft), y1});
  if (corners & kCornerBottomLeft) p.curveTo({x0 + rx - k * rx, y1}, {x0, y1 - ry + k * ry}, {x0, y1 - ry});
  p.lineTo({x0, y0 + ryFor(kCornerTopLeft)});
  if (corners & kCornerTopLeft) p.curveTo({x0, y0 + ry - k * ry}, {x0 + rx - k * rx, y0}, {x0 + rx, y0});
  p.close();
  return p;
}

void Path::addArc(Point c, double radius, double a0, double a1, bool clockwise) {
  constexpr double twoPi = 2 * std::numbers::pi;
  double sweep = a1 - a0;
  // Clockwise on screen is increasing angle (y grows downwards).
  if (clockwise) {
    while (sweep < 0) sweep += twoPi;
    // A sweep beyond a full turn is reduced modulo 2π, so clockwise from 0 to 5π sweeps π, while
    // exactly 2π stays a full circle. Counter-clockwise, from 0 to π/2 becomes -3π/2.
    if (sweep > twoPi) sweep = std::fmod(sweep, twoPi);
  } else {
    while (sweep > 0) sweep -= twoPi;
    if (sweep < -twoPi) sweep = std::fmod(sweep, twoPi);
  }
  Point start{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
  // An empty path starts at the arc's first point; otherwise a line joins the current point to it.
  if (elements_.empty()) {
    moveTo(start);
  } else {
    lineTo(start);
  }
  // One segment per quarter turn or part of one, and the 1e-9 stops an exact quarter from rounding
  // up: π/2 gives 1, π gives 2, and 3π/2 + 0.1 gives 4. A zero sweep still makes one degenerate
  // segment.
  int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  double step = sweep / segments;
  // Handle length of a circular arc of this step, about 0.5523 for a quarter turn (the ellipse
  // constant); a negative step makes k negative, which turns the handles to follow the reversed
  // direction.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = a0;
  for (int i = 0; i < segments; ++i) {
    double b = a + step;
    Point p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    Point p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
    Point p1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
    Point p2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
    curveTo(p1, p2, p3);
    a = b;
  }
}

Path Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Path p;
  p.addArc(center, radius, startAngle, endAngle, clockwise);
  return p;
}

Rect Path::bounds() const {
  Rect box = Rect::null();
  for (const auto& e : elements_) {
    // Points stored per op: a close has none, a move or line one, a quad two, a cubic three.
    int n = e.op == Op::Close ? 0 : e.op == Op::Quad ? 2 : e.op == Op::Cubic ? 3 : 1;
    // Each point joins as a zero-size rectangle; the first union against null takes it as the box.
    for (int i = 0; i < n; ++i) box = box.unionWith(Rect(e.points[i], Size()));
  }
  return box;
}

}  // namespace ui
