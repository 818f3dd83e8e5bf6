#include "platform/ui/render/window_host.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/render/screen_renderer.h"
#include "platform/ui/window/window.h"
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

  // A row long enough for the four-at-a-time path and its tail, each pixel as the formula
  // c + (255 - a) gives it; a damaged pixel (a component above its alpha) saturates at white
  // without touching its neighbour components.
  const std::uint32_t row[] = {0xFF102030u, 0x80400000u, 0x00000000u, 0x40103F20u, 0xC0C08000u,
                               0x10FF0000u, 0x7F7F7F7Fu, 0xFF000000u, 0x20000020u};
  const std::uint32_t expected[] = {0xFF102030u, 0xFFBF7F7Fu, 0xFFFFFFFFu, 0xFFCFFEDFu, 0xFFFFBF3Fu,
                                    0xFFFFEFEFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFDFDFFFu};
  ui::Bitmap wide(9, 1);
  for (int x = 0; x < 9; ++x) wide.setPixel(x, 0, row[x]);
  pixels = ui::WindowHost::framePixels(wide);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(pixels[static_cast<size_t>(x)], expected[x]) << "pixel " << x;
}

TEST_F(WindowHostTest, WindowPixelsBecomePoints) {
  EXPECT_EQ(ui::WindowHost::pointFromWindow(0, 0, 2), ui::Point(0.25, 0.25));
  EXPECT_EQ(ui::WindowHost::pointFromWindow(749, 1333, 2), ui::Point(374.75, 666.75));
  EXPECT_EQ(ui::WindowHost::pointFromWindow(10, 4, 1), ui::Point(10.5, 4.5));
}

TEST_F(WindowHostTest, TheScaleFitsTheDisplayAndFollowsTheWindow) {
  const ui::Size phone(375, 667);
  struct Case {
    ui::Size available;
    double scale;
  } cases[] = {
      {{2560, 1440 - 64}, 2},   // the doubled screen fits
      {{1280, 1024 - 64}, 1},   // a 1024-high display: the whole screen at 1×
      {{1920, 1080 - 64}, 1},
      {{800, 600 - 64}, 536.0 / 667},  // smaller than the screen: what fits
      {{300, 2000}, 300.0 / 375},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available.height);
    EXPECT_DOUBLE_EQ(ui::WindowHost::chooseScale(phone, c.available), c.scale);
  }
  // A resized window shows the screen at the largest scale that fits it, the aspect kept.
  EXPECT_DOUBLE_EQ(ui::WindowHost::scaleForWindow(phone, 750, 1334), 2);
  EXPECT_DOUBLE_EQ(ui::WindowHost::scaleForWindow(phone, 1000, 1000), 1000.0 / 667);
  EXPECT_DOUBLE_EQ(ui::WindowHost::scaleForWindow(phone, 450, 2000), 1.2);
  // Touches map through the scale the window shows: at 1.5 the pixel (150, 300) is near the
  // point (100, 200).
  ui::Point p = ui::WindowHost::pointFromWindow(150, 300, 1.5);
  EXPECT_NEAR(p.x, 100, 0.5);
  EXPECT_NEAR(p.y, 200, 0.5);
}

TEST_F(WindowHostTest, ApplicationHandlersShowTheScreenAndDeliverInput) {
  auto window = ui::Window::make(ui::Rect(0, 0, 375, 667));
  window->setBackgroundColor(ui::Color(0, 0, 1, 1));
  window->makeKeyAndVisible();
  auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 100, 50));
  int taps = 0;
  button->addTarget([&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEvent::TouchUpInside);
  auto field = ui::TextField::make(ui::Rect(0, 100, 200, 30));
  window->addSubview(button);
  window->addSubview(field);

  // The window shows the application's screen, drawn at the window's scale.
  auto handlers = ui::WindowHost::applicationHandlers();
  ui::ScreenRenderer screen(1);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(screen.pixels().width(), 375);
  EXPECT_EQ(screen.pixels().rgba(200, 300), (ui::RGBA{0, 0, 255, 255}));
  ui::ScreenRenderer large(1.5);
  ASSERT_TRUE(large.update());
  EXPECT_EQ(large.pixels().height(), 1001);

  handlers.touch(ui::HostTouchPhase::Began, ui::Point(50, 25));
  handlers.touch(ui::HostTouchPhase::Ended, ui::Point(50, 25));
  EXPECT_EQ(taps, 1);
  handlers.text("ignored");  // no first responder takes text yet
  ASSERT_TRUE(field->becomeFirstResponder());
  handlers.text("ab");
  handlers.key(ui::HostKey::Backspace);
  handlers.text("c");
  EXPECT_EQ(field->text(), "ac");
}

}  // namespace
