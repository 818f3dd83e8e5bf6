#pragma once
// UTF-8 text with the platform's UTF-16 counting.
//
// The app's strings are UTF-8, but every length, index and range that the app shows or
// stores counts UTF-16 code units, as the phone platform does ("😀" has length 2).
// Invalid UTF-8 never crashes: each bad byte counts as one U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace base::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isValidUTF8(std::string_view text);
// The code point starting at byte `i` (which must be < text.size()); moves `i` past it.
// A byte that does not start a well-formed sequence gives U+FFFD and moves `i` by one;
// `valid` (when given) tells the two apart.
char32_t decodeNext(std::string_view text, size_t& i, bool* valid = nullptr);

}  // namespace base::text
