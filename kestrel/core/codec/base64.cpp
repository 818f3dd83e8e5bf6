// Base64 in both forms the app uses: the strict standard codec and the app's lenient
// decoder, both over OpenSSL's block codec.
#include <openssl/evp.h>

#include <string_view>

#include "kestrel/core/codec/encode_decode_helper.h"
#include "kestrel/core/codec/encryption_decrypt_helper.h"
#include "kestrel/core/codec/security_util.h"

namespace {

using Data = std::vector<std::uint8_t>;

std::string encode(const std::uint8_t* bytes, size_t length) {
  if (length == 0) return {};
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

bool inAlphabet(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Decodes characters of the alphabet only, in groups of four; a trailing group of 2 or 3
// characters gives 1 or 2 bytes, a single one is dropped.
Data decodeAlphabet(std::string_view chars) {
  size_t full = chars.size() / 4;
  size_t rest = chars.size() % 4;
  std::string padded(chars.substr(0, full * 4));
  size_t tail = 0;
  if (rest >= 2) {
    padded.append(chars.substr(full * 4));
    padded.append(4 - rest, 'A');
    tail = rest - 1;
  }
  Data out(padded.size() / 4 * 3);
  if (!padded.empty()) {
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
    if (n < 0) return {};
  }
  out.resize(full * 3 + tail);
  return out;
}

// Strict standard decoding: length a multiple of 4, padding only at the end.
std::optional<Data> decodeStrict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string_view body = text.substr(0, text.size() - padding);
  for (unsigned char c : body) {
    if (!inAlphabet(c)) return std::nullopt;
  }
  return decodeAlphabet(body);
}

}  // namespace

std::string EncryptionDecryptHelper::base64StringFromData(const Data& data) { return encode(data.data(), data.size()); }

std::string EncryptionDecryptHelper::base64StringFromData(const std::string& bytes) {
  return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

EncryptionDecryptHelper::Data EncryptionDecryptHelper::dataFromBase64String(const std::string& text) {
  std::string chars;
  chars.reserve(text.size());
  for (unsigned char c : text) {
    if (c >= 0x80) return {};  // not an ASCII text
    if (inAlphabet(c)) chars += static_cast<char>(c);
  }
  return decodeAlphabet(chars);
}

std::string SecurityUtil::encodeBase64Data(const Data& data) { return encode(data.data(), data.size()); }

std::string SecurityUtil::encodeBase64Data(const std::string& bytes) {
  return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::string> SecurityUtil::decodeBase64Data(const Data& base64) {
  auto decoded = decodeStrict(std::string_view(reinterpret_cast<const char*>(base64.data()), base64.size()));
  if (!decoded) return std::nullopt;
  std::string text(decoded->begin(), decoded->end());
  if (!EncodeDecodeHelper::isValidUTF8(text)) return std::nullopt;
  return text;
}

std::string SecurityUtil::encodeBase64String(const std::string& text) { return encodeBase64Data(text); }

std::optional<std::string> SecurityUtil::decodeBase64String(const std::string& base64) {
  return decodeBase64Data(Data(base64.begin(), base64.end()));
}
