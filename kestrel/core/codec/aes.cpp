/*
 * Encrypts and decrypts byte buffers with OpenSSL's AES-128 in ECB mode, with the default PKCS#7
 * padding, and wraps this for text under a configured key. Both public functions go through run,
 * which differs only in the direction flag. SecurityUtil turns text into bytes for encryption and
 * checks that decrypted bytes form valid UTF-8.
 */
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "kestrel/core/codec/data_encryption.h"
#include "kestrel/core/codec/security_util.h"
#include "platform/base/config.h"
#include "platform/base/text.h"

namespace NSDataEncryption {
namespace {

std::optional<Data> run(const Data& input, const std::string& keyText, bool encrypt) {
  std::array<unsigned char, 16> key{};
  // The key array starts zeroed and takes at most the first 16 bytes of the key text, so a shorter
  // text leaves zero bytes at the end and a longer one is cut.
  for (size_t i = 0; i < key.size() && i < keyText.size(); ++i) key[i] = static_cast<unsigned char>(keyText[i]);

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // Padding adds at most one block, so 16 spare bytes are always enough: a 20-byte input needs 32
  // bytes of cipher.
  Data out(input.size() + 16);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
    return std::nullopt;
  }
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) return std::nullopt;
  // Final adds the padding block when encrypting or strips and checks it when decrypting, so
  // written + last is the true length.
  out.resize(static_cast<size_t>(written + last));
  return out;
}

}  // namespace

std::optional<Data> AES256EncryptWithKey(const Data& data, const std::string& key) { return run(data, key, true); }

std::optional<Data> AES256DecryptWithKey(const Data& data, const std::string& key) {
  // Cipher text that is empty or not a whole number of 16-byte blocks is refused before OpenSSL
  // sees it.
  if (data.empty() || data.size() % 16 != 0) return std::nullopt;
  return run(data, key, false);
}

}  // namespace NSDataEncryption

// The key comes from the "security.aes_key" setting, with the literal used when that setting is
// absent.
std::string SecurityUtil::aesKey() { return base::Config::get("security.aes_key", "riziroro"); }

std::optional<SecurityUtil::Data> SecurityUtil::encryptAESData(const std::string& text) {
  return NSDataEncryption::AES256EncryptWithKey(Data(text.begin(), text.end()), aesKey());
}

std::optional<std::string> SecurityUtil::decryptAESData(const Data& data) {
  auto plain = NSDataEncryption::AES256DecryptWithKey(data, aesKey());
  if (!plain) return std::nullopt;
  std::string text(plain->begin(), plain->end());
  // Decrypted bytes that are not valid UTF-8 give nothing rather than a garbled string.
  if (!base::text::isValidUTF8(text)) return std::nullopt;
  return text;
}
