/*
 * Fixed theme values: each accessor builds a new colour or looks up a named image on every call.
 * The tint and background colours are parsed from hex text through colorFromHexRGB, and the
 * selected-tab colour reuses mainTintColor.
 */
#include "kestrel/core/skin/configuration.h"

#include "kestrel/core/skin/theme_colors.h"

ui::Color Configuration::mainTintColor() { return UIColorTVQUtilities::colorFromHexRGB("33c2be"); }

ui::Color Configuration::mainBackgroundColor() { return UIColorTVQUtilities::colorFromHexRGB("F5F5F5"); }

ui::Color Configuration::mainTitleTintColor() { return ui::Color::black(); }

ui::Color Configuration::mainBarTintColor() { return ui::Color::white(1.0, 1.0); }

ui::Color Configuration::tabBarSelectedTintColor() { return mainTintColor(); }

ui::ImagePtr Configuration::navigationBarBackgroundImage() { return ui::Image::named("navigationbar_background_image"); }

ui::ImagePtr Configuration::tabBarBackgroundImage() { return ui::Image::named("tabbar_background_image"); }
