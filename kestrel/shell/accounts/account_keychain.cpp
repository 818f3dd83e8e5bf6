/*
 * Keeps string values in the platform keychain under one service name, one item per key, with the
 * key as the item's account field. Every call builds a query scoped to service_ and goes through
 * store::Keychain::standard(). load returns the data of the first matching item. save updates the
 * item in place and adds one only when none exists, so saving a key twice overwrites it rather
 * than making a second item. The remove calls ignore the store's status.
 */
#include "kestrel/shell/accounts/account_keychain.h"

#include <vector>

#include "platform/base/log.h"
#include "platform/store/keychain.h"

AccountKeychain::AccountKeychain(std::string service) : service_(std::move(service)) {}

std::optional<std::string> AccountKeychain::load(const std::string& key) const {
  store::KeychainQuery query;
  query.service = service_;
  query.account = key;
  query.returnData = true;
  std::vector<store::KeychainItem> items;
  // A failed search and a successful one that finds no item both end as nullopt, so callers see a
  // missing key and a store error the same way.
  if (store::Keychain::standard()->find(query, &items) != store::kKeychainSuccess || items.empty()) {
    return std::nullopt;
  }
  return items.front().data;
}

bool AccountKeychain::save(const std::string& key, const std::string& value) const {
  auto keychain = store::Keychain::standard();
  store::KeychainQuery query;
  query.service = service_;
  query.account = key;
  store::KeychainChanges changes;
  changes.data = value;
  auto status = keychain->update(query, changes);
  // Only "not found" falls through to add. Any other update failure is kept in status and reported
  // below.
  if (status == store::kKeychainItemNotFound) {
    store::KeychainItem item;
    item.service = service_;
    item.account = key;
    item.data = value;
    status = keychain->add(item);
  }
  // The status here is either the update's result or, after a missing item, the add's result.
  if (status != store::kKeychainSuccess) {
    // The key names a kind of value, never the value itself.
    base::log::warning("accounts", "keychain refused to keep " + key + " (status " + std::to_string(status) + ")");
    return false;
  }
  return true;
}

void AccountKeychain::remove(const std::string& key) const {
  store::KeychainQuery query;
  query.service = service_;
  query.account = key;
  store::Keychain::standard()->remove(query);
}

void AccountKeychain::removeAll() const {
  store::KeychainQuery query;
  // No account is set, so the query matches every item of service_.
  query.service = service_;
  store::Keychain::standard()->remove(query);
}
