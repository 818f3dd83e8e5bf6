#pragma once
// AES on byte buffers: a 128-bit key in ECB mode with PKCS#7 padding.
//
// The key is the key text's first 16 UTF-8 bytes, zero-padded when the text is shorter.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace NSDataEncryption {

using Data = std::vector<std::uint8_t>;

// The cipher: the input length rounded up to the next multiple of 16 (a full block more
// when it already is one). Nothing on failure.
std::optional<Data> AES256EncryptWithKey(const Data& data, const std::string& key);
// The plain bytes; nothing for a wrong length or bad padding.
std::optional<Data> AES256DecryptWithKey(const Data& data, const std::string& key);

}  // namespace NSDataEncryption
