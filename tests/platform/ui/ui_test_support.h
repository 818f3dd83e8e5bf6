#pragma once
// A test with a visible key window over the default 375 × 667 screen and exact font
// numbers (the fixed-advance backend).
#include "platform/ui/text/font.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace test {

class UITest : public KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
    window = ui::Window::make();
    window->makeKeyAndVisible();
  }
  std::shared_ptr<ui::Window> window;
};

}  // namespace test
