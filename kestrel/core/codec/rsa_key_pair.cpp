/*
 * Loads RSA keys from PEM text, writes them back to PEM, and encrypts and decrypts byte buffers of
 * any length with RSA OAEP using SHA-1. MemoryBio owns one OpenSSL memory BIO at a time and frees
 * the previous one when it is replaced. RsaKeyPair owns one EVP_PKEY, and PublicEncrypt and
 * PrivateDecrypt split data into blocks sized from its modulus.
 */
#include "kestrel/core/codec/rsa_key_pair.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

// OAEP with SHA-1 uses 2 × 20 + 2 bytes of each block, so a block carries modulus size minus 42
// bytes of data.
constexpr int kOaepOverhead = 42;

using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

PkeyCtx context(const RsaKeyPair& key, bool encrypt) {
  PkeyCtx ctx(EVP_PKEY_CTX_new(key.key(), nullptr), EVP_PKEY_CTX_free);
  if (!ctx) return ctx;
  int ok = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
  if (ok != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha1()) != 1) {
    // A context whose setup fails is freed and returned empty, so callers check a single null.
    ctx.reset();
  }
  return ctx;
}

}  // namespace

MemoryBio::~MemoryBio() {
  if (m_bio) BIO_free(m_bio);
}

bool MemoryBio::ConstructSink(const std::string& text) {
  if (m_bio) BIO_free(m_bio);
  // The memory buffer reads from the text's own bytes without copying them, so the text must
  // outlive this BIO.
  m_bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  return m_bio != nullptr;
}

bool MemoryBio::NewBuffer() {
  if (m_bio) BIO_free(m_bio);
  m_bio = BIO_new(BIO_s_mem());
  return m_bio != nullptr;
}

std::optional<std::string> MemoryBio::ReadAll() {
  if (!m_bio) return std::nullopt;
  char* data = nullptr;
  // BIO_get_mem_data gives the buffer's address and the number of bytes held.
  long n = BIO_get_mem_data(m_bio, &data);
  if (n < 0) return std::nullopt;
  return std::string(data ? data : "", static_cast<size_t>(n));
}

RsaKeyPair::~RsaKeyPair() { release(); }

void RsaKeyPair::release() {
  if (m_keypair) EVP_PKEY_free(m_keypair);
  m_keypair = nullptr;
}

bool RsaKeyPair::LoadPublicKey(const std::string& pem) {
  release();
  MemoryBio bio;
  if (!bio.ConstructSink(pem)) return false;
  m_keypair = PEM_read_bio_PUBKEY(bio.bio(), nullptr, nullptr, nullptr);
  // A key of any other type is freed at once, so a successful load always holds an RSA key.
  if (m_keypair && EVP_PKEY_get_base_id(m_keypair) != EVP_PKEY_RSA) release();
  return m_keypair != nullptr;
}

bool RsaKeyPair::LoadPrivateKey(const std::string& pem) {
  release();
  MemoryBio bio;
  if (!bio.ConstructSink(pem)) return false;
  m_keypair = PEM_read_bio_PrivateKey(bio.bio(), nullptr, nullptr, nullptr);
  if (m_keypair && EVP_PKEY_get_base_id(m_keypair) != EVP_PKEY_RSA) release();
  return m_keypair != nullptr;
}

std::optional<std::string> RsaKeyPair::PublicKey() const {
  if (!m_keypair) return std::nullopt;
  MemoryBio bio;
  if (!bio.NewBuffer() || PEM_write_bio_PUBKEY(bio.bio(), m_keypair) != 1) return std::nullopt;
  return bio.ReadAll();
}

std::optional<std::string> RsaKeyPair::PrivateKey() const {
  if (!m_keypair) return std::nullopt;
  MemoryBio bio;
  if (!bio.NewBuffer()) return std::nullopt;
  // The traditional form of an RSA key is the PKCS#1 RSAPrivateKey structure.
  if (PEM_write_bio_PrivateKey_traditional(bio.bio(), m_keypair, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  return bio.ReadAll();
}

// For an RSA key this is the modulus length in bytes, for example 256 for a 2048-bit key; with no
// key loaded it is 0, which makes every size and crypto function give 0 or nothing.
int RsaKeyPair::modulusSize() const { return m_keypair ? EVP_PKEY_get_size(m_keypair) : 0; }

size_t EncryptedSize(size_t length, const RsaKeyPair& key) {
  int k = key.modulusSize();
  if (k <= kOaepOverhead) return 0;
  size_t block = static_cast<size_t>(k - kOaepOverhead);
  // With k 256 the block is 214 bytes, so 500 plain bytes take three blocks and 768 cipher bytes.
  return (length + block - 1) / block * static_cast<size_t>(k);
}

size_t DecryptedSize(size_t length, const RsaKeyPair& key) {
  int k = key.modulusSize();
  if (k <= kOaepOverhead) return 0;
  // An upper bound: 768 cipher bytes are three k-sized blocks, giving at most 3 × 214 = 642 plain
  // bytes.
  return static_cast<size_t>(k - kOaepOverhead) * ((length + static_cast<size_t>(k) - 1) / static_cast<size_t>(k));
}

std::optional<RsaBytes> PublicEncrypt(const std::uint8_t* plain, size_t length, const RsaKeyPair& key) {
  int k = key.modulusSize();
  if (k <= kOaepOverhead) return std::nullopt;
  auto ctx = context(key, true);
  if (!ctx) return std::nullopt;
  size_t block = static_cast<size_t>(k - kOaepOverhead);
  RsaBytes out;
  out.reserve(EncryptedSize(length, key));
  // Each block of up to k − 42 plain bytes becomes one cipher block; zero-length input gives an
  // empty result.
  for (size_t at = 0; at < length; at += block) {
    size_t n = std::min(block, length - at);
    size_t written = static_cast<size_t>(k);
    RsaBytes cipher(written);
    // A failure on any block discards everything and returns nothing.
    if (EVP_PKEY_encrypt(ctx.get(), cipher.data(), &written, plain + at, n) != 1) return std::nullopt;
    out.insert(out.end(), cipher.begin(), cipher.begin() + static_cast<long>(written));
  }
  return out;
}

std::optional<RsaBytes> PrivateDecrypt(const std::uint8_t* cipher, size_t length, const RsaKeyPair& key) {
  int k = key.modulusSize();
  if (k <= kOaepOverhead) return std::nullopt;
  auto ctx = context(key, false);
  if (!ctx) return std::nullopt;
  RsaBytes out;
  out.reserve(DecryptedSize(length, key));
  for (size_t at = 0; at < length; at += static_cast<size_t>(k)) {
    // Cipher text is read in k-byte blocks, and a last block shorter than k is passed as it is.
    size_t n = std::min(static_cast<size_t>(k), length - at);
    size_t written = static_cast<size_t>(k);
    RsaBytes plain(written);
    if (EVP_PKEY_decrypt(ctx.get(), plain.data(), &written, cipher + at, n) != 1) return std::nullopt;
    out.insert(out.end(), plain.begin(), plain.begin() + static_cast<long>(written));
  }
  return out;
}
