#pragma once
// UTF-8 text with the platform's UTF-16 counting.
//
// The app's strings are UTF-8, but every length, index and range that the app shows or
// stores counts UTF-16 code units, as the phone platform does ("😀" has length 2).
// Invalid UTF-8 never crashes: each byte that does not start a well-formed sequence
// reads as one U+FFFD (one UTF-16 unit).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/range.h"

namespace base::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

bool isValidUTF8(std::string_view text);
// The code point starting at byte `i` (which must be < text.size()); moves `i` past it.
// A byte that does not start a well-formed sequence gives U+FFFD and moves `i` by one;
// `valid` (when given) tells the two apart.
char32_t decodeNext(std::string_view text, size_t& i, bool* valid = nullptr);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
void appendUTF8(std::string& out, char32_t codePoint);

std::u16string toUTF16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string toUTF8(std::u16string_view text);

// The length in UTF-16 code units.
size_t utf16Length(std::string_view text);
// The byte offset of a UTF-16 index. An index inside a surrogate pair gives the start of
// the pair; an index past the end gives text.size().
size_t utf8Offset(std::string_view text, size_t utf16Index);
// The UTF-16 index of a byte offset. An offset inside a character gives the index of
// that character; an offset past the end gives the UTF-16 length.
size_t utf16Index(std::string_view text, size_t utf8Offset);

// The characters inside a UTF-16 range, clipped to the text. A range end that falls inside
// a surrogate pair leaves that pair out, so the result is never more than the range.
std::string substring(std::string_view text, Range range);

// Composed characters (extended grapheme clusters: a flag, a family joined by ZWJ, an emoji
// with its skin tone, a letter with its accents) by ICU's character break rules.
// The UTF-16 indices where composed characters start, followed by the length.
std::vector<size_t> composedCharacterBoundaries(std::string_view text);
size_t composedCharacterCount(std::string_view text);
// The range of the composed character that holds the UTF-16 index; {length, 0} past the end.
Range rangeOfComposedCharacter(std::string_view text, size_t utf16Index);
// The longest prefix of whole composed characters that fits in `maxUTF16` units: a
// surrogate pair or a composed character is never split.
std::string truncate(std::string_view text, size_t maxUTF16);

// A-Z turned into a-z; every other byte is kept (for schemes, header names, tags).
std::string asciiLower(std::string_view text);

}  // namespace base::text
