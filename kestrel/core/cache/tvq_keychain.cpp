/*
 * Stores, loads and deletes JSON values in the platform keychain, one item per key. Every
 * operation builds its query through getKeychainQuery, so save, load and deleteItem all address
 * the same item. save tries an update first and adds the item only when none exists.
 */
#include "kestrel/core/cache/tvq_keychain.h"

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/log.h"

store::KeychainQuery TVQKeychain::getKeychainQuery(const std::string& key) {
  store::KeychainQuery query;
  // Service and account are both the key, so the key alone identifies the item.
  query.itemClass = store::KeychainClass::GenericPassword;
  query.service = key;
  query.account = key;
  return query;
}

bool TVQKeychain::save(const std::string& key, const nlohmann::json& data) {
  auto keychain = store::Keychain::standard();
  const std::string bytes = base::JSON::stringify(data);
  store::KeychainChanges changes;
  changes.data = bytes;
  // Updating first keeps an existing item and only replaces its data.
  store::KeychainStatus status = keychain->update(getKeychainQuery(key), changes);
  if (status == store::kKeychainItemNotFound) {
    store::KeychainItem item;
    item.service = key;
    item.account = key;
    item.data = bytes;
    status = keychain->add(item);
    // Another writer added the item in between: replace its data instead.
    if (status == store::kKeychainDuplicateItem) status = keychain->update(getKeychainQuery(key), changes);
  }
  if (status != store::kKeychainSuccess) {
    // Any status other than success, including a second failed update, is logged with its number
    // and gives false.
    base::log::warning("TVQKeychain", "saving an item failed with status " + std::to_string(status));
    return false;
  }
  return true;
}

std::optional<nlohmann::json> TVQKeychain::load(const std::string& key) {
  auto query = getKeychainQuery(key);
  // Without returnData the found items would carry no data to parse.
  query.returnData = true;
  std::vector<store::KeychainItem> items;
  if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess || items.empty() ||
      !items.front().data) {
    return std::nullopt;
  }
  // Data that is not valid JSON gives whatever parse returns for it.
  return base::JSON::parse(*items.front().data);
}

// The status returned by remove is not reported to the caller.
void TVQKeychain::deleteItem(const std::string& key) { store::Keychain::standard()->remove(getKeychainQuery(key)); }
