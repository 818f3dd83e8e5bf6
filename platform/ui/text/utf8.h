#pragma once
// Minimal UTF-8 helpers for text measurement (decoding is base::text::decodeNext).
#include <cstddef>
#include <string>
#include <string_view>

namespace ui::utf8 {

void append(std::string& out, char32_t codePoint);
// Number of UTF-16 code units of the text.
size_t utf16Length(std::string_view text);

}  // namespace ui::utf8
