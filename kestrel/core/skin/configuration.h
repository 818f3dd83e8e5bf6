#pragma once
// The app's theme colours.
#include "platform/ui/geometry/color.h"
#include "platform/ui/image/image.h"

class Configuration {
 public:
  // "33c2be"
  static ui::Color mainTintColor();
  // "F5F5F5"
  static ui::Color mainBackgroundColor();
  // Black: the navigation bars' titles.
  static ui::Color mainTitleTintColor();
  // White: the navigation bars' background.
  static ui::Color mainBarTintColor();
  // The main tint: selected tabs.
  static ui::Color tabBarSelectedTintColor();
  // The resources "navigationbar_background_image" and "tabbar_background_image".
  static ui::ImagePtr navigationBarBackgroundImage();
  static ui::ImagePtr tabBarBackgroundImage();
};
