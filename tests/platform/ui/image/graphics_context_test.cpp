#include "platform/ui/image/graphics_context.h"

#include "tests/support/fixture.h"

namespace {

using ui::Rect;
using ui::RGBA;
using ui::Size;

class GraphicsContextTest : public test::KestrelTest {};

int inkIn(const ui::Bitmap& b, const Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) n += b.rgba(x, y).a > 0;
  return n;
}

TEST_F(GraphicsContextTest, ShapesLayersAndTransforms) {
  ui::GraphicsContext c(Size(40, 20), 2);
  c.setFillColor(ui::Color(1, 0, 0, 1));
  c.fillRect(Rect(0, 0, 10, 10));
  c.beginPath();
  c.addRoundedRect(Rect(20, 0, 20, 20), 8);
  c.setFillColor(ui::Color(0, 0, 1, 1));
  c.fillPath();
  c.beginTransparencyLayer(0.5);
  c.setFillColor(ui::Color(0, 1, 0, 1));
  c.fillRect(Rect(0, 10, 10, 10));
  c.endTransparencyLayer();
  c.saveState();
  c.translate(10, 10);
  c.fillRect(Rect(0, 0, 5, 5));  // state set inside the layer ends with it: blue again
  c.restoreState();
  const ui::Bitmap& b = c.bitmap();  // pixels are half-points at scale 2
  EXPECT_EQ(b.rgba(5, 5), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(b.rgba(41, 1).a, 0);  // the rounded corner
  EXPECT_EQ(b.rgba(60, 20), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(b.rgba(5, 30).a, 128);
  EXPECT_EQ(b.rgba(25, 25), (RGBA{0, 0, 255, 255}));
  EXPECT_EQ(c.currentTransform(), ui::AffineTransform());
}

TEST_F(GraphicsContextTest, TextInARectStaysInsideIt) {
  ui::GraphicsContext c(Size(200, 60), 1);
  Rect label(20, 10, 100, 30);
  double height = c.drawText("一段很长很长的文字 that goes on past the edge", label, ui::Font::system(16),
                             ui::Color::black(), ui::TextAlignment::Center, ui::LineBreakMode::Clip, 1);
  EXPECT_GT(height, 10);
  const ui::Bitmap& b = c.bitmap();
  EXPECT_GT(inkIn(b, label), 100);
  EXPECT_EQ(inkIn(b, Rect(0, 0, 20, 60)), 0);
  EXPECT_EQ(inkIn(b, Rect(120, 0, 80, 60)), 0);
}

}  // namespace
