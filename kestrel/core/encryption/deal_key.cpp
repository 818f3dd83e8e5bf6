/*
 * Enciphers a JSON dictionary with the activity server's RSA public key into Base64 text and
 * deciphers such text with a private key; both keys come from settings through keyText.
 */
#include "kestrel/core/encryption/deal_key.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/codec/rsa_key_pair.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

std::optional<std::string> DealKey::keyText(const std::string& setting) {
  auto value = base::Config::get(setting);
  if (!value || value->empty()) return std::nullopt;
  // A value containing a PEM header is the key itself; any other value is read as a file path.
  if (value->find("-----BEGIN") != std::string::npos) return value;
  return base::files::read(*value);
}

std::optional<std::string> DealKey::encryptFile(const nlohmann::json& dictionary) {
  auto pem = keyText("activity.public_key");
  RsaKeyPair key;
  if (!pem || !key.LoadPublicKey(*pem)) {
    base::log::error("DealKey", "the activity server's public key cannot be read");
    return std::nullopt;
  }
  auto text = NSDictionaryAdditions::dictionaryToJson(dictionary);
  if (!text) return std::nullopt;
  // The JSON text is cut at its first NUL byte before it is enciphered.
  size_t length = text->find('\0');
  if (length == std::string::npos) length = text->size();
  auto cipher = PublicEncrypt(reinterpret_cast<const std::uint8_t*>(text->data()), length, key);
  if (!cipher) return std::nullopt;
  return SecurityUtil::encodeBase64Data(*cipher);
}

std::optional<std::string> DealKey::decryptFile(const std::string& base64) {
  // The Base64 is decoded before the key is read; a failure of either, or of loading the key,
  // gives nothing.
  auto cipher = base::codec::base64DecodeBytes(base64);
  auto pem = keyText("activity.private_key");
  RsaKeyPair key;
  if (!cipher || !pem || !key.LoadPrivateKey(*pem)) return std::nullopt;
  auto plain = PrivateDecrypt(cipher->data(), cipher->size(), key);
  if (!plain) return std::nullopt;
  std::string text(plain->begin(), plain->end());
  // Deciphered bytes that are not valid UTF-8 give nothing.
  if (!base::text::isValidUTF8(text)) return std::nullopt;
  return text;
}
