#pragma once
// The global look of the bars, set once at launch before any bar exists, and the per-screen
// navigation bar colour (UIViewController(TransparentNavBar)).
#include <memory>
#include <optional>

#include "platform/ui/geometry/color.h"
#include "platform/ui/image/image.h"

namespace ui {
class ViewController;
}

class BarStyleHelper {
 public:
  // Titles black 18 pt, bar button titles 14 pt, no hairline, grey items on white bars.
  static void setupNavigationBarStyle();
  // Tab tint and selected image tint: the theme's main tint.
  static void setupTabBarStyle();
  // Clear bars over the "translucentBackground" picture (no launch step applies it).
  static void setTranslucentNavigationBarStyle();
};

namespace UIViewControllerTransparentNavBar {

// The screen's navigation bar coloured (grey 220 for nullopt); a clear colour makes it
// transparent and hides its hairline, which a later coloured call puts back.
void setNavBarColor(ui::ViewController& controller, const std::optional<ui::Color>& color, bool doHideShadow = false);
// A 1 × 1 point picture of the colour.
ui::ImagePtr imageWithColor(const ui::Color& color);

}  // namespace UIViewControllerTransparentNavBar
