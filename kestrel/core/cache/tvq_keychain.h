#pragma once
// Objects kept in the keychain as generic-password items whose service and account are
// both the key; the item's data is the object's JSON text (a model's archived form or any
// plain JSON value).
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/store/keychain.h"

class TVQKeychain {
 public:
  // The query that finds the item of a key.
  static store::KeychainQuery getKeychainQuery(const std::string& key);
  // Replaces the item's data, or adds the item when there is none. A save that fails
  // leaves the item as it was. False when it failed.
  static bool save(const std::string& key, const nlohmann::json& data);
  // The stored object, or nothing when no item matches or its data is not JSON.
  static std::optional<nlohmann::json> load(const std::string& key);
  static void deleteItem(const std::string& key);
};
