#pragma once
// Shared by the UI kit's tests: a key window over the 375 × 667 screen, the kit's nibs, and
// a folder for the pictures the picture tests draw (<build>/pictures/kestrel_app/uikit).
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/render/renderer.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/testing/input.h"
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
  // The player scrolls the list back to its top and pulls it down.
  void pullDown(const std::shared_ptr<ui::ScrollView>& list) {
    for (int tries = 0; tries < 10 && list->contentOffset().y > -list->contentInset().top; ++tries) {
      ui::input::swipe(list, ui::SwipeGestureRecognizer::Direction::Down, 500);
      settle();
    }
    // From a third of the way down (below any bar over the list), 300 points down.
    const ui::Rect shown = list->bounds();
    const double from = shown.minY() + shown.height() / 3;
    ui::input::drag(list, {shown.midX(), from}, {shown.midX(), from + 300}, 0.6);
  }
  // Lets virtual and real time pass until done() holds.
  bool pump(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      advance(0.05);
      runUntil(done, 0.05);
    }
    return done();
  }
};

// The views over a window now, to tell later which appeared since.
inline std::set<const ui::View*> windowViews(const ui::View& window) {
  std::set<const ui::View*> out;
  for (const auto& view : window.subviews()) out.insert(view.get());
  return out;
}
// The types of the views shown over the window that were not there `before` (hidden or clear
// ones left out): what a reply put over whatever page the player sees.
inline std::vector<std::string> viewsShownSince(const ui::View& window, const std::set<const ui::View*>& before) {
  std::vector<std::string> out;
  for (const auto& view : window.subviews()) {
    const ui::View& shown = *view;
    if (!before.count(&shown) && !shown.isHidden() && shown.alpha() > 0) out.push_back(typeid(shown).name());
  }
  return out;
}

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
