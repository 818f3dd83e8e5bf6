/*
 * Stores keychain items in one SQLite table per keychain file, opening each file on first use of
 * its access group and caching it with a SecretBox built from the key file beside it. Every public
 * call parses any persistent reference into an item id and group, takes the mutex, gets the store
 * from openStore and runs parameterised SQL built by whereClause. Secret data is sealed with a
 * context derived from the item's random id, so find and update use that same id to open or reseal
 * it. SQL constraint failures map to kKeychainDuplicateItem and other storage failures to
 * kKeychainIOError.
 */
#include "platform/store/keychain.h"

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/sandbox.h"
#include "platform/store/secret_box.h"
#include "platform/store/sqlite.h"

namespace store {
namespace {

constexpr const char* kKeychainLogTag = "keychain";
constexpr const char* kStoreFile = "keychain.sqlite";
constexpr const char* kKeyFile = "keychain.key";
constexpr const char* kFolder = "Library/Keychains";
constexpr char kRefVersion = 0x01;
constexpr std::size_t kIdSize = 16;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS items (
  id BLOB PRIMARY KEY,
  class INTEGER NOT NULL,
  service TEXT NOT NULL,
  account TEXT NOT NULL,
  generic BLOB,
  data BLOB,
  created REAL NOT NULL,
  modified REAL NOT NULL,
  UNIQUE (class, service, account)
);
)";

// An access group names a folder, so it must be one plain path component.
bool validGroup(const std::string& group) {
  // Rejects names that would resolve to the container itself or its parent, or that would span
  // more than one path component.
  if (group.empty() || group.size() > 255 || group == "." || group == "..") return false;
  for (char c : group) {
    if (c == '/' || c == '\0') return false;
  }
  return true;
}

// One version byte, then the 16-byte id, then the group bytes; for example group "g" gives an
// 18-byte reference.
std::string makeRef(const std::string& id, const std::string& group) { return std::string(1, kRefVersion) + id + group; }

// Splits a persistent reference into the item id and its access group.
bool parseRef(const std::string& ref, std::string* id, std::string* group) {
  if (ref.size() < 1 + kIdSize || ref[0] != kRefVersion) return false;
  *id = ref.substr(1, kIdSize);
  *group = ref.substr(1 + kIdSize);
  // An empty group means the keychain's own store; otherwise the tail must be a group openStore
  // would accept.
  return group->empty() || validGroup(*group);
}

// The same id-derived context is used when sealing in add and update and when opening in find.
std::string sealingContext(const std::string& id) { return "keychain-item:" + id; }

KeychainStatus statusOf(const base::Error& error) {
  // SQLITE_CONSTRAINT: the unique class/service/account triple.
  if (error.domain == kSqliteErrorDomain && error.code == 19) return kKeychainDuplicateItem;
  return kKeychainIOError;
}

}  // namespace

// One open keychain file: its group, its connection and the SecretBox for its secret data.
struct Keychain::Store {
  std::string group;
  SqliteConnection db;
  std::optional<SecretBox> box;
};

std::shared_ptr<Keychain> Keychain::standard() {
  static base::SingletonSlot<Keychain> slot;
  return slot.get([] { return std::make_shared<Keychain>(base::files::join(base::Sandbox::home(), kFolder)); });
}

Keychain::Keychain(std::string directory) : directory_(std::move(directory)) {}

Keychain::~Keychain() = default;

std::string Keychain::storePath(const std::string& accessGroup) const {
  if (accessGroup.empty()) return base::files::join(directory_, kStoreFile);
  // An invalid group yields an empty path rather than one outside the container.
  if (!validGroup(accessGroup)) return {};
  auto container = base::Sandbox::appGroupContainer(accessGroup);
  return base::files::join(base::files::join(container, kFolder), kStoreFile);
}

KeychainStatus Keychain::openStore(const std::string& accessGroup, Store** out) {
  // Callers hold mutex_, which also guards stores_. A returned Store pointer stays valid because
  // stores_ holds unique_ptrs and this code only appends to it.
  for (auto& store : stores_) {
    if (store->group == accessGroup) {
      *out = store.get();
      return kKeychainSuccess;
    }
  }
  if (!accessGroup.empty() && !validGroup(accessGroup)) return kKeychainBadParameter;
  auto path = storePath(accessGroup);
  auto store = std::make_unique<Store>();
  store->group = accessGroup;
  // The key file sits in the same folder as the store file.
  auto key = SecretBox::openKeyFile(base::files::join(base::files::deletingLastComponent(path), kKeyFile));
  if (!key) {
    base::log::error(kKeychainLogTag, "no key: " + key.error->localizedDescription);
    // A failure here caches nothing, so the next call for this group tries again.
    return kKeychainIOError;
  }
  store->box.emplace(*key.value);
  if (auto error = store->db.open(path, 0600)) {
    base::log::error(kKeychainLogTag, "cannot open " + path + ": " + error->localizedDescription);
    return kKeychainIOError;
  }
  if (auto error = store->db.execute(kSchema)) {
    base::log::error(kKeychainLogTag, "cannot set up " + path + ": " + error->localizedDescription);
    return kKeychainIOError;
  }
  *out = store.get();
  stores_.push_back(std::move(store));
  return kKeychainSuccess;
}

KeychainStatus Keychain::add(const KeychainItem& item, std::string* persistentRef) {
  std::lock_guard lock(mutex_);
  Store* store = nullptr;
  // Every nonzero status is a failure and is returned as it is.
  if (auto status = openStore(item.accessGroup, &store)) return status;

  // A fresh random id for every item; fewer bytes than asked for are reported as an I/O error.
  auto id = randomBytes(kIdSize);
  if (id.size() != kIdSize) return kKeychainIOError;
  SqlValue sealed;
  if (item.data) {
    auto box = store->box->seal(*item.data, sealingContext(id));
    if (!box) return kKeychainIOError;
    sealed = Blob{std::move(*box)};
  }
  double now = base::Clock::now();
  auto error = store->db.execute(
      "INSERT INTO items (id, class, service, account, generic, data, created, modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {Blob{id}, static_cast<int>(item.itemClass), item.service, item.account,
       item.generic ? SqlValue(Blob{*item.generic}) : SqlValue(), sealed, now, now});
  if (error) {
    auto status = statusOf(*error);
    if (status != kKeychainDuplicateItem) base::log::error(kKeychainLogTag, "add failed: " + error->localizedDescription);
    return status;
  }
  // The reference carries the item's group, so find, update and remove can reach the right store
  // from the reference alone.
  if (persistentRef) *persistentRef = makeRef(id, item.accessGroup);
  return kKeychainSuccess;
}

namespace {

// The WHERE clause of a query: fixed text with one parameter per condition.
std::string whereClause(const KeychainQuery& query, const std::string& id, SqlParams* params) {
  // The class always constrains the match; each optional condition appends its placeholder and its
  // parameter in the same order.
  std::string sql = " WHERE class = ?";
  params->emplace_back(static_cast<long>(query.itemClass));
  if (!id.empty()) {
    sql += " AND id = ?";
    params->push_back(Blob{id});
  }
  if (query.service) {
    sql += " AND service = ?";
    params->push_back(*query.service);
  }
  if (query.account) {
    sql += " AND account = ?";
    params->push_back(*query.account);
  }
  return sql;
}

}  // namespace

KeychainStatus Keychain::find(const KeychainQuery& query, std::vector<KeychainItem>* items) {
  // Cleared first so that any failure leaves the caller with no items.
  if (items) items->clear();
  std::string id, group = query.accessGroup;
  // A malformed reference fails before the lock is taken or any store is opened.
  if (query.persistentRef && !parseRef(*query.persistentRef, &id, &group)) return kKeychainBadParameter;

  std::lock_guard lock(mutex_);
  Store* store = nullptr;
  if (auto status = openStore(group, &store)) return status;
  SqlParams params;
  std::string sql = "SELECT id, class, service, account, generic, data, created, modified FROM items" +
                    whereClause(query, id, &params) + " ORDER BY created, rowid";
  if (!query.matchAll) sql += " LIMIT 1";

  std::vector<KeychainItem> found;
  bool undecodable = false;
  auto error = store->db.forEach(sql, params, [&](const SqlRow& row) {
    KeychainItem item;
    auto rowId = row.at("id").asText();
    item.itemClass = static_cast<KeychainClass>(row.at("class").asInteger());
    item.service = row.at("service").asText();
    item.account = row.at("account").asText();
    if (!row.at("generic").isNull()) item.generic = row.at("generic").asText();
    item.accessGroup = group;
    item.persistentRef = makeRef(rowId, group);
    item.creationDate = row.at("created").asReal();
    item.modificationDate = row.at("modified").asReal();
    if (query.returnData && !row.at("data").isNull()) {
      item.data = store->box->open(row.at("data").asText(), sealingContext(rowId));
      if (!item.data) {
        undecodable = true;
        // Returning false stops the walk, so one item whose data fails to open fails the whole
        // find and no items are returned.
        return false;
      }
    }
    found.push_back(std::move(item));
    return true;
  });
  if (error) {
    base::log::error(kKeychainLogTag, "query failed: " + error->localizedDescription);
    return kKeychainIOError;
  }
  if (undecodable) {
    base::log::error(kKeychainLogTag, "an item's secret data does not decrypt with this keychain's key");
    return kKeychainDecodeError;
  }
  // With items null the call only reports whether anything matched.
  if (found.empty()) return kKeychainItemNotFound;
  if (items) *items = std::move(found);
  return kKeychainSuccess;
}

KeychainStatus Keychain::update(const KeychainQuery& query, const KeychainChanges& changes) {
  std::string id, group = query.accessGroup;
  if (query.persistentRef && !parseRef(*query.persistentRef, &id, &group)) return kKeychainBadParameter;

  std::lock_guard lock(mutex_);
  Store* store = nullptr;
  if (auto status = openStore(group, &store)) return status;

  KeychainStatus status = kKeychainSuccess;
  // status records the causes this body detects itself, so that afterwards they can be told apart
  // from SQL errors.
  auto error = store->db.transaction([&]() -> std::optional<base::Error> {
    SqlParams params;
    auto ids = store->db.query("SELECT id FROM items" + whereClause(query, id, &params), params);
    if (!ids) return ids.error;
    // No match is returned as an error so the transaction ends with nothing changed, while status
    // keeps the real code.
    if (ids.value->empty()) {
      status = kKeychainItemNotFound;
      return base::Error("keychain", kKeychainItemNotFound);
    }
    for (const auto& row : *ids.value) {
      auto rowId = row.at("id").asText();
      std::string sql = "UPDATE items SET modified = ?";
      // Each row gets its own timestamp and, below, data sealed with its own id's context, which
      // is why rows are updated one at a time rather than by one UPDATE.
      SqlParams values{base::Clock::now()};
      if (changes.service) {
        sql += ", service = ?";
        values.push_back(*changes.service);
      }
      if (changes.account) {
        sql += ", account = ?";
        values.push_back(*changes.account);
      }
      if (changes.generic) {
        sql += ", generic = ?";
        values.push_back(Blob{*changes.generic});
      }
      if (changes.data) {
        auto sealed = store->box->seal(*changes.data, sealingContext(rowId));
        if (!sealed) {
          status = kKeychainIOError;
          return base::Error("keychain", kKeychainIOError, "sealing failed");
        }
        sql += ", data = ?";
        values.push_back(Blob{std::move(*sealed)});
      }
      sql += " WHERE id = ?";
      values.push_back(Blob{rowId});
      // Changing service or account can collide with another item's class, service and account;
      // the constraint error ends the transaction and statusOf turns it into
      // kKeychainDuplicateItem.
      if (auto failed = store->db.execute(sql, values)) return failed;
    }
    return std::nullopt;
  });
  if (!error) return kKeychainSuccess;
  // A not-found or sealing failure set by the body takes precedence over mapping the error.
  if (status != kKeychainSuccess) return status;
  status = statusOf(*error);
  if (status != kKeychainDuplicateItem) base::log::error(kKeychainLogTag, "update failed: " + error->localizedDescription);
  return status;
}

KeychainStatus Keychain::remove(const KeychainQuery& query) {
  std::string id, group = query.accessGroup;
  if (query.persistentRef && !parseRef(*query.persistentRef, &id, &group)) return kKeychainBadParameter;

  std::lock_guard lock(mutex_);
  Store* store = nullptr;
  if (auto status = openStore(group, &store)) return status;
  SqlParams params;
  if (auto error = store->db.execute("DELETE FROM items" + whereClause(query, id, &params), params)) {
    base::log::error(kKeychainLogTag, "delete failed: " + error->localizedDescription);
    return kKeychainIOError;
  }
  // changes() counts the rows this DELETE removed; zero means no item matched.
  return store->db.changes() > 0 ? kKeychainSuccess : kKeychainItemNotFound;
}

}  // namespace store
