// The status bar shows the network activity spinner while the application says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/base/files.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/render/status_bar_drawing.h"
#include "platform/ui/window/application.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/pictures.h"

namespace {

using namespace ui;

class NetworkIndicatorTest : public test::UITest {};

// Pixels of the screen's picture in an area (points) that pass a test.
int countPixels(const ImagePtr& screen, const Rect& area, const std::function<bool(RGBA)>& test) {
  // Area edges are given in points; they are multiplied by the scale and truncated, so at scale 2
  // x 10 to 20 visits pixel columns 20 to 39.
  const Bitmap& b = screen->bitmap();
  double s = screen->scale();
  int count = 0;
  for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y)
    for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x) count += test(b.rgba(x, y)) ? 1 : 0;
  return count;
}

// Both tests are strict, so a pixel with a channel at exactly 128 is neither dark nor light.
bool dark(RGBA p) { return p.r < 128 && p.g < 128 && p.b < 128; }
bool light(RGBA p) { return p.r > 128 && p.g > 128 && p.b > 128; }

TEST_F(NetworkIndicatorTest, TheSpinnerShowsOnlyWhileVisibleInTheBarsInk) {
  window->setBackgroundColor(Color::white());
  auto app = Application::shared();
  Rect spinner = networkActivityIndicatorRect(app->statusBarFrame());
  // Before the indicator is turned on, the spinner's area on the white window holds no dark pixel.
  EXPECT_EQ(countPixels(Renderer::renderScreen(2), spinner, dark), 0);

  app->setNetworkActivityIndicatorVisible(true);
  ImagePtr busy = Renderer::renderScreen(2);
  // More than 20 dark pixels at scale 2 count as a drawn spinner.
  EXPECT_GT(countPixels(busy, spinner, dark), 20);
  ASSERT_TRUE(base::files::writeAtomic(testing_support::picturePath("status_bar_network_activity.png"), busy->pngData()));

  // Light content: white spokes on a dark screen.
  window->setBackgroundColor(Color::black());
  // On the black background every pixel would pass the dark test, so the light style's spinner is
  // checked by its light pixels.
  app->setStatusBarStyle(StatusBarStyle::LightContent);
  EXPECT_GT(countPixels(Renderer::renderScreen(2), spinner, light), 20);

  app->setNetworkActivityIndicatorVisible(false);
  EXPECT_EQ(countPixels(Renderer::renderScreen(2), spinner, light), 0);
}

}  // namespace
