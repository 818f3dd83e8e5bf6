/*
 * Checks outside texts. textLength decodes UTF-8 with base::text::decodeNext and counts UTF-16
 * units. isTextWithin refuses byte-long texts before decoding. isWebAddress checks the scheme, the
 * host start, the byte length, control bytes and UTF-8 validity.
 */
#include "services/core/texts.h"

#include <algorithm>

#include "platform/base/text.h"

namespace services {

std::optional<std::size_t> textLength(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    bool valid = false;
    char32_t c = base::text::decodeNext(text, i, &valid);
    if (!valid) return std::nullopt;
    // "😀" (4 bytes, U+1F600) adds 2, and "好" (3 bytes) adds 1.
    units += c >= 0x10000 ? 2 : 1;
  }
  return units;
}

bool isTextWithin(std::string_view text, std::size_t least, std::size_t most) {
  // With most = 300, a 903-byte text gives 301, which exceeds 300, so it is refused unread.
  if (text.size() / 3 > most) return false;
  auto length = textLength(text);
  return length && *length >= least && *length <= most;
}

bool isWebAddress(std::string_view text) {
  std::string_view rest;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (text.starts_with(scheme)) rest = text.substr(scheme.size());
  }
  if (rest.empty() || rest.front() == '/' || text.size() > kLongestAddress) return false;
  bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
  return plain && base::text::isValidUTF8(text);
}

}  // namespace services
