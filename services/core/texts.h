#pragma once
// Texts from outside that a service keeps (names, posts, reports, addresses), checked the same
// way by every service before anything is stored: valid UTF-8, counted as the app counts a
// text's length (UTF-16 units: "好" is 1, "😀" is 2), within the act's bounds. Every user row
// travels inside posts, comments and lists, so one unbounded field would swell every reply
// that shows its user.
#include <cstddef>
#include <optional>
#include <string_view>

namespace services {

// The longest address a service keeps (an avatar, a cover, a background picture).
inline constexpr std::size_t kLongestAddress = 1024;

// The length in UTF-16 units, or nothing when the text is not UTF-8.
std::optional<std::size_t> textLength(std::string_view text);
// Whether the text is UTF-8 of `least` to `most` UTF-16 units. A text over 3 × `most` bytes is
// refused without being read (no UTF-8 byte counts less than a third of a unit).
bool isTextWithin(std::string_view text, std::size_t least, std::size_t most);
// Whether the text is an address a service may keep and hand out again: "http://" or
// "https://" and a host, at most kLongestAddress bytes of UTF-8 without spaces or control
// characters.
bool isWebAddress(std::string_view text);

}  // namespace services
