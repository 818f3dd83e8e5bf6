/*
 * Sets the app-wide bar look through the navigation bar, bar button and tab bar appearance
 * objects, and colours a single screen's navigation bar through setNavBarColor. The hairline a
 * screen hides is kept in one process-wide slot, so the next coloured call on any screen puts that
 * same picture back.
 */
#include "kestrel/app/bar_style_helper.h"

#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/ui/controllers/bar_items.h"
#include "platform/ui/controllers/bars.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/text/font.h"

namespace {

// A clear point: no hairline, or no bar background.
ui::ImagePtr emptyImage() { return ui::Image::withColor(ui::Color::clear()); }

// The hairline saved when a screen made its bar transparent (none at first).
ui::ImagePtr& savedShadowImage() {
  // One slot for the whole process, shared by every navigation bar; it stays null until a bar
  // first hides its hairline.
  static ui::ImagePtr saved;
  return saved;
}

}  // namespace

void BarStyleHelper::setupNavigationBarStyle() {
  auto& bar = ui::NavigationBar::appearance();
  bar.titleTextAttributes.color = Configuration::mainTitleTintColor();
  bar.titleTextAttributes.font = ui::Font::system(18);
  ui::TitleTextAttributes items;
  items.font = ui::Font::system(14);
  ui::BarButtonItem::appearance().titleTextAttributes[ui::ControlState::Normal] = items;
  bar.shadowImage = emptyImage();
  // A grey one third of the way to white, used as the tint of the bar's items.
  bar.tintColor = ui::Color::white(1.0 / 3);
  bar.barTintColor = Configuration::mainBarTintColor();
}

void BarStyleHelper::setupTabBarStyle() {
  auto& bar = ui::TabBar::appearance();
  bar.tintColor = Configuration::tabBarSelectedTintColor();
  bar.selectedImageTintColor = Configuration::tabBarSelectedTintColor();
}

void BarStyleHelper::setTranslucentNavigationBarStyle() {
  auto& bar = ui::NavigationBar::appearance();
  bar.backgroundImages[ui::BarMetrics::Default] = ui::Image::named("translucentBackground");
  bar.barStyle = ui::BarStyle::Black;
  bar.translucent = true;
  bar.barTintColor = ui::Color::clear();
  bar.backgroundColor = ui::Color::clear();
}

namespace UIViewControllerTransparentNavBar {

void setNavBarColor(ui::ViewController& controller, const std::optional<ui::Color>& color, bool doHideShadow) {
  auto navigation = controller.navigationController();
  if (!navigation) return;
  auto& bar = *navigation->navigationBar();
  // Only an alpha of exactly 0 counts as clear; a colour with alpha 0.5, or nullopt, takes the
  // coloured branch.
  if (color && color->a == 0) {
    bar.setBackgroundImage(emptyImage(), ui::BarMetrics::Default);
    // The hairline is saved before it is hidden so that a later coloured call can restore it.
    savedShadowImage() = bar.shadowImage();
    bar.setShadowImage(emptyImage());
  } else {
    bar.setBackgroundImage(imageWithColor(color.value_or(ui::Color::white(220.0 / 255))), ui::BarMetrics::Default);
    // Restores whatever hairline was last saved, which is null before any screen went clear.
    bar.setShadowImage(savedShadowImage());
  }
  if (doHideShadow) {
    savedShadowImage() = bar.shadowImage();
    bar.setShadowImage(emptyImage());
  }
}

ui::ImagePtr imageWithColor(const ui::Color& color) { return UIImageAdditions::imageWithColor(color); }

}  // namespace UIViewControllerTransparentNavBar
