// The app's lenient Base64 decoder and the strict ("published") codec, over the platform's
// Base64.
#include "kestrel/core/codec/encryption_decrypt_helper.h"
#include "kestrel/core/codec/security_util.h"
#include "platform/base/codec.h"
#include "platform/base/text.h"

namespace {

// The standard Base64 alphabet only; "=" is not included, so dataFromBase64String drops it.
bool inAlphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string EncryptionDecryptHelper::base64StringFromData(const Data& data) { return base::codec::base64Encode(data); }

std::string EncryptionDecryptHelper::base64StringFromData(const std::string& bytes) {
  return base::codec::base64Encode(bytes);
}

EncryptionDecryptHelper::Data EncryptionDecryptHelper::dataFromBase64String(const std::string& text) {
  std::string chars;
  chars.reserve(text.size());
  for (unsigned char c : text) {
    // One byte of 0x80 or above rejects the whole text and returns empty data.
    if (c >= 0x80) return {};  // not an ASCII text
    // Characters outside the alphabet, such as whitespace, "=" and "-", are skipped without error.
    if (inAlphabet(c)) chars += static_cast<char>(c);
  }
  // Example: "QUJDR" keeps five characters, the last one is dropped, and "QUJD" decodes to "ABC".
  if (chars.size() % 4 == 1) chars.pop_back();  // a single leftover character carries no byte
  // If the platform decoder still fails, the result is empty data rather than nothing.
  return base::codec::base64DecodeBytes(chars).value_or(Data{});
}

std::string SecurityUtil::encodeBase64Data(const Data& data) { return base::codec::base64Encode(data); }

std::string SecurityUtil::encodeBase64Data(const std::string& bytes) { return base::codec::base64Encode(bytes); }

std::optional<std::string> SecurityUtil::decodeBase64Data(const Data& base64) {
  // This path is strict: the platform decoder sees the bytes as they are, with no filtering, and
  // the result must also be valid UTF-8.
  auto decoded = base::codec::base64Decode(std::string_view(reinterpret_cast<const char*>(base64.data()), base64.size()));
  if (!decoded || !base::text::isValidUTF8(*decoded)) return std::nullopt;
  return decoded;
}

std::string SecurityUtil::encodeBase64String(const std::string& text) { return base::codec::base64Encode(text); }

std::optional<std::string> SecurityUtil::decodeBase64String(const std::string& base64) {
  return decodeBase64Data(Data(base64.begin(), base64.end()));
}
