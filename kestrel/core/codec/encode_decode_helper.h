#pragma once
// Percent-encoding of URL texts.
#include <optional>
#include <string>

class EncodeDecodeHelper {
 public:
  // The text's UTF-8 bytes; ASCII letters, digits and "-", ".", "_", "~" stay, every other
  // byte becomes "%" and two upper-case hexadecimal digits.
  static std::string encodeToPercentEscapeString(const std::string& text);
  // Every "%" followed by two hexadecimal digits becomes that byte ("+" stays "+");
  // nothing when the result is not valid UTF-8.
  static std::optional<std::string> decodedUrlString(const std::string& text);
};

namespace NSStringUrlEncoding {
inline std::string URLEncodedString(const std::string& text) { return EncodeDecodeHelper::encodeToPercentEscapeString(text); }
inline std::optional<std::string> URLDecodedString(const std::string& text) { return EncodeDecodeHelper::decodedUrlString(text); }
}  // namespace NSStringUrlEncoding
