#pragma once
// A vector path: sub-paths of lines and Bézier curves, for shape layers, masks with chosen
// rounded corners and shadow paths. The renderer fills and strokes it.
#include <vector>

#include "platform/ui/geometry/geometry.h"

namespace ui {

// Corners of a rectangle, combined with |.
enum RectCorner : unsigned {
  kCornerTopLeft = 1,
  kCornerTopRight = 2,
  kCornerBottomLeft = 4,
  kCornerBottomRight = 8,
  kAllCorners = 15,
};

class Path {
 public:
  enum class Op { Move, Line, Quad, Cubic, Close };
  struct Element {
    Op op;
    Point points[3];  // Move/Line: [0]; Quad: control [0], end [1]; Cubic: [0], [1], end [2]
    bool operator==(const Element& o) const;
  };

  Path() = default;
  static Path rect(const Rect& r);
  static Path ellipse(const Rect& r);
  static Path roundedRect(const Rect& r, double radius);
  // Only the chosen corners are rounded, each radius limited to half the shorter side.
  static Path roundedRect(const Rect& r, unsigned corners, Size radii);
  // An arc around a centre from one angle to another (radians, clockwise on screen when
  // `clockwise`), as cubic curves.
  static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

  void moveTo(Point p);
  void lineTo(Point p);
  void quadTo(Point control, Point end);
  void curveTo(Point control1, Point control2, Point end);
  void close();
  // Appends an arc, joined to the current point by a line.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void append(const Path& other);

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  Point currentPoint() const { return current_; }
  // Box of every point, control points included (the null rectangle for an empty path).
  Rect bounds() const;
  bool operator==(const Path& o) const { return elements_ == o.elements_; }

 private:
  std::vector<Element> elements_;
  Point current_, start_;
};

}  // namespace ui
