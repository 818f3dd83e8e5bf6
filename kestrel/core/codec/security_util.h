#pragma once
// Digest, standard Base64 and AES conveniences over texts.
//
// The AES key text is the setting "security.aes_key" (default "riziroro").
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SecurityUtil {
 public:
  using Data = std::vector<std::uint8_t>;

  // MD5 of the text's UTF-8 bytes, 32 upper-case hexadecimal digits.
  static std::string encryptMD5String(const std::string& text);

  // Standard Base64 with "=" padding and no line breaks.
  static std::string encodeBase64Data(const Data& data);
  static std::string encodeBase64Data(const std::string& bytes);
  // Strict standard Base64 decoding of data holding Base64 characters, read as UTF-8 text;
  // nothing when the input is not Base64 or the bytes are not UTF-8.
  static std::optional<std::string> decodeBase64Data(const Data& base64);
  static std::string encodeBase64String(const std::string& text);
  static std::optional<std::string> decodeBase64String(const std::string& base64);

  // The text's UTF-8 bytes AES-encrypted with the configured key; nothing on failure.
  static std::optional<Data> encryptAESData(const std::string& text);
  // AES-decrypted with the configured key and read as UTF-8; nothing on failure.
  static std::optional<std::string> decryptAESData(const Data& data);

  // The configured AES key text.
  static std::string aesKey();
};
