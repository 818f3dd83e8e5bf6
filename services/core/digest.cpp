/*
 * Hashes bytes with SHA-1 through OpenSSL's one-shot EVP_Digest and returns the 20-byte digest as
 * hex via base::codec::hexEncode.
 */
#include "services/core/digest.h"

#include <openssl/evp.h>

#include "platform/base/codec.h"

namespace services {

std::string sha1Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha1(), nullptr);
  return base::codec::hexEncode(std::string_view(reinterpret_cast<const char*>(digest), size));
}

}  // namespace services
