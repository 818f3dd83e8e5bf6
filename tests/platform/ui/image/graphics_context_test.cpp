#include "platform/ui/image/graphics_context.h"

#include <cstdlib>

#include "platform/ui/image/image.h"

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

// The pixels taken are those drawn (flushed, the opaque canvas white), and a context drawn on after
// it handed them over draws nowhere that matters.
TEST_F(GraphicsContextTest, TakenPixelsAreTheDrawnOnesAndLaterDrawingLeavesThem) {
  ui::GraphicsContext c(Size(20, 10), 1, true);
  c.setFillColor(ui::Color(1, 0, 0, 1));
  c.fillRect(Rect(0, 0, 5, 5));
  ui::Bitmap taken = c.takeBitmap();
  c.fillRect(Rect(0, 0, 20, 10));
  ASSERT_EQ(taken.width(), 20);
  EXPECT_EQ(taken.rgba(2, 2), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(taken.rgba(10, 8), (RGBA{255, 255, 255, 255}));
  auto image = c.takeImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->bitmap().width(), 1);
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

TEST_F(GraphicsContextTest, APictureDrawnAtAnotherSizeLooksAsCairoScalesItAtTheNearestPixel) {
  // A picture of blocks and a gradient drawn at a quarter of its pixels (and once enlarged),
  // as a moving banner draws it frame after frame, beside what cairo's own scaling of it draws
  // (a stretchable picture without caps takes that path) at the nearest whole pixel.
  ui::Bitmap source(160, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 160; ++x)
      source.setRGBA(x, y, {static_cast<std::uint8_t>((x / 16) % 2 ? 250 : 10), static_cast<std::uint8_t>(y * 3),
                            static_cast<std::uint8_t>(x), 255});
  auto picture = ui::Image::withBitmap(source, 1);
  auto scaledByCairo = picture->resizable(ui::EdgeInsets(), ui::ImageResizingMode::Stretch);
  struct Case {
    Rect at;
    Rect nearest;  // at whole pixels (half points)
    double alpha;
    bool wholeSize;
  } cases[] = {{Rect(2, 3, 20, 10), Rect(2, 3, 20, 10), 1, true},
               {Rect(2.3, 3.7, 20, 10), Rect(2.5, 3.5, 20, 10), 1, true},
               {Rect(7, 1, 20, 10), Rect(7, 1, 20, 10), 0.5, true},
               {Rect(1, 2, 20.3, 10.2), Rect(1, 2, 20.3, 10.2), 1, false},
               {Rect(0, 0, 87.5, 43.75), Rect(0, 0, 87.5, 43.75), 1, false}};  // enlarged
  for (const auto& c : cases) {
    ui::Bitmap frames[2], reference;
    for (int frame = 0; frame < 2; ++frame) {
      ui::GraphicsContext context(Size(90, 45), 2);
      context.setAlpha(c.alpha);
      context.drawImage(*picture, c.at);
      frames[frame] = context.bitmap();
    }
    {
      ui::GraphicsContext context(Size(90, 45), 2);
      context.setAlpha(c.alpha);
      context.drawImage(*scaledByCairo, c.nearest);
      reference = context.bitmap();
    }
    int worst = 0, again = 0;
    double total = 0;
    for (int y = 0; y < reference.height(); ++y)
      for (int x = 0; x < reference.width(); ++x) {
        auto a = reference.rgba(x, y), b = frames[0].rgba(x, y), b2 = frames[1].rgba(x, y);
        int most = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        worst = std::max(worst, most);
        total += most;
        again += !(b == b2);
      }
    const double mean = total / (reference.width() * reference.height());
    EXPECT_EQ(again, 0) << "every frame draws it alike";
    // A fraction of a pixel in its size blurs hard edges a little differently (a picture a
    // pixel off would differ by a mean of about 60 here).
    EXPECT_LE(worst, c.wholeSize ? 1 : 40) << c.at.x() << "," << c.at.y() << " " << c.at.width();
    EXPECT_LE(mean, c.wholeSize ? 0.01 : 6) << c.at.x() << "," << c.at.y() << " " << c.at.width();
  }
}

}  // namespace
