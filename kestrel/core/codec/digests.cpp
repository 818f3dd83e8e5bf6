/*
 * Computes MD5 digests through OpenSSL and turns bytes into hexadecimal text and back. Every
 * digest function goes through md5, which uses one cached algorithm handle, and every hex output
 * goes through hexText. The NSDataAdditions Base64 functions forward to EncryptionDecryptHelper.
 */
#include <openssl/evp.h>

#include <array>

#include "kestrel/core/codec/data_additions.h"
#include "kestrel/core/codec/encryption_decrypt_helper.h"
#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/codec/string_md5.h"
#include "platform/base/codec.h"

namespace {

// The MD5 implementation, looked up once: a digest named by EVP_md5() is looked up again
// in the provider tables on every call, which costs as much as digesting a short text.
const EVP_MD* md5Algorithm() {
  // A function-local static is initialized once even when several threads call at the same time,
  // and the fetched handle is kept for the life of the process.
  static const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
  // If the fetch fails, the built-in EVP_md5 handle is used instead.
  return fetched ? fetched : EVP_md5();
}

std::array<std::uint8_t, 16> md5(const void* bytes, size_t length) {
  std::array<std::uint8_t, 16> digest{};
  unsigned size = 0;
  // The digest starts zeroed, so its 16 bytes stay zero if EVP_Digest writes nothing.
  EVP_Digest(bytes, length, digest.data(), &size, md5Algorithm(), nullptr);
  return digest;
}

std::string hexText(const std::uint8_t* bytes, size_t length, bool lower) {
  // hexText negates its flag before passing it on, so lower true asks hexEncode for the opposite
  // of its own flag.
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(bytes), length), !lower);
}

}  // namespace

namespace NSStringMD5 {

std::string md5Encrypt(const std::string& text) {
  auto digest = md5(text.data(), text.size());
  // Passes lower false, so its digits differ in case from MD5HexDigest's, which passes true.
  return hexText(digest.data(), digest.size(), false);
}

}  // namespace NSStringMD5

namespace NSDataAdditions {

// Returns the digest by value, so no heap buffer is allocated per call.
std::array<std::uint8_t, 16> MD5Bytes(const void* bytes, std::size_t length) { return md5(bytes, length); }

Data MD5Digest(const Data& data) {
  auto digest = md5(data.data(), data.size());
  return Data(digest.begin(), digest.end());
}

Data MD5Digest(const std::string& bytes) {
  auto digest = md5(bytes.data(), bytes.size());
  return Data(digest.begin(), digest.end());
}

std::string MD5HexDigest(const Data& data) {
  auto digest = md5(data.data(), data.size());
  return hexText(digest.data(), digest.size(), true);
}

std::string MD5HexDigest(const std::string& bytes) {
  auto digest = md5(bytes.data(), bytes.size());
  return hexText(digest.data(), digest.size(), true);
}

std::string base64String(const Data& data) { return EncryptionDecryptHelper::base64StringFromData(data); }
std::string base64String(const std::string& bytes) { return EncryptionDecryptHelper::base64StringFromData(bytes); }
Data dataWithBase64String(const std::string& text) { return EncryptionDecryptHelper::dataFromBase64String(text); }

}  // namespace NSDataAdditions

std::string SecurityUtil::encryptMD5String(const std::string& text) { return NSStringMD5::md5Encrypt(text); }

std::optional<std::string> EncryptionDecryptHelper::hex(const Data& data, bool useLower) {
  // Empty data gives nothing rather than an empty string.
  if (data.empty()) return std::nullopt;
  return hexText(data.data(), data.size(), useLower);
}

std::optional<EncryptionDecryptHelper::Data> EncryptionDecryptHelper::hex(const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto value = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    // Any character that is not a hexadecimal digit counts as 0, so "zz" gives one byte 0x00.
    return 0;
  };
  Data out;
  out.reserve(text.size() / 2);
  // The loop needs two characters per step, so "0aF" gives the single byte 0x0A and the trailing
  // "F" is ignored.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>((value(text[i]) << 4) | value(text[i + 1])));
  }
  return out;
}
