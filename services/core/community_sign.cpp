/*
 * Computes and checks the MD5-based request signatures that the community, account and
 * push-message calls carry, and issues and verifies HMAC-signed upload tokens. Each verify
 * function takes the signature parameter out of a copy of the map, signs the remaining parameters
 * again with the matching key and encoding, and compares the two with signatureMatches. Because
 * the parameters come in a std::map, pairs are always joined in key order. An upload token is the
 * Base64url text of the policy JSON with a deadline added, then ':', then the Base64url
 * HMAC-SHA256 of that text under a secret drawn at random for each process, so tokens issued
 * before a restart stop verifying.
 */
#include "services/core/community_sign.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "services/core/request.h"

namespace services {
namespace {

// Both keys are looked up each time a signature is made or checked, and the built-in default is
// used when the configuration has no entry.
std::string communityKey() { return base::Config::get("community.sign_key", "kEstr3lC0mmun1ty"); }
std::string accountSigningKey() { return base::Config::get("account.sign_key", "kEstr3lAcc0unt5k"); }

// The secret that signs upload tokens: random per process (tokens live an hour at most).
const std::string& uploadSecret() {
  // The secret is built once, on the first call, from 32 random bytes; a function-local static
  // makes that first initialisation thread-safe.
  static const std::string secret = [] {
    std::array<unsigned char, 32> bytes{};
    RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }();
  return secret;
}

// Base64 with '-' and '_' in place of '+' and '/' and with no '=' padding, so a token can sit in a
// URL or header without escaping. For example, the two bytes "ab" encode as YWI= and come out as
// YWI.
std::string base64Url(std::string_view bytes) {
  std::string text = base::codec::base64Encode(bytes);
  for (auto& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!text.empty() && text.back() == '=') text.pop_back();
  return text;
}

// Maps '-' and '_' back to '+' and '/' and leaves the padding as given; a failed decode comes back
// as std::nullopt from base64Decode.
std::optional<std::string> fromBase64Url(std::string text) {
  for (auto& c : text) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  return base::codec::base64Decode(text);
}

// Returns the raw HMAC-SHA256 digest of text under uploadSecret(), whose length is the size HMAC
// reports (32 bytes for SHA-256).
std::string hmac(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  HMAC(EVP_sha256(), uploadSecret().data(), static_cast<int>(uploadSecret().size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &size);
  return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace

// Each pair is written as name=value, the pairs are joined by '&' in the map's key order,
// ':method:key' is appended, and the MD5 of that text is Base64-encoded. With urlEncoded, '-', '.'
// and '_' stay unescaped and every "%20" becomes '+': {"q": "a b"} with method GET and key K signs
// "q=a+b:GET:K".
std::string pairSignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                          bool urlEncoded, const std::string& key) {
  std::string text;
  bool first = true;
  for (auto& [name, value] : parameters) {
    std::string k = name;
    std::string v = value;
    if (urlEncoded) {
      k = base::codec::percentEncode(name, "-._");
      v = base::codec::percentEncode(value, "-._");
      // The search restarts one past the replacement, so the '+' just written is not scanned
      // again.
      for (size_t at = v.find("%20"); at != std::string::npos; at = v.find("%20", at + 1)) v.replace(at, 3, "+");
    }
    text += (first ? "" : "&") + k + "=" + v;
    first = false;
  }
  text += ":" + method + ":" + key;
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

// Sizes are compared first because CRYPTO_memcmp needs equal lengths. The byte comparison then
// takes the same time wherever the first difference lies, so timing does not show how much of a
// signature was right.
bool signatureMatches(const std::string& expected, const std::string& given) {
  return expected.size() == given.size() && CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::string communitySignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                               bool urlEncoded) {
  return pairSignature(parameters, method, urlEncoded, communityKey());
}

// The signature is removed from a copy before signing again, because it was not part of what the
// client signed. A request with no _sign fails at once.
bool verifyCommunitySignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                              bool urlEncoded) {
  auto given = parameters.find("_sign");
  if (given == parameters.end()) return false;
  auto rest = parameters;
  rest.erase("_sign");
  return signatureMatches(communitySignature(rest, method, urlEncoded), given->second);
}

// Unlike pairSignature, keys are used as given and only values are escaped. When a value has a
// space and no '+', its spaces become '+' and '+' is kept unescaped, so "a b" becomes a+b. When a
// value already has a '+', "a+b c" for example, both the '+' and the space are percent-escaped.
std::string messageServiceSignature(const std::map<std::string, std::string>& parameters, const std::string& method,
                                    const std::string& key) {
  std::string text;
  for (const auto& [name, value] : parameters) {
    std::string v = value;
    bool keepPlus = v.find(' ') != std::string::npos && v.find('+') == std::string::npos;
    if (keepPlus) std::replace(v.begin(), v.end(), ' ', '+');
    text += (text.empty() ? "" : "&") + name + "=" + base::codec::percentEncode(v, keepPlus ? "_.!+" : "_.!");
  }
  text += ":" + method + ":" + key;
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

bool verifyAccountMessageSignature(const std::map<std::string, std::string>& parameters, const std::string& method) {
  auto given = parameters.find("_sign");
  if (given == parameters.end()) return false;
  auto rest = parameters;
  rest.erase("_sign");
  return signatureMatches(messageServiceSignature(rest, method, accountSigningKey()), given->second);
}

// Same check as verifyAccountMessageSignature, but the field is named "sign" and the community key
// does the signing.
bool verifyCommunityMessageSignature(const std::map<std::string, std::string>& parameters, const std::string& method) {
  auto given = parameters.find("sign");
  if (given == parameters.end()) return false;
  auto rest = parameters;
  rest.erase("sign");
  return signatureMatches(messageServiceSignature(rest, method, communityKey()), given->second);
}

// The token and bucket are joined as sent; only the policy is escaped. For example, token T,
// bucket B, policy {} and POST give "_token=T&bucket=B&policy=%7B%7D:POST:" followed by the
// community key.
std::string uploadTokenRequestSignature(const std::optional<std::string>& token, const std::string& bucket,
                                        const std::string& policy, const std::string& method) {
  std::string text = token ? "_token=" + *token + "&" : std::string();
  text += "bucket=" + bucket + "&policy=" + base::codec::percentEncode(policy, "._");
  text += ":" + method + ":" + communityKey();
  return NSDataAdditions::base64String(NSDataAdditions::MD5Digest(text));
}

bool verifyUploadTokenRequestSignature(const std::map<std::string, std::string>& parameters,
                                       const std::string& method) {
  // Copies a parameter out, or returns nullopt when it is absent. A missing _token therefore
  // leaves its pair out of the signed text instead of signing an empty token.
  auto field = [&](const char* name) -> std::optional<std::string> {
    auto it = parameters.find(name);
    return it == parameters.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto given = field("_sign");
  auto bucket = field("bucket");
  auto policy = field("policy");
  if (!given || !bucket || !policy) return false;
  return signatureMatches(uploadTokenRequestSignature(field("_token"), *bucket, *policy, method), *given);
}

// The deadline is the whole-second part of now plus 3600, and it replaces any deadline already in
// the policy: now = 1000.7 gives 4600. The HMAC covers the encoded text rather than the JSON, so
// verification does not need to serialise the JSON again.
std::string issueUploadToken(const nlohmann::json& policy, double now) {
  nlohmann::json body = policy;
  body["deadline"] = static_cast<long long>(now) + 3600;
  std::string encoded = base64Url(body.dump());
  return encoded + ":" + base64Url(hmac(encoded));
}

// The steps run from cheapest and least trusting onward: first the signature over the encoded
// half, then decoding, then the size, the JSON shape and the deadline. The token is split at the
// first ':', and Base64url text never contains one. The size limit allows kLongestPolicy plus room
// for the added deadline. A token is still accepted at its exact deadline and fails once now has
// passed it.
std::optional<nlohmann::json> verifyUploadToken(const std::string& token, double now) {
  auto colon = token.find(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string encoded = token.substr(0, colon);
  auto signature = fromBase64Url(token.substr(colon + 1));
  std::string expected = hmac(encoded);
  if (!signature || signature->size() != expected.size() ||
      CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return std::nullopt;
  }
  auto text = fromBase64Url(encoded);
  if (!text) return std::nullopt;
  nlohmann::json policy;
  if (text->size() > kLongestPolicy + 256 || !parseJson(*text, policy) || !policy.is_object() ||
      !policy.contains("deadline") || !policy["deadline"].is_number()) {
    return std::nullopt;
  }
  if (policy["deadline"].get<double>() < now) return std::nullopt;
  return policy;
}

}  // namespace services
