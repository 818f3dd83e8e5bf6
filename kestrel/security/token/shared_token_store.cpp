/*
 * Keeps the shared token split across two stores. The key bytes go into one keychain item,
 * identified by service, account and the app-group access group. The serial, token reference,
 * compatibility flag and clock correction go into the group's settings, which are reopened on each
 * call. Saving writes the key first and the serial only after that. Loading the key moves a key
 * still found in the plain settings into the keychain.
 */
#include "kestrel/security/token/shared_token_store.h"

#include <cmath>
#include <vector>

#include "platform/base/user_defaults.h"
#include "platform/store/keychain.h"

namespace {

// The same three attributes serve find, update and add, so all of them address a single item.
store::KeychainQuery keyQuery() {
  store::KeychainQuery query;
  query.service = SharedTokenStore::kKeychainService;
  query.account = SharedTokenStore::kKeychainAccount;
  query.accessGroup = SharedTokenStore::kAppGroup;
  return query;
}

// Tries an update first and adds only when the item is missing. Any other failed status returns
// false without an add. The key bytes are copied unchanged into the secret string.
bool storeKey(const AuthToken::Bytes& key) {
  auto keychain = store::Keychain::standard();
  std::string secret(key.begin(), key.end());
  store::KeychainChanges changes;
  changes.data = secret;
  auto status = keychain->update(keyQuery(), changes);
  if (status == store::kKeychainItemNotFound) {
    store::KeychainItem item;
    item.service = SharedTokenStore::kKeychainService;
    item.account = SharedTokenStore::kKeychainAccount;
    item.accessGroup = SharedTokenStore::kAppGroup;
    item.data = secret;
    status = keychain->add(item);
  }
  return status == store::kKeychainSuccess;
}

}  // namespace

std::shared_ptr<base::UserDefaults> SharedTokenStore::groupDefaults() { return base::UserDefaults::suite(kAppGroup); }

std::optional<std::string> SharedTokenStore::loadSerial() { return groupDefaults()->stringForKey(kSerialKey); }

std::optional<AuthToken::Bytes> SharedTokenStore::loadKey() {
  auto query = keyQuery();
  query.returnData = true;
  std::vector<store::KeychainItem> items;
  // An item whose data is absent or empty counts as missing and falls through to the plain
  // settings.
  if (store::Keychain::standard()->find(query, &items) == store::kKeychainSuccess && !items.empty() &&
      items.front().data && !items.front().data->empty()) {
    const auto& data = *items.front().data;
    return AuthToken::Bytes(data.begin(), data.end());
  }
  // A key an older version left in the plain settings moves into the keychain.
  auto defaults = groupDefaults();
  auto plain = defaults->dataForKey(kPlainKeyKey);
  if (!plain || plain->empty()) return std::nullopt;
  // The plain copy is removed only once the keychain holds the key. If the keychain write fails,
  // the key is still returned and stays in the settings for the next load to retry.
  if (storeKey(*plain)) defaults->remove(kPlainKeyKey);
  return *plain;
}

bool SharedTokenStore::save(const std::string& serial, const AuthToken::Bytes& key) {
  if (!storeKey(key)) return false;
  auto defaults = groupDefaults();
  // Clears any plain copy left behind, now that the keychain write has succeeded.
  defaults->remove(kPlainKeyKey);
  defaults->setString(kSerialKey, serial);
  return true;
}

void SharedTokenStore::saveTokenRef(const AuthToken::Bytes& reference) {
  auto defaults = groupDefaults();
  if (reference.empty()) {
    defaults->remove(kTokenRefKey);
  } else {
    defaults->setData(kTokenRefKey, reference);
  }
}

std::optional<AuthToken::Bytes> SharedTokenStore::loadTokenRef() { return groupDefaults()->dataForKey(kTokenRefKey); }

void SharedTokenStore::setCompatibleWithV1_5(bool compatible) { groupDefaults()->setBool(kCompatibleKey, compatible); }

bool SharedTokenStore::isCompatibleWithV1_5() { return groupDefaults()->boolForKey(kCompatibleKey); }

void SharedTokenStore::publishTimeFix(double seconds) {
  // NaN and infinite values are ignored, and the earlier stored correction stays.
  if (std::isfinite(seconds)) groupDefaults()->setDouble(kTimeFixKey, seconds);
}

std::optional<double> SharedTokenStore::sharedTimeFix() {
  auto defaults = groupDefaults();
  // The presence check lets callers tell a stored 0 from no correction at all.
  if (!defaults->contains(kTimeFixKey)) return std::nullopt;
  return defaults->doubleForKey(kTimeFixKey);
}

// For example, serial "12345" with a 16-byte key passes. A 65-byte key, an empty serial, or no
// download at all fails.
bool SharedTokenStore::isAcceptableDownload(const std::optional<AuthToken::DownloadedKey>& downloaded) {
  return downloaded && downloaded->sn && !downloaded->sn->empty() && downloaded->key &&
         !downloaded->key->empty() && downloaded->key->size() <= kMaxKeyLength;
}
