#pragma once
// Colours as red, green, blue and alpha components from 0 to 1 (device RGB).
#include <optional>
#include <string>

namespace ui {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;  // red, green, blue, alpha

  constexpr Color() = default;
  constexpr Color(double r, double g, double b, double a = 1) : r(r), g(g), b(b), a(a) {}
  bool operator==(const Color&) const = default;

  // Components from 0 to 255.
  static constexpr Color rgb255(double r, double g, double b, double a = 1) {
    return {r / 255, g / 255, b / 255, a};
  }
  // A grey: the same white level in every component.
  static constexpr Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }
  // "RRGGBB" or "RRGGBBAA", either case, with an optional "#" or "0x" prefix. Anything else
  // gives nullopt.
  static std::optional<Color> fromHex(const std::string& text);
  // A 0xRRGGBB number.
  static constexpr Color fromRGB(unsigned rgb, double alpha = 1) {
    return rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
  }

  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color darkGray() { return white(1.0 / 3); }
  static constexpr Color gray() { return white(0.5); }
  static constexpr Color lightGray() { return white(2.0 / 3); }
  static constexpr Color red() { return {1, 0, 0}; }
  static constexpr Color green() { return {0, 1, 0}; }
  static constexpr Color blue() { return {0, 0, 1}; }
  static constexpr Color yellow() { return {1, 1, 0}; }
  static constexpr Color orange() { return {1, 0.5, 0}; }
  // The system tint of buttons and indicators.
  static constexpr Color systemBlue() { return {0, 122.0 / 255, 1}; }

  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  bool isClear() const { return a <= 0; }
  // "RRGGBB" in upper case (alpha left out), components rounded to the nearest byte.
  std::string hexString() const;
  // "RRGGBBAA".
  std::string hexStringWithAlpha() const;
  // Each component multiplied by 255 and rounded.
  unsigned byteRed() const;
  unsigned byteGreen() const;
  unsigned byteBlue() const;
  unsigned byteAlpha() const;
};

}  // namespace ui
