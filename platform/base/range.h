#pragma once
// A range of UTF-16 code units in a text: where it starts and how many units it spans.
#include <cstddef>
#include <cstdint>

namespace base {

// The location of a range that is not there (a capture group that did not take part).
inline constexpr std::size_t kNotFound = SIZE_MAX;

struct Range {
  std::size_t location = 0;
  std::size_t length = 0;

  std::size_t end() const { return location + length; }
  bool found() const { return location != kNotFound; }
  bool contains(std::size_t index) const { return index >= location && index < end(); }
  bool operator==(const Range&) const = default;
};

}  // namespace base
