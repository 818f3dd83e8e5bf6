#pragma once
// The app's Base64 codec and hexadecimal text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class EncryptionDecryptHelper {
 public:
  using Data = std::vector<std::uint8_t>;

  // Standard alphabet with "=" padding and no line breaks; empty data gives "".
  static std::string base64StringFromData(const Data& data);
  static std::string base64StringFromData(const std::string& bytes);
  // Lenient decoder: every "=" is removed wherever it stands, characters outside the
  // alphabet are skipped, a trailing group of 2 or 3 characters gives 1 or 2 bytes and a
  // single leftover character is dropped. A text with non-ASCII characters gives no bytes.
  static Data dataFromBase64String(const std::string& text);

  // Two hexadecimal digits per byte, lower-case when `useLower`; nothing for empty data.
  static std::optional<std::string> hex(const Data& data, bool useLower);
  // Each pair of hexadecimal digits (either case) gives one byte, high digit first; an odd
  // last digit is ignored and any other character counts as 0. Nothing for an empty text.
  static std::optional<Data> hex(const std::string& text);
};
