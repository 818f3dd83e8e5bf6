/*
 * Converts between UTF-8 and UTF-16 and maps indices between the two encodings, all built on
 * decodeNext(), which reads one code point and turns each malformed byte into one U+FFFD. Lengths,
 * offsets and substrings walk the text from its start, adding one UTF-16 unit per code point below
 * U+10000 and two above it. Composed-character functions convert the text to UTF-16, run a
 * per-thread ICU character break iterator over it, and work on the sorted list of boundaries it
 * yields; when ICU cannot create the iterator, every code point is treated as its own character.
 */
#include "platform/base/text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace base::text {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }

// The byte offset of a UTF-16 index; inside a surrogate pair, the start of the pair or
// (with roundUp) its end.
size_t offsetOf(std::string_view text, size_t utf16Index, bool roundUp) {
  // Counts UTF-16 units until the index is reached; for "a😀" and index 2, the emoji spans units
  // 1–2, so it returns byte 1, or byte 5 with roundUp.
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (units >= utf16Index) return i;
    size_t start = i;
    size_t width = unitsOf(decodeNext(text, i));
    if (units + width > utf16Index) return roundUp ? i : start;
    units += width;
  }
  return text.size();
}

// ICU's character break iterator, one per thread (creating one loads its rules).
icu::BreakIterator* characterBreaks() {
  // Null when ICU fails to build the iterator; callers fall back to code-point boundaries. A
  // thread_local instance means concurrent callers never share one iterator.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

}  // namespace

char32_t decodeNext(std::string_view text, size_t& i, bool* valid) {
  if (valid) *valid = false;
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  // Bytes below 0x80 are ASCII and stand alone.
  unsigned char first = at(i);
  if (first < 0x80) {
    ++i;
    if (valid) *valid = true;
    return first;
  }
  size_t need;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t c;
  // Lead bytes C0, C1 and F5–FF never start a sequence (C0 and C1 could only encode overlong
  // forms), so they fall through to the one-byte U+FFFD case.
  if (first >= 0xC2 && first <= 0xDF) {
    need = 1;
    c = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    need = 2;
    c = first & 0x0F;
    if (first == 0xE0) low = 0xA0;   // no overlong forms
    if (first == 0xED) high = 0x9F;  // no surrogates
  } else if (first >= 0xF0 && first <= 0xF4) {
    need = 3;
    c = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;
    return kReplacementCharacter;
  }
  // The last byte of the sequence sits at i + need, which must be inside the text.
  if (i + need >= text.size()) {
    ++i;
    return kReplacementCharacter;
  }
  unsigned char second = at(i + 1);
  if (second < low || second > high) {
    // On any failure only the lead byte is consumed, so decoding picks up at the next byte and
    // each stray continuation byte then gives its own U+FFFD.
    ++i;
    return kReplacementCharacter;
  }
  // For "é" (C3 A9): c starts at 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
  c = (c << 6) | (second & 0x3F);
  for (size_t k = 2; k <= need; ++k) {
    if (!isContinuation(at(i + k))) {
      ++i;
      return kReplacementCharacter;
    }
    c = (c << 6) | (at(i + k) & 0x3F);
  }
  i += need + 1;
  if (valid) *valid = true;
  return c;
}

bool isValidUTF8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    bool valid;
    decodeNext(text, i, &valid);
    if (!valid) return false;
  }
  return true;
}

void appendUTF8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF cannot be encoded in UTF-8, so they are written as U+FFFD
  // (EF BF BD).
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string toUTF16(std::string_view text) {
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 has bytes: a 4-byte sequence gives 2 units and
  // every other sequence gives 1.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = decodeNext(text, i);
    // Code points above U+FFFF are split into a high and a low surrogate after subtracting
    // 0x10000.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string toUTF8(std::u16string_view text) {
  std::string out;
  // Each UTF-16 unit yields at most 3 bytes, and a surrogate pair yields 4 from its 2 units.
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate directly followed by a low one is combined; any other surrogate is
    // unpaired.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacementCharacter;
    }
    appendUTF8(out, c);
  }
  return out;
}

size_t utf16Length(std::string_view text) {
  size_t units = 0;
  size_t i = 0;
  while (i < text.size()) units += unitsOf(decodeNext(text, i));
  return units;
}

size_t utf8Offset(std::string_view text, size_t utf16Index) { return offsetOf(text, utf16Index, false); }

size_t utf16Index(std::string_view text, size_t utf8Offset) {
  size_t units = 0;
  size_t i = 0;
  // Stops at the given offset; when the offset lies inside a multibyte character, decoding moves i
  // past it, the loop breaks, and that character is not counted: "é" with offset 1 gives 0.
  while (i < text.size() && i < utf8Offset) {
    size_t width = unitsOf(decodeNext(text, i));
    if (i > utf8Offset) break;  // the offset is inside this character
    units += width;
  }
  return units;
}

std::string substring(std::string_view text, Range range) {
  // Guards location + length against wrapping; an end past the text is clipped by offsetOf.
  size_t end = range.length > SIZE_MAX - range.location ? SIZE_MAX : range.end();
  // A start inside a surrogate pair moves to after the pair and an end inside one moves to before
  // it, so a half pair is never included.
  size_t from = offsetOf(text, range.location, true);
  size_t to = offsetOf(text, end, false);
  if (to <= from) return {};
  return std::string(text.substr(from, to - from));
}

std::vector<size_t> composedCharacterBoundaries(std::string_view text) {
  std::u16string units = toUTF16(text);
  std::vector<size_t> boundaries;
  icu::BreakIterator* breaks = characterBreaks();
  if (!breaks) {  // no break rules: every code point stands alone
    for (size_t i = 0; i < units.size(); ++i) {
      // A low surrogate after the first unit is the second half of a pair, not a boundary.
      if (!(units[i] >= 0xDC00 && units[i] <= 0xDFFF && i > 0)) boundaries.push_back(i);
    }
    boundaries.push_back(units.size());
    return boundaries;
  }
  // Read-only alias: ICU reads the units in place without copying them.
  icu::UnicodeString alias(false, units.data(), static_cast<int32_t>(units.size()));
  breaks->setText(alias);
  for (int32_t b = breaks->first(); b != icu::BreakIterator::DONE; b = breaks->next()) {
    boundaries.push_back(static_cast<size_t>(b));
  }
  static const icu::UnicodeString kEmpty;
  // The iterator is thread_local and outlives `units`, so it must not keep pointing at that
  // buffer.
  breaks->setText(kEmpty);  // drop the reference to `units`
  // The list always has at least one entry, which keeps size() - 1 and back() well defined for
  // empty text.
  if (boundaries.empty()) boundaries.push_back(0);
  return boundaries;
}

size_t composedCharacterCount(std::string_view text) { return composedCharacterBoundaries(text).size() - 1; }

Range rangeOfComposedCharacter(std::string_view text, size_t utf16Index) {
  auto boundaries = composedCharacterBoundaries(text);
  // Past the end gives an empty range at the length, e.g. {4, 0} for a text of 4 units.
  if (utf16Index >= boundaries.back()) return {boundaries.back(), 0};
  // The first boundary is 0, so next is never begin(); with boundaries [0, 2, 3] and index 1, next
  // points at 2 and the range is {0, 2}.
  auto next = std::upper_bound(boundaries.begin(), boundaries.end(), utf16Index);
  return {*(next - 1), *next - *(next - 1)};
}

std::string truncate(std::string_view text, size_t maxUTF16) {
  if (utf16Length(text) <= maxUTF16) return std::string(text);
  auto boundaries = composedCharacterBoundaries(text);
  // "a😀b" has boundaries [0, 1, 3, 4]; with maxUTF16 2, upper_bound finds 3, one back is 1, and
  // the result is "a".
  auto fits = std::upper_bound(boundaries.begin(), boundaries.end(), maxUTF16) - 1;
  return std::string(text.substr(0, utf8Offset(text, *fits)));
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace base::text
