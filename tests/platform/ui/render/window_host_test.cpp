#include "platform/ui/render/window_host.h"

#include "tests/support/fixture.h"

namespace {

class WindowHostTest : public test::KestrelTest {};

TEST_F(WindowHostTest, FramesBecomeOpaquePixelsOverWhite) {
  ui::Bitmap frame(3, 1);
  frame.setRGBA(0, 0, {255, 0, 0, 255});  // opaque red stays red
  frame.setRGBA(1, 0, {0, 0, 255, 128});  // half blue over white
  // (2, 0) transparent: white
  auto pixels = ui::WindowHost::framePixels(frame);
  ASSERT_EQ(pixels.size(), 3u);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0xFF7F7FFFu);
  EXPECT_EQ(pixels[2], 0xFFFFFFFFu);
}

TEST_F(WindowHostTest, WindowPixelsBecomePoints) {
  EXPECT_EQ(ui::WindowHost::pointFromWindow(0, 0, 2), ui::Point(0.25, 0.25));
  EXPECT_EQ(ui::WindowHost::pointFromWindow(749, 1333, 2), ui::Point(374.75, 666.75));
  EXPECT_EQ(ui::WindowHost::pointFromWindow(10, 4, 1), ui::Point(10.5, 4.5));
}

}  // namespace
