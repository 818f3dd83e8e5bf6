#pragma once
// The parameter cipher of the activity server: a dictionary as compact JSON, enciphered
// with the server's RSA public key in OAEP blocks, as standard Base64.
//
// Keys are settings, each PEM text or the path of a PEM file: "activity.public_key" (the
// server's public key) and "activity.private_key" (only for deciphering; the app carries none).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class DealKey {
 public:
  // Nothing when the key cannot be read, the dictionary cannot be written as JSON or a
  // block fails. Every call gives a different text (OAEP is randomised).
  static std::optional<std::string> encryptFile(const nlohmann::json& dictionary);
  // The plain text; nothing for a wrong key, bad Base64, a failing block or bytes that are
  // not UTF-8.
  static std::optional<std::string> decryptFile(const std::string& base64);

  // The PEM text of a key setting (read from the file when the value is a path).
  static std::optional<std::string> keyText(const std::string& setting);
};
