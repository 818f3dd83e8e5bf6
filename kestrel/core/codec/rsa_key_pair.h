#pragma once
// RSA keys from PEM text and the block-wise OAEP (SHA-1) cipher of the activity server.
//
// With k the key's modulus size in bytes, a plain block holds at most k − 42 bytes and each
// cipher block is exactly k bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct bio_st BIO;
typedef struct evp_pkey_st EVP_PKEY;

// A memory BIO: read-only over a text (to parse PEM) or growable (to write PEM into).
class MemoryBio {
 public:
  MemoryBio() = default;
  ~MemoryBio();
  MemoryBio(const MemoryBio&) = delete;
  MemoryBio& operator=(const MemoryBio&) = delete;

  bool ConstructSink(const std::string& text);
  bool NewBuffer();
  // Everything pending in the BIO; nothing when it cannot be read.
  std::optional<std::string> ReadAll();
  BIO* bio() const { return m_bio; }

 private:
  BIO* m_bio = nullptr;
};

class RsaKeyPair {
 public:
  RsaKeyPair() = default;
  ~RsaKeyPair();
  RsaKeyPair(const RsaKeyPair&) = delete;
  RsaKeyPair& operator=(const RsaKeyPair&) = delete;

  // Each frees a key held before. False when the text holds no key of that kind.
  bool LoadPublicKey(const std::string& pem);
  bool LoadPrivateKey(const std::string& pem);
  // The key as PEM (SubjectPublicKeyInfo / PKCS#1 RSAPrivateKey); nothing without a key.
  std::optional<std::string> PublicKey() const;
  std::optional<std::string> PrivateKey() const;

  bool hasKey() const { return m_keypair != nullptr; }
  // k, the modulus size in bytes (0 without a key).
  int modulusSize() const;
  EVP_PKEY* key() const { return m_keypair; }

 private:
  void release();
  EVP_PKEY* m_keypair = nullptr;
};

using RsaBytes = std::vector<std::uint8_t>;

// ⌈length ÷ (k − 42)⌉ × k.
size_t EncryptedSize(size_t length, const RsaKeyPair& key);
// (k − 42) × ⌈length ÷ k⌉.
size_t DecryptedSize(size_t length, const RsaKeyPair& key);
// Public-key OAEP encryption in blocks of k − 42 bytes; nothing when a block fails.
std::optional<RsaBytes> PublicEncrypt(const std::uint8_t* plain, size_t length, const RsaKeyPair& key);
// Private-key OAEP decryption in blocks of k bytes; nothing when a block fails.
std::optional<RsaBytes> PrivateDecrypt(const std::uint8_t* cipher, size_t length, const RsaKeyPair& key);
