#pragma once
// The content database's object graph over SQLite: entities with typed attributes, objects
// of an entity held by a context, fetch requests, and contexts that save their changes to
// the store in one transaction.
//
// A context is used on its own queue only: the main queue for a main-queue context, the
// database's background queue for private ones (perform / performAndWait get there). The
// store is shared by all contexts and serialises its SQL. An entity is a table of its name
// with the integer key "Z_PK" and one column per attribute; a table that lacks attributes of
// its entity gets them added in place when the store first uses it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

namespace store {
class SqliteConnection;
}

inline constexpr const char* kContentDatabaseErrorDomain = "ContentDatabaseErrorDomain";
enum ContentDatabaseErrorCode : long {
  kContentDatabaseNotOpen = 1,
  kContentDatabaseUnknownEntity = 2,
  kContentDatabaseUnknownAttribute = 3,
  kContentDatabaseInvalidValue = 4,  // a value of the wrong kind for its attribute
  kContentDatabaseNoMapping = 5,     // a model class with no managed-object mapping
};
inline base::Error databaseError(long code, std::string description) {
  return base::Error(kContentDatabaseErrorDomain, code, std::move(description));
}

enum class AttributeType {
  Text,    // a JSON string
  Number,  // a JSON number
  List,    // a JSON array, kept as JSON text
};

struct EntityAttribute {
  std::string name;
  AttributeType type = AttributeType::Text;
};

struct EntityDescription {
  std::string name;
  std::vector<EntityAttribute> attributes;
  // Attributes that identify an object: the store keeps at most one object per value set
  // (a second insert of the same values updates the first).
  std::vector<std::string> uniqueAttributes;

  const EntityAttribute* attribute(const std::string& attributeName) const;
};

// The app's data model: its entities by name. The core entities are always there; features
// add theirs from their registration functions.
class ManagedObjectModel {
 public:
  static const EntityDescription* entity(const std::string& name);
  // False when the description is unusable (names that are not plain SQL names, a unique
  // attribute it does not have). Adding a name again replaces its description.
  static bool addEntity(const EntityDescription& description);
};

class ManagedObjectContext;

// An object of an entity, held by one context.
class ManagedObject {
 public:
  const std::string& entityName() const { return entity_->name; }
  const EntityDescription& entity() const { return *entity_; }
  ~ManagedObject();
  // The store's key of the object; negative while it is inserted and not yet saved.
  std::int64_t objectID() const { return id_; }
  bool isInserted() const { return id_ < 0; }
  bool isDeleted() const { return deleted_; }
  bool hasChanges() const { return isInserted() || deleted_ || !changed_.empty(); }

  // The attribute's value; null when nil or not an attribute of the entity.
  nlohmann::json valueForKey(const std::string& attribute) const;
  // Sets an attribute (null clears it). An error for an unknown attribute or a value of the
  // wrong kind; nothing changes then.
  std::optional<base::Error> setValue(const nlohmann::json& value, const std::string& attribute);

 private:
  friend class ManagedObjectContext;
  friend class PersistentStore;
  ManagedObject(const EntityDescription* entity, std::int64_t id);

  const EntityDescription* entity_;
  std::int64_t id_;
  std::unique_ptr<nlohmann::json> values_;  // a JSON object: attribute → value
  std::set<std::string> changed_;
  bool deleted_ = false;
  std::weak_ptr<ManagedObjectContext> context_;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

struct SortDescriptor {
  std::string key;
  bool ascending = true;
};

struct FetchRequest {
  std::string entityName;
  // Every attribute must equal its value (null matches nil).
  std::vector<std::pair<std::string, nlohmann::json>> predicate;
  std::vector<SortDescriptor> sortDescriptors;
  std::size_t fetchLimit = 0;  // 0: no limit

  static FetchRequest fetchRequestWithEntityName(std::string entityName);
};

// The SQLite file the contexts share.
class PersistentStore {
 public:
  // Opens (creating when missing) the store file.
  static base::Result<std::shared_ptr<PersistentStore>> open(const std::string& path);
  ~PersistentStore();
  const std::string& path() const { return path_; }

  struct Row {
    std::int64_t id = 0;
    std::shared_ptr<nlohmann::json> values;  // attribute → value, nil attributes left out
  };
  struct Changes {
    std::vector<ManagedObject*> inserted;
    std::vector<ManagedObject*> updated;
    std::vector<std::pair<const EntityDescription*, std::int64_t>> deleted;
  };

 private:
  friend class ManagedObjectContext;
  explicit PersistentStore(std::string path);
  base::Result<std::vector<Row>> fetch(const EntityDescription& entity, const FetchRequest& request, bool applyLimit);
  base::Result<std::optional<Row>> row(const EntityDescription& entity, std::int64_t id);
  // Writes the changes in one transaction; assigns the inserted objects' keys through `ids`.
  std::optional<base::Error> save(const Changes& changes, std::map<ManagedObject*, std::int64_t>& ids);
  std::optional<base::Error> prepareLocked(const EntityDescription& entity);

  std::string path_;
  std::mutex mutex_;
  std::unique_ptr<store::SqliteConnection> db_;
  std::set<std::string> prepared_;
};

class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
 public:
  enum class ConcurrencyType { MainQueue, PrivateQueue };
  using FetchCompletion =
      std::function<void(std::optional<std::vector<ManagedObjectPtr>> objects, std::optional<base::Error> error)>;

  static std::shared_ptr<ManagedObjectContext> make(ConcurrencyType type, std::shared_ptr<PersistentStore> store);
  ConcurrencyType concurrencyType() const { return type_; }
  const std::shared_ptr<PersistentStore>& persistentStore() const { return store_; }

  // Runs the block on the context's queue (later / now, waiting for it).
  void perform(std::function<void()> block);
  void performAndWait(const std::function<void()>& block);
  // The context whose perform block runs on this thread (nothing outside of one on a
  // background thread).
  static std::shared_ptr<ManagedObjectContext> current();

  // On the context's queue only:
  base::Result<ManagedObjectPtr> insertNewObject(const std::string& entityName);
  void deleteObject(const ManagedObjectPtr& object);
  // The objects of the entity that match, the context's unsaved changes included.
  base::Result<std::vector<ManagedObjectPtr>> executeFetchRequest(const FetchRequest& request);
  // The context's object with that key (loaded from the store when it holds none); null when
  // the store has no such object.
  ManagedObjectPtr objectWithID(const std::string& entityName, std::int64_t id);
  // Drops the object's unsaved changes: an inserted object leaves the context, any other
  // takes its stored values again.
  void refreshObject(const ManagedObjectPtr& object);
  bool hasChanges() const;
  // Writes every change to the store in one transaction; on failure nothing is written and
  // the changes stay in the context.
  std::optional<base::Error> save();

  // Runs the fetch on a new private context over the same store and calls the completion on
  // this context's queue with this context's objects (same order), or with the error.
  void executeFetchRequest(const FetchRequest& request, FetchCompletion completion);

 private:
  friend class ManagedObject;
  ManagedObjectContext(ConcurrencyType type, std::shared_ptr<PersistentStore> store);
  ManagedObjectPtr registerRow(const EntityDescription& entity, const PersistentStore::Row& row);
  bool matches(const ManagedObject& object, const FetchRequest& request) const;

  ConcurrencyType type_;
  std::shared_ptr<PersistentStore> store_;
  std::map<std::pair<std::string, std::int64_t>, std::weak_ptr<ManagedObject>> registered_;
  std::vector<ManagedObjectPtr> pending_;  // inserted, changed or deleted, in order of first change
  std::int64_t nextTemporaryID_ = -1;
};
