#pragma once
// Shared by the UI kit's tests: a key window over the 375 × 667 screen, the kit's nibs, and
// a folder for the pictures the picture tests draw (<build>/pictures/kestrel_app/uikit).
#include <filesystem>
#include <memory>
#include <string>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/render/renderer.h"
#include "tests/platform/ui/ui_test_support.h"

namespace test {

class UIKitTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    registerUIKitNibs();
  }
  // Shows the controller as the root of a navigation controller in the window.
  std::shared_ptr<ui::NavigationController> showInNavigation(const ui::ViewControllerPtr& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    window->setRootViewController(navigation);
    runUntilIdle();
    window->layoutIfNeeded();
    runUntilIdle();
    return navigation;
  }
  void settle(double seconds = 0.5) {
    advance(seconds);
    runUntilIdle();
  }
};

inline std::string picturePath(const std::string& name) {
#ifdef KESTREL_PICTURES_DIR
  auto folder = std::filesystem::path(KESTREL_PICTURES_DIR) / "uikit";
#else
  auto folder = std::filesystem::current_path() / "pictures" / "uikit";
#endif
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

}  // namespace test
