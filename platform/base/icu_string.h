#pragma once
// Between the app's UTF-8 strings and ICU's UnicodeString, for the .cpp files of
// platform/base that call ICU (invalid UTF-8 reads as text::decodeNext reads it).
#include <unicode/unistr.h>

#include <string>
#include <string_view>

#include "platform/base/text.h"

namespace base::icu_string {

inline icu::UnicodeString from(std::string_view text) {
  std::u16string units = text::toUTF16(text);
  return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
  return text::toUTF8(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())));
}

}  // namespace base::icu_string
