/*
 * Checks the geometry value types on their own, with no window: rectangle set operations,
 * containment, insets and rounding, affine transform composition and inversion, colour parsing and
 * formatting from hex text, and rounded-rect and arc paths. Each expectation is a worked value, so
 * a change in an edge rule or in rounding shows as one specific mismatch.
 */
#include "platform/ui/geometry/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/ui/geometry/affine_transform.h"
#include "platform/ui/geometry/color.h"
#include "platform/ui/geometry/path.h"

#include <algorithm>

namespace {

using ui::AffineTransform;
using ui::Color;
using ui::EdgeInsets;
using ui::Point;
using ui::Rect;
using ui::Size;

TEST(RectTest, SetOperationsAndContainment) {
  Rect a(0, 0, 100, 50), b(50, 25, 100, 100);
  // The overlap runs from (50, 25) to a's far corner (100, 50), 50 × 25; the union spans both
  // rects, to (150, 125).
  EXPECT_EQ(a.intersection(b), Rect(50, 25, 50, 25));
  EXPECT_EQ(a.unionWith(b), Rect(0, 0, 150, 125));
  EXPECT_TRUE(a.intersects(b));

  Rect far(200, 200, 10, 10);
  EXPECT_TRUE(a.intersection(far).isNull());
  EXPECT_FALSE(a.intersects(far));
  // An empty intersection comes back as the null rect, and null is the identity of union.
  EXPECT_EQ(Rect::null().unionWith(far), far);
  // Touching edges share no area.
  EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));

  // Half-open: the far edges are outside.
  EXPECT_TRUE(a.contains(Point(0, 0)));
  EXPECT_TRUE(a.contains(Point(99.9, 49.9)));
  EXPECT_FALSE(a.contains(Point(100, 10)));
  EXPECT_FALSE(a.contains(Point(10, 50)));
  // A contained rect may reach the far edges, 10 + 90 = 100; one point more passes them.
  EXPECT_TRUE(a.contains(Rect(10, 10, 90, 40)));
  EXPECT_FALSE(a.contains(Rect(10, 10, 91, 40)));
}

TEST(RectTest, InsetsStandardisationAndIntegral) {
  Rect r(10, 20, 100, 40);
  // insetBy moves each side in: x + 10 and width - 20, y + 5 and height - 10; negative values grow
  // the rect, and 100 - 120 < 0 gives null.
  EXPECT_EQ(r.insetBy(10, 5), Rect(20, 25, 80, 30));
  EXPECT_EQ(r.insetBy(-5, -5), Rect(5, 15, 110, 50));
  EXPECT_TRUE(r.insetBy(60, 0).isNull());
  // The insets are top 1, left 2, bottom 3, right 4: x 10 + 2, y 20 + 1, width 100 - 6, height 40
  // - 4.
  EXPECT_EQ(r.inset(EdgeInsets(1, 2, 3, 4)), Rect(12, 21, 94, 36));

  Rect negative(100, 100, -50, -20);
  // Standardising moves the origin to the min corner, 100 - 50 = 50 and 100 - 20 = 80; minX and
  // maxY already read the negative-size rect that way.
  EXPECT_EQ(negative.standardized(), Rect(50, 80, 50, 20));
  EXPECT_EQ(negative.minX(), 50);
  EXPECT_EQ(negative.maxY(), 100);
  // integral floors the origin and ceils the far edges: maxX 10.7 becomes 11 and maxY 4.5 becomes
  // 5, so width 11 and height 4.
  EXPECT_EQ(Rect(0.5, 1.2, 10.2, 3.3).integral(), Rect(0, 1, 11, 4));
  EXPECT_EQ(Rect(10, 20, 30, 40).center(), Point(25, 40));
  EXPECT_EQ(Size(10.1, 3).ceiled(), Size(11, 3));
}

TEST(AffineTransformTest, ComposesInvertsAndMapsRects) {
  auto t = AffineTransform::identity().translatedBy(10, 20).scaledBy(2, 4);
  // The scale happens first (in the untransformed space), then the translation.
  EXPECT_EQ(t.apply(Point(1, 1)), Point(12, 24));
  EXPECT_EQ(t.inverted().apply(Point(12, 24)), Point(1, 1));
  EXPECT_EQ(t.concat(t.inverted()), AffineTransform::identity());

  auto quarter = AffineTransform::rotation(std::numbers::pi / 2);
  EXPECT_EQ(quarter.apply(Point(1, 0)), Point(0, 1));
  // The corners (20, 0) and (0, 10) turn to (0, 20) and (-10, 0); the result is the bounding box
  // of the turned corners.
  EXPECT_EQ(quarter.apply(Rect(0, 0, 20, 10)), Rect(-10, 0, 10, 20));
  // Sizes are vectors: no translation.
  EXPECT_EQ(AffineTransform::translation(5, 5).apply(Size(3, 4)), Size(3, 4));

  AffineTransform singular = AffineTransform::scale(0, 1);
  EXPECT_FALSE(singular.isInvertible());
  // A transform that cannot be inverted comes back unchanged from inverted().
  EXPECT_EQ(singular.inverted(), singular);
}

TEST(ColorTest, HexTextsAndWhiteLevels) {
  struct Case {
    const char* text;
    std::optional<std::string> hex;
    double alpha;
  };
  // Six digits, optionally after # or 0x; two more give alpha, 0x80 being 128 / 255. Five digits,
  // non-hex letters or empty text give no colour, and the alpha of those cases is never read.
  const Case cases[] = {
      {"29b6b2", "29B6B2", 1},    {"#F5F5F5", "F5F5F5", 1}, {"0x33c2be", "33C2BE", 1},
      {"33c2be80", "33C2BE", 128.0 / 255}, {"12345", std::nullopt, 0}, {"zz0000", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto color = Color::fromHex(c.text);
    ASSERT_EQ(color.has_value(), c.hex.has_value());
    if (!color) continue;
    EXPECT_EQ(color->hexString(), *c.hex);
    EXPECT_DOUBLE_EQ(color->a, c.alpha);
  }
  Color grey = Color::white(0.6, 0.5);
  // 0.6 × 255 = 153 = 0x99, and 0.5 × 255 = 127.5 is written as 0x80.
  EXPECT_EQ(grey.hexStringWithAlpha(), "99999980");
  EXPECT_EQ(Color::rgb255(41, 182, 178), *Color::fromHex("29b6b2"));
  EXPECT_EQ(Color::fromRGB(0x29b6b2), *Color::fromHex("29b6b2"));
  EXPECT_TRUE(Color::clear().isClear());
}

}  // namespace

namespace {

TEST(PathTest, RoundedRectRoundsOnlyTheChosenCornersWithinHalfTheSides) {
  using ui::Path;
  // Only the two top corners are rounded, so two cubic segments against four when all are, and the
  // bounds stay the rect's.
  Path top = Path::roundedRect(ui::Rect(0, 0, 100, 40), ui::kCornerTopLeft | ui::kCornerTopRight, {8, 8});
  Path all = Path::roundedRect(ui::Rect(0, 0, 100, 40), 8);
  auto curves = [](const Path& p) {
    return std::count_if(p.elements().begin(), p.elements().end(),
                         [](const Path::Element& e) { return e.op == Path::Op::Cubic; });
  };
  EXPECT_EQ(curves(top), 2);
  EXPECT_EQ(curves(all), 4);
  EXPECT_EQ(top.bounds(), ui::Rect(0, 0, 100, 40));
  // The bottom corners stay square.
  EXPECT_TRUE(std::any_of(top.elements().begin(), top.elements().end(), [](const Path::Element& e) {
    return e.op == Path::Op::Line && e.points[0] == ui::Point(100, 40);
  }));
  // A radius beyond half the short side is limited to it: a capsule.
  Path capsule = Path::roundedRect(ui::Rect(0, 0, 100, 40), 50);
  // A radius of 50 on a 40-high rect is cut to 20, so the path starts 20 along the top edge.
  EXPECT_EQ(capsule.elements().front().points[0], ui::Point(20, 0));
  // A full circle as an arc closes on its start.
  Path circle = Path::arc({50, 50}, 10, 0, 2 * std::numbers::pi, true);
  EXPECT_NEAR(circle.currentPoint().x, 60, 1e-9);
  EXPECT_NEAR(circle.currentPoint().y, 50, 1e-9);
}

}  // namespace
