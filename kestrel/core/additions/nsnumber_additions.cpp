/*
 * Produces random numbers from a per-thread system random device, scaled into ranges, and colours
 * key words in a text. randomFloat and randomIntBetweenMin share one 32-bit scaling, while
 * randomFloatBetweenMin keeps 31 bits.
 */
#include "kestrel/core/additions/nsnumber_additions.h"

#include <cstdint>
#include <random>

#include "platform/base/text.h"

namespace {

std::uint32_t systemRandom() {
  // Each thread gets its own device.
  static thread_local std::random_device device;
  return static_cast<std::uint32_t>(device());
}

}  // namespace

namespace NSNumberAdditions {

// The largest value, 2^32 − 1, maps to just below 1.
double randomFloat() { return static_cast<double>(systemRandom()) * 0x1p-32; }

long long randomIntBetweenMin(long long min, long long max) {
  // The result is truncated: with min 0 and max 10 it ranges over 0 to 9 and never reaches 10.
  return min + static_cast<long long>(static_cast<double>(max - min) * randomFloat());
}

double randomFloatBetweenMin(double min, double max) {
  double r = static_cast<double>(systemRandom() & 0x7fffffffu) * 0x1p-31;
  return (max - min) * r + min;
}

}  // namespace NSNumberAdditions

namespace NSAttributedStringAdditions {

ui::AttributedString loadHighlightedAttributedStringWithText(const std::string& text, const ui::Color& color,
                                                             const std::vector<std::string>& keys) {
  ui::AttributedString attributed(text);
  const std::u16string& whole = attributed.utf16();
  for (const auto& key : keys) {
    std::u16string needle = base::text::toUTF16(key);
    if (needle.empty()) continue;
    // Positions are UTF-16 indices, the same units ui::Range uses.
    size_t at = whole.rfind(needle);
    if (at == std::u16string::npos) continue;
    attributed.setColor(color, ui::Range{at, needle.size()});
  }
  return attributed;
}

}  // namespace NSAttributedStringAdditions
