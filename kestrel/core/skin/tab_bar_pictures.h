#pragma once
// The current skin's picture of a tab bar item, drawn with its own colours rather than as a
// template in the bar's tint (null when the skin has none).
#include <string>

#include "platform/ui/image/image.h"

namespace UIViewAdditions {

ui::ImagePtr skinTabBarImage(const std::string& name);

}  // namespace UIViewAdditions
