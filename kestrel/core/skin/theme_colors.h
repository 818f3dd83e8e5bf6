#pragma once
// Hexadecimal colours (UIColorTVQUtilities) and the theme looks of the main action buttons
// (UIButtonTVQUtilities).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/geometry/color.h"

namespace ui {
class Button;
}

namespace UIColorTVQUtilities {

// The text read as one hexadecimal number (leading white space skipped, an optional "0x"):
// red bits 16-23, green 8-15, blue 0-7, alpha 1. Black when nothing reads as a number
// ("#29b6b2" included); a number past 32 bits reads as 0xFFFFFFFF.
ui::Color colorFromHexRGB(const std::optional<std::string>& text);

}  // namespace UIColorTVQUtilities

namespace UIButtonTVQUtilities {

// Backgrounds of one colour: the theme tint, "29b6b2" highlighted, light grey disabled.
void setButtonBackgroundImage(ui::Button& button);
// Title colours: red 242/50/29, highlighted 195/40/24, disabled 245/185/182.
void setButtonTitleColor(ui::Button& button);

}  // namespace UIButtonTVQUtilities
