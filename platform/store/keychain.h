#pragma once
// The keychain: small secret items (passwords, keys) kept for the deliverable across
// launches. Each item has a class, a service and an account (unique together within one
// keychain), a free-form attribute, secret data, a persistent reference and dates.
//
// Storage: one SQLite file per keychain with owner-only permissions; the secret data is
// sealed with AES-256-GCM under a key kept in an owner-only file beside it. Items without
// an access group live in the deliverable's own keychain (Library/Keychains). Items of an
// access group live in that app group's container (<container>/Library/Keychains), where
// every deliverable of the group — the app and its widget — finds them.
//
// Calls are synchronous and safe from any thread. Secret data is never logged.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace store {

using KeychainStatus = std::int32_t;
inline constexpr KeychainStatus kKeychainSuccess = 0;
inline constexpr KeychainStatus kKeychainBadParameter = -50;
inline constexpr KeychainStatus kKeychainIOError = -36;
inline constexpr KeychainStatus kKeychainDuplicateItem = -25299;
inline constexpr KeychainStatus kKeychainItemNotFound = -25300;
// Stored secret data that cannot be decrypted (altered, or the key file was replaced).
inline constexpr KeychainStatus kKeychainDecodeError = -26275;

enum class KeychainClass { GenericPassword = 1, InternetPassword = 2 };

// An item as added, or as read back.
struct KeychainItem {
  KeychainClass itemClass = KeychainClass::GenericPassword;
  std::string service;
  std::string account;
  std::optional<std::string> generic;  // the free-form attribute (bytes or text)
  std::optional<std::string> data;     // the secret; read back only when asked for
  std::string accessGroup;             // empty: the deliverable's own keychain
  // Set by the keychain; ignored by add().
  std::string persistentRef;  // opaque bytes that find this item again
  double creationDate = 0;      // seconds since 1970 (base::Clock)
  double modificationDate = 0;
};

// Which items a call applies to. Unset fields match anything. A persistent reference
// names one item (and its keychain) by itself; the other fields then narrow it further.
struct KeychainQuery {
  KeychainClass itemClass = KeychainClass::GenericPassword;
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> persistentRef;
  std::string accessGroup;  // which keychain is searched (ignored with a persistent reference)
  bool matchAll = false;    // find(): every match instead of the first
  bool returnData = false;  // find(): also decrypt and return the secret data
};

// What update() changes; unset fields stay as they are.
struct KeychainChanges {
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::string> generic;
  std::optional<std::string> data;
};

class Keychain {
 public:
  // The deliverable's keychain, in the sandbox's Library/Keychains.
  static std::shared_ptr<Keychain> standard();

  // A keychain whose own items live in `directory`; access groups resolve through
  // base::Sandbox::appGroupContainer.
  explicit Keychain(std::string directory);
  ~Keychain();
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // Adds an item; on success sets *persistentRef. kKeychainDuplicateItem when the
  // keychain already holds an item of the same class, service and account.
  KeychainStatus add(const KeychainItem& item, std::string* persistentRef = nullptr);
  // Items matching the query, oldest first (at most one unless matchAll).
  // kKeychainItemNotFound when none matches.
  KeychainStatus find(const KeychainQuery& query, std::vector<KeychainItem>* items);
  // Changes every matching item in one transaction: all or none.
  KeychainStatus update(const KeychainQuery& query, const KeychainChanges& changes);
  // Deletes every matching item.
  KeychainStatus remove(const KeychainQuery& query);

  // The file that holds the items of an access group ("" for the keychain's own items).
  std::string storePath(const std::string& accessGroup = {}) const;

 private:
  struct Store;
  KeychainStatus openStore(const std::string& accessGroup, Store** store);

  std::string directory_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Store>> stores_;
};

}  // namespace store
