/*
 * Parses hex colour strings and formats colours as uppercase hex. Each 0–1 component becomes a
 * byte by clamping and rounding, and parsing turns bytes back into components through rgb255.
 */
#include "platform/ui/geometry/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {
// Example: 0.5 × 255 = 127.5, which rounds to 128; values outside 0–1 clamp to 0 or 255.
unsigned toByte(double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Color::fromHex(const std::string& text) {
  std::string_view s = text;
  // One optional prefix, "#" or "0x"/"0X", is stripped before the length check.
  if (s.starts_with("#")) {
    s.remove_prefix(1);
  } else if (s.starts_with("0x") || s.starts_with("0X")) {
    s.remove_prefix(2);
  }
  // Six digits leave alpha at 255 (opaque); eight digits take alpha from the last pair.
  if (s.size() != 6 && s.size() != 8) return std::nullopt;
  unsigned bytes[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    // A single non-hex character rejects the whole string.
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i / 2] = static_cast<unsigned>(hi * 16 + lo);
  }
  // The alpha byte is scaled back to 0–1, while the colour bytes go to rgb255 as they are.
  return rgb255(bytes[0], bytes[1], bytes[2], bytes[3] / 255.0);
}

unsigned Color::byteRed() const { return toByte(r); }
unsigned Color::byteGreen() const { return toByte(g); }
unsigned Color::byteBlue() const { return toByte(b); }
unsigned Color::byteAlpha() const { return toByte(a); }

std::string Color::hexString() const {
  // Eight bytes hold six digits and the terminator; hexStringWithAlpha needs ten for eight digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", byteRed(), byteGreen(), byteBlue());
  return buf;
}

std::string Color::hexStringWithAlpha() const {
  char buf[10];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byteRed(), byteGreen(), byteBlue(), byteAlpha());
  return buf;
}

}  // namespace ui
