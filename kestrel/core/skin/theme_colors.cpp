/*
 * Parses hex RGB text into a colour, and gives buttons the theme background images and title
 * colours for each control state.
 */
#include "kestrel/core/skin/theme_colors.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "kestrel/core/additions/uiimage_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/ui/controls/button.h"

namespace UIColorTVQUtilities {

ui::Color colorFromHexRGB(const std::optional<std::string>& text) {
  if (!text) return ui::Color::black();
  const std::string& s = *text;
  // hex(at) is false past the end of the text, so every index check below stays inside it.
  auto hex = [&](size_t at) { return at < s.size() && std::isxdigit(static_cast<unsigned char>(s[at])); };
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  // The "0x" prefix is skipped only when a hex digit follows it. For "0xg" the '0' is read alone
  // and the result is black.
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && hex(i + 2)) i += 2;
  if (!hex(i)) return ui::Color::black();
  std::uint64_t value = 0;
  for (; hex(i); ++i) {
    char c = s[i];
    // OR-ing with 0x20 lowers 'A' to 'F', so 'B' and 'b' both give 11.
    int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // Clamping at every step keeps the value from wrapping, however many digits follow.
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFull);
  }
  auto rgb = static_cast<std::uint32_t>(value);
  // For example, "0x102030" gives red 16, green 32 and blue 48. Any bits above bit 23 are dropped.
  return ui::Color::rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace UIColorTVQUtilities

namespace UIButtonTVQUtilities {

void setButtonBackgroundImage(ui::Button& button) {
  using State = unsigned;
  button.setBackgroundImage(UIImageTVQUtilities::imageWithColor(Configuration::mainTintColor()),
                            State{ui::ControlState::Normal});
  button.setBackgroundImage(UIImageTVQUtilities::imageWithColor(UIColorTVQUtilities::colorFromHexRGB("29b6b2")),
                            ui::ControlState::Highlighted);
  button.setBackgroundImage(UIImageTVQUtilities::imageWithColor(ui::Color::lightGray()), ui::ControlState::Disabled);
}

void setButtonTitleColor(ui::Button& button) {
  button.setTitleColor(ui::Color::rgb255(242, 50, 29), ui::ControlState::Normal);
  button.setTitleColor(ui::Color::rgb255(195, 40, 24), ui::ControlState::Highlighted);
  button.setTitleColor(ui::Color::rgb255(245, 185, 182), ui::ControlState::Disabled);
}

}  // namespace UIButtonTVQUtilities
