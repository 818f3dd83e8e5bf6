#pragma once
// Minimal UTF-8 walking for text measurement: decoding code points with their byte offsets
// and counting UTF-16 code units. Malformed bytes decode as U+FFFD, one byte at a time.
#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

// Decodes the code point starting at `pos` and moves `pos` past it.
char32_t next(std::string_view text, size_t& pos);
void append(std::string& out, char32_t codePoint);
// Number of UTF-16 code units of the text.
size_t utf16Length(std::string_view text);

}  // namespace ui::utf8
