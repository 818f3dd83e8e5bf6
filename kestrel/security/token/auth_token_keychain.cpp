// Keeping tokens in the keychain: one generic-password item per token, the key bytes as
// its secret data and the token's description as its generic attribute.
#include <nlohmann/json.hpp>
#include <random>

#include "kestrel/security/token/auth_token.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/store/keychain.h"

namespace {

// Number of add attempts. The first uses the plain TokenName as the account; each later one adds a
// random suffix. Retrying happens only while the keychain reports a duplicate item.
constexpr int kAddAttempts = 1000;

// Keychain fields are strings, so bytes and text are converted one char per byte with no encoding.
std::string toString(const AuthToken::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

AuthToken::Bytes toBytes(const std::string& text) { return AuthToken::Bytes(text.begin(), text.end()); }

// A random non-negative number for a clashing account name.
long randomSuffix() {
  // One engine per thread, seeded once from random_device.
  thread_local std::mt19937 engine{std::random_device{}()};
  // Masking to 31 bits keeps the suffix non-negative, in 0..2147483647.
  return static_cast<long>(engine() & 0x7fffffff);
}

}  // namespace

// The fields are set before saving because the stored description is built from them. The result
// is null whenever saveTokenKeychain fails, including for an empty key.
std::shared_ptr<AuthToken> AuthToken::newToken(std::optional<std::string> tokenName, std::optional<std::string> sn,
                                               std::optional<std::string> appName, const Bytes& key,
                                               std::int64_t timeSlice) {
  auto token = std::make_shared<AuthToken>();
  token->TokenName = std::move(tokenName);
  token->SN = std::move(sn);
  token->AppCodename = std::move(appName);
  token->Key = key;
  token->timeSlice = timeSlice;
  if (!token->saveTokenKeychain()) return nullptr;
  return token;
}

bool AuthToken::saveTokenKeychain() {
  auto keychain = store::Keychain::standard();
  std::string description = tokenDescription();
  // An already stored item only has its generic attribute (the description) rewritten. Its account
  // and key data stay as they are. This branch runs before the empty-key check, so a stored token
  // is updated even with an empty Key.
  if (!TokenRef.empty()) {
    store::KeychainQuery query;
    query.persistentRef = toString(TokenRef);
    store::KeychainChanges changes;
    changes.generic = description;
    return keychain->update(query, changes) == store::kKeychainSuccess;
  }
  if (Key.empty()) {
    // A token without its key could never give a password: it is not stored.
    base::log::warning("AuthToken", "refusing to store a token without key bytes");
    return false;
  }
  store::KeychainItem item;
  item.service = kKeychainService;
  item.account = TokenName.value_or("");
  item.generic = description;
  item.data = toString(Key);
  // For a token named "A", attempt 0 adds account "A". After a duplicate, the next attempt might
  // use "A.12345". Any status other than success or duplicate stops at once.
  for (int attempt = 0; attempt < kAddAttempts; ++attempt) {
    if (attempt > 0) item.account = TokenName.value_or("") + "." + std::to_string(randomSuffix());
    std::string reference;
    auto status = keychain->add(item, &reference);
    if (status == store::kKeychainSuccess) {
      TokenRef = toBytes(reference);
      return true;
    }
    if (status != store::kKeychainDuplicateItem) return false;
  }
  // Reached only when every attempt clashed.
  return false;
}

bool AuthToken::removeFromKeychain() {
  // A token that was never stored fails without asking the keychain.
  if (TokenRef.empty()) return false;
  store::KeychainQuery query;
  query.persistentRef = toString(TokenRef);
  if (store::Keychain::standard()->remove(query) != store::kKeychainSuccess) return false;
  // TokenRef is cleared only after a successful remove, so a failed removal keeps the reference
  // usable.
  TokenRef.clear();
  return true;
}

std::shared_ptr<AuthToken> AuthToken::getToken(const Bytes& persistentRef) {
  if (persistentRef.empty()) return nullptr;
  store::KeychainQuery query;
  query.persistentRef = toString(persistentRef);
  // Asking for the data makes item.data hold the key bytes.
  query.returnData = true;
  std::vector<store::KeychainItem> items;
  if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess || items.empty()) return nullptr;
  const auto& item = items.front();

  auto token = std::make_shared<AuthToken>();
  // Parsing without exceptions gives a discarded value on bad JSON. Such a value, or any
  // non-object, leaves the names empty and timeSlice at its default.
  auto description = nlohmann::json::parse(item.generic.value_or(""), nullptr, false);
  if (description.is_object()) {
    auto text = [&](const char* key) -> std::optional<std::string> {
      auto it = description.find(key);
      if (it == description.end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };
    token->TokenName = text("TokenName");
    token->AppCodename = text("AppName");
    token->SN = text("SN");
    auto slice = description.find("TimeSlice");
    // Only a positive integer is accepted; any other TimeSlice falls back to the default.
    if (slice != description.end() && slice->is_number_integer() && base::JSON::asInteger(*slice) > 0) {
      token->timeSlice = base::JSON::asInteger(*slice);
    } else {
      token->timeSlice = AuthToken::kDefaultTimeSlice;
    }
  }
  // The key is read whatever the description holds. Missing data gives an empty key.
  token->Key = toBytes(item.data.value_or(""));
  token->creationDate = item.creationDate;
  token->TokenRef = persistentRef;
  return token;
}

bool AuthToken::removeToken(const Bytes& persistentRef) {
  // The item is first read back as a token, then removed through that token's own reference.
  auto token = getToken(persistentRef);
  return token && token->removeFromKeychain();
}

std::optional<std::vector<AuthToken::Bytes>> AuthToken::getAllTokenRefInKeychain() {
  store::KeychainQuery query;
  query.service = kKeychainService;
  // Matches every item of the service. When there are none, the result is nullopt rather than an
  // empty vector.
  query.matchAll = true;
  std::vector<store::KeychainItem> items;
  if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess || items.empty()) {
    return std::nullopt;
  }
  std::vector<Bytes> references;
  references.reserve(items.size());
  for (auto& item : items) references.push_back(toBytes(item.persistentRef));
  return references;
}
