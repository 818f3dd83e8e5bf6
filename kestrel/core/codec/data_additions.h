#pragma once
// Digests and the app's Base64 codec on byte buffers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NSDataAdditions {

using Data = std::vector<std::uint8_t>;

// The 16 raw MD5 bytes.
Data MD5Digest(const Data& data);
// The same without a buffer of its own (for the callers that digest many short texts).
std::array<std::uint8_t, 16> MD5Bytes(const void* bytes, std::size_t length);
Data MD5Digest(const std::string& bytes);
// MD5 as 32 lower-case hexadecimal digits.
std::string MD5HexDigest(const Data& data);
std::string MD5HexDigest(const std::string& bytes);

// The app's Base64 encoder and decoder (EncryptionDecryptHelper).
std::string base64String(const Data& data);
std::string base64String(const std::string& bytes);
Data dataWithBase64String(const std::string& text);

}  // namespace NSDataAdditions
