#pragma once
// The token library's digest and hex routines, shared by the password, the passport
// client and the app list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NSStringDigest {

// Lower-case hex MD5 (32 characters) of the text's UTF-8 bytes up to the first NUL.
std::string md5(std::string_view text);

}  // namespace NSStringDigest

namespace NSDataDigest {

using Data = std::vector<std::uint8_t>;

// The 16-byte MD5 digest.
Data md5(const Data& data);
// Lower-case hex of the MD5 digest (32 characters).
std::string md5hex(const Data& data);
// The 20-byte SHA-1 digest.
Data sha1(const Data& data);
// Lower-case hex of the SHA-1 digest (40 characters).
std::string sha1hex(const Data& data);

}  // namespace NSDataDigest

class NSDataHelper {
 public:
  // Bytes from hex text, two characters per byte, either case. Nothing for text of odd
  // length or with a character outside 0-9, a-f, A-F; empty text gives empty bytes.
  static std::optional<std::vector<std::uint8_t>> dataFromHexString(std::string_view text);
};
