/*
 * Thin digest and hex wrappers. MD5 goes through NSDataAdditions, SHA-1 through OpenSSL's one-shot
 * EVP_Digest, and hex through the base codec.
 */
#include "kestrel/security/token/digest.h"

#include <openssl/evp.h>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"

namespace NSStringDigest {

std::string md5(std::string_view text) {
  // The text is cut at the first NUL, so "ab\0cd" digests exactly like "ab".
  auto nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return NSDataAdditions::MD5HexDigest(std::string(text));
}

}  // namespace NSStringDigest

namespace NSDataDigest {

Data md5(const Data& data) { return NSDataAdditions::MD5Digest(data); }

std::string md5hex(const Data& data) { return NSDataAdditions::MD5HexDigest(data); }

Data sha1(const Data& data) {
  // The buffer is sized for the largest digest OpenSSL can produce, then shrunk to the length
  // EVP_Digest reports (20 for SHA-1).
  Data out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  // A failed digest returns empty bytes, so sha1hex then gives an empty string.
  if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha1(), nullptr) != 1) return {};
  out.resize(length);
  return out;
}

std::string sha1hex(const Data& data) {
  auto digest = sha1(data);
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace NSDataDigest

std::optional<std::vector<std::uint8_t>> NSDataHelper::dataFromHexString(std::string_view text) {
  // Any decode failure becomes nullopt; on success the bytes are copied into a uint8_t vector.
  auto bytes = base::codec::hexDecode(text);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}
