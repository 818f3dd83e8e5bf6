#pragma once
// The app's theme colours.
#include "platform/ui/geometry/color.h"

class Configuration {
 public:
  // "33c2be"
  static ui::Color mainTintColor();
  // "F5F5F5"
  static ui::Color mainBackgroundColor();
  // Black: the navigation bars' titles.
  static ui::Color mainTitleTintColor();
};
