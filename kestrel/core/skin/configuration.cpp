#include "kestrel/core/skin/configuration.h"

#include "kestrel/core/skin/theme_colors.h"

ui::Color Configuration::mainTintColor() { return UIColorTVQUtilities::colorFromHexRGB("33c2be"); }

ui::Color Configuration::mainBackgroundColor() { return UIColorTVQUtilities::colorFromHexRGB("F5F5F5"); }

ui::Color Configuration::mainTitleTintColor() { return ui::Color::black(); }
