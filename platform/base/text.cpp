#include "platform/base/text.h"

namespace base::text {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

char32_t decodeNext(std::string_view text, size_t& i, bool* valid) {
  if (valid) *valid = false;
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char first = at(i);
  if (first < 0x80) {
    ++i;
    if (valid) *valid = true;
    return first;
  }
  size_t need;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t c;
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
  if (i + need >= text.size()) {
    ++i;
    return kReplacementCharacter;
  }
  unsigned char second = at(i + 1);
  if (second < low || second > high) {
    ++i;
    return kReplacementCharacter;
  }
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

}  // namespace base::text
