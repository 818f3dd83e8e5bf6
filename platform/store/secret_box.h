#pragma once
// Authenticated encryption of secret data at rest: AES-256-GCM with a key kept in an
// owner-only file. Sealed form: version byte 0x01, 12-byte random nonce, ciphertext,
// 16-byte tag. The associated data binds a sealed value to its owner (a keychain item), so
// a value copied onto another item does not open.
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace store {

class SecretBox {
 public:
  static constexpr std::size_t kKeySize = 32;

  // Reads the key file, or creates it (0600, 32 random bytes) when it does not exist.
  // Two processes creating it at once end up with the same key. A key file of the wrong
  // size is an error, never overwritten.
  static base::Result<SecretBox> openKeyFile(const std::string& path);

  SecretBox(const SecretBox&) = default;
  SecretBox& operator=(const SecretBox&) = default;
  ~SecretBox();

  std::optional<std::string> seal(const std::string& plaintext, const std::string& associatedData) const;
  // Nothing when the value was altered, sealed with another key or for another owner.
  std::optional<std::string> open(const std::string& sealed, const std::string& associatedData) const;

 private:
  explicit SecretBox(std::string key) : key_(std::move(key)) {}
  std::string key_;
};

// Cryptographically random bytes.
std::string randomBytes(std::size_t count);

}  // namespace store
