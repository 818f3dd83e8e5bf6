/*
 * Implements a small object store over SQLite. Entity descriptions live in a process-wide model,
 * and a PersistentStore creates each table on first use, runs fetches and writes a context's
 * changes in one transaction. A ManagedObjectContext keeps one object per entity and key, queues
 * inserted, changed and deleted objects, and merges them into fetch results until save() writes
 * them and gives new objects their row keys. Values pass between JSON and SQL values through
 * toStored and fromStored. Private contexts share one serial queue, and the asynchronous fetch
 * runs on a fresh private context, then hands row keys back to the calling context.
 */
#include "kestrel/core/database/managed_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/queue.h"
#include "platform/base/run_loop.h"
#include "platform/store/sqlite.h"

namespace {

constexpr const char* kDatabaseLogTag = "content-database";
// Every table gets this INTEGER key column; addEntity refuses an attribute of this name so the two
// cannot clash.
constexpr const char* kKeyColumn = "Z_PK";


// ---- Values --------------------------------------------------------------------------------

// The stored form of a value, or nothing when it does not suit the attribute.
std::optional<store::SqlValue> toStored(AttributeType type, const nlohmann::json& value) {
  // JSON null suits every attribute type and becomes SQL NULL, which is how setting nil clears a
  // value.
  if (value.is_null()) return store::SqlValue();
  switch (type) {
    case AttributeType::Text:
      if (value.is_string()) return store::SqlValue(value.get<std::string>());
      return std::nullopt;
    case AttributeType::Number:
      if (value.is_number_integer()) return store::SqlValue(static_cast<long long>(value.get<std::int64_t>()));
      if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        // A value above INT64_MAX does not fit a SQLite integer, so it is kept as a real; for
        // example 2^64-1 is stored as about 1.8e19.
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return store::SqlValue(static_cast<double>(n));
        return store::SqlValue(static_cast<long long>(n));
      }
      // Booleans, strings, arrays and objects do not suit a Number attribute and give nothing, so
      // setValue refuses them.
      if (value.is_number_float()) return store::SqlValue(value.get<double>());
      return std::nullopt;
    case AttributeType::List:
      // A list is kept as the JSON text of the array; fromStored parses it back.
      if (value.is_array()) return store::SqlValue(base::JSON::stringify(value));
      return std::nullopt;
  }
  // Reached only for a value outside the enumerators handled above.
  return std::nullopt;
}

// The reverse of toStored: numbers come back as integer or real as stored, and a list whose text
// is not a JSON array reads as null, which readRow then leaves out.
nlohmann::json fromStored(AttributeType type, const store::SqlValue& value) {
  if (value.isNull()) return nullptr;
  switch (type) {
    case AttributeType::Text:
      return value.asText();
    case AttributeType::Number:
      if (value.isInteger()) return value.asInteger();
      if (value.isReal()) return value.asReal();
      return nullptr;
    case AttributeType::List: {
      auto parsed = base::JSON::parse(value.asText());
      if (parsed && parsed->is_array()) return *parsed;
      return nullptr;
    }
  }
  return nullptr;
}

// A value to compare an attribute with: as stored when it suits, else its text.
store::SqlValue comparable(AttributeType type, const nlohmann::json& value) {
  // A predicate value that does not suit the attribute is still compared, as its own string or
  // else as its JSON text.
  if (auto stored = toStored(type, value)) return *stored;
  if (value.is_string()) return store::SqlValue(value.get<std::string>());
  return store::SqlValue(base::JSON::stringify(value));
}

// SQLite's order: null, numbers, text, blobs; text by bytes.
int rank(const store::SqlValue& v) {
  if (v.isNull()) return 0;
  if (v.isInteger() || v.isReal()) return 1;
  if (v.isText()) return 2;
  return 3;
}

int compare(const store::SqlValue& a, const store::SqlValue& b) {
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Integers and reals are compared as doubles, so 3 and 3.0 are equal.
  if (ra == 1) {
    double x = a.asReal(), y = b.asReal();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Two nulls compare equal.
  if (ra == 0) return 0;
  int c = a.asText().compare(b.asText());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Equality as the store's columns compare: numbers by value, a text attribute by text.
bool equal(AttributeType type, const store::SqlValue& a, const store::SqlValue& b) {
  // Null equals only null, as SQL's IS does.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  // A text attribute compares text exactly, so "01" and "1" differ.
  if (type == AttributeType::Text) return a.asText() == b.asText();
  return compare(a, b) == 0;
}

// Names go into double quotes as they stand; entities added through addEntity must first pass
// store::isSqlIdentifier.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string sqlType(AttributeType type) {
  switch (type) {
    // NUMERIC lets a column keep integers and reals alike.
    case AttributeType::Number: return "NUMERIC";
    case AttributeType::Text:
    case AttributeType::List: return "TEXT";
  }
  return "TEXT";
}

// ---- The data model --------------------------------------------------------------------------

EntityDescription entity(std::string name, const std::vector<std::string>& texts,
                         std::vector<EntityAttribute> others, std::vector<std::string> unique) {
  // Text attributes come first, in the order given, then the others; this order is also the column
  // order in selectColumns and INSERT.
  EntityDescription d;
  d.name = std::move(name);
  for (const auto& text : texts) d.attributes.push_back({text, AttributeType::Text});
  for (auto& other : others) d.attributes.push_back(std::move(other));
  d.uniqueAttributes = std::move(unique);
  return d;
}

// The process-wide registry of entities, reached only through model() and guarded by its mutex.
struct Model {
  std::mutex mutex;
  std::vector<std::unique_ptr<EntityDescription>> all;  // never freed: objects point into it
  // Adding a name again points it at the newer description; the older one stays in `all`, so
  // objects made from it keep a valid entity.
  std::map<std::string, const EntityDescription*> byName;

  void add(EntityDescription description) {
    all.push_back(std::make_unique<EntityDescription>(std::move(description)));
    byName[all.back()->name] = all.back().get();
  }

  // The built-in entities, each identified by one unique attribute (aid, messageId).
  Model() {
    add(entity("TVQGameVideoObject",
               {"title", "url", "createTime", "cid", "litPic", "author", "from", "weight", "aid", "summary", "feedId",
                "gameSrc", "channelId", "tabType"},
               {{"urlType", AttributeType::Number}}, {"aid"}));
    add(entity("TVQGameMessageObject",
               {"content", "time", "iconURLString", "subTabId", "tabId", "title", "url", "messageType", "status",
                "sendType", "description", "objectId", "messageId"},
               {{"codeForm", AttributeType::List}}, {"messageId"}));
  }
};

Model& model() {
  // Built on first use.
  static Model instance;
  return instance;
}

// ---- Queues ------------------------------------------------------------------------------------

// Every private context works on this one serial queue.
std::shared_ptr<base::Queue> backgroundQueue() {
  // The queue is made once, on first use.
  static base::SingletonSlot<base::Queue> slot;
  return slot.get([] { return base::Queue::serial("content-database"); });
}

// The private context whose block runs on this thread; weak so that it does not keep the context
// alive.
thread_local std::weak_ptr<ManagedObjectContext> currentContext;

// Sets currentContext for one block and restores the previous value on exit, so a nested
// performAndWait returns to the outer context.
struct CurrentScope {
  std::weak_ptr<ManagedObjectContext> previous;
  explicit CurrentScope(const std::shared_ptr<ManagedObjectContext>& context) : previous(currentContext) {
    currentContext = context;
  }
  ~CurrentScope() { currentContext = previous; }
};

}  // namespace

// ---- EntityDescription, ManagedObjectModel -----------------------------------------------------

const EntityAttribute* EntityDescription::attribute(const std::string& attributeName) const {
  // A linear search; nullptr for an unknown name.
  for (const auto& a : attributes) {
    if (a.name == attributeName) return &a;
  }
  return nullptr;
}

const EntityDescription* ManagedObjectModel::entity(const std::string& name) {
  auto& m = model();
  // addEntity may run on another thread; the pointer stays usable after the unlock because
  // descriptions are never freed.
  std::lock_guard lock(m.mutex);
  auto it = m.byName.find(name);
  return it == m.byName.end() ? nullptr : it->second;
}

bool ManagedObjectModel::addEntity(const EntityDescription& description) {
  // Rejects an entity without a usable name or attributes, duplicate or reserved attribute names,
  // or a unique attribute that is not one of its attributes; the model is left unchanged when it
  // returns false.
  if (!store::isSqlIdentifier(description.name) || description.attributes.empty()) return false;
  std::set<std::string> names;
  for (const auto& a : description.attributes) {
    if (!store::isSqlIdentifier(a.name) || a.name == kKeyColumn || !names.insert(a.name).second) return false;
  }
  for (const auto& u : description.uniqueAttributes) {
    if (!names.count(u)) return false;
  }
  auto& m = model();
  std::lock_guard lock(m.mutex);
  m.add(description);
  return true;
}

FetchRequest FetchRequest::fetchRequestWithEntityName(std::string entityName) {
  FetchRequest request;
  request.entityName = std::move(entityName);
  return request;
}

// ---- ManagedObject -------------------------------------------------------------------------------

ManagedObject::ManagedObject(const EntityDescription* entity, std::int64_t id)
    : entity_(entity), id_(id), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

ManagedObject::~ManagedObject() = default;

// A missing key reads as JSON null, the same as a cleared value.
nlohmann::json ManagedObject::valueForKey(const std::string& attribute) const {
  auto it = values_->find(attribute);
  return it == values_->end() ? nlohmann::json() : *it;
}

std::optional<base::Error> ManagedObject::setValue(const nlohmann::json& value, const std::string& attribute) {
  const EntityAttribute* a = entity_->attribute(attribute);
  // The attribute and the kind of value are checked before anything changes, so a refused value
  // leaves the object as it was.
  if (!a) return databaseError(kContentDatabaseUnknownAttribute, entity_->name + " has no attribute " + attribute);
  if (!toStored(a->type, value)) {
    return databaseError(kContentDatabaseInvalidValue, "a value of the wrong kind for " + entity_->name + "." + attribute);
  }
  // Setting the value it already has marks nothing, so the object does not enter the pending list.
  if (valueForKey(attribute) == value) return std::nullopt;
  // Null is erased rather than stored, so values_ only ever holds present values, as readRow
  // builds them.
  if (value.is_null()) {
    values_->erase(attribute);
  } else {
    (*values_)[attribute] = value;
  }
  // changed_ decides which columns an update writes and whether a saved object counts as updated.
  changed_.insert(attribute);
  if (auto context = context_.lock()) {
    auto& pending = context->pending_;
    // The object joins its context's pending list once; the owning pointer is found through
    // registered_, since only a raw `this` is at hand here.
    bool listed = std::any_of(pending.begin(), pending.end(), [this](const ManagedObjectPtr& p) { return p.get() == this; });
    if (!listed) {
      auto key = std::make_pair(entity_->name, id_);
      if (auto self = context->registered_[key].lock()) pending.push_back(self);
    }
  }
  return std::nullopt;
}

// ---- PersistentStore -----------------------------------------------------------------------------

PersistentStore::PersistentStore(std::string path) : path_(std::move(path)), db_(std::make_unique<store::SqliteConnection>()) {}

PersistentStore::~PersistentStore() = default;

base::Result<std::shared_ptr<PersistentStore>> PersistentStore::open(const std::string& path) {
  // The constructor is private to the class, so make_shared cannot be used.
  std::shared_ptr<PersistentStore> s(new PersistentStore(path));
  if (auto error = s->db_->open(path)) return base::Result<std::shared_ptr<PersistentStore>>::failure(*error);
  // A cache of server content: a crash may lose the last save, never the file.
  if (auto error = s->db_->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) {
    base::log::warning(kDatabaseLogTag, "the store keeps its default journal: " + error->debugDescription());
  }
  return base::Result<std::shared_ptr<PersistentStore>>::success(std::move(s));
}

// Expects mutex_ held; creates the table and unique index once per entity for this store,
// remembered in prepared_.
std::optional<base::Error> PersistentStore::prepareLocked(const EntityDescription& entity) {
  if (prepared_.count(entity.name)) return std::nullopt;
  std::vector<store::SqlColumn> columns{store::SqlColumn(kKeyColumn, "INTEGER")};
  for (const auto& a : entity.attributes) columns.emplace_back(a.name, sqlType(a.type));
  // On error the entity is not marked prepared, so the next call tries again.
  if (auto error = db_->ensureTable(entity.name, columns, {kKeyColumn})) return error;
  if (!entity.uniqueAttributes.empty()) {
    std::string list;
    // For TVQGameVideoObject this builds the index "TVQGameVideoObject_unique" on ("aid").
    for (const auto& u : entity.uniqueAttributes) list += (list.empty() ? "" : ", ") + quoted(u);
    auto error = db_->execute("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(entity.name + "_unique") + " ON " +
                              quoted(entity.name) + " (" + list + ")");
    // An older store may hold duplicates; it still works without the index.
    if (error) base::log::warning(kDatabaseLogTag, "no unique index for " + entity.name + ": " + error->debugDescription());
  }
  prepared_.insert(entity.name);
  return std::nullopt;
}

namespace {

// The key comes first, then each attribute, e.g. "Z_PK", "title", "url", ...
std::string selectColumns(const EntityDescription& entity) {
  std::string sql = quoted(kKeyColumn);
  for (const auto& a : entity.attributes) sql += ", " + quoted(a.name);
  return sql;
}

PersistentStore::Row readRow(const EntityDescription& entity, const store::SqlRow& sqlRow) {
  PersistentStore::Row row;
  // A column that is absent or read as null stays out of values, so valueForKey gives null for it.
  row.id = sqlRow.at(kKeyColumn).asInteger();
  row.values = std::make_shared<nlohmann::json>(nlohmann::json::object());
  for (const auto& a : entity.attributes) {
    auto it = sqlRow.find(a.name);
    if (it == sqlRow.end()) continue;
    nlohmann::json value = fromStored(a.type, it->second);
    if (!value.is_null()) (*row.values)[a.name] = std::move(value);
  }
  return row;
}

}  // namespace

// Builds SELECT with one "IS ?" per predicate entry, so a null predicate value matches NULL
// columns; applyLimit is false when the context must merge pending objects and apply the limit
// itself.
base::Result<std::vector<PersistentStore::Row>> PersistentStore::fetch(const EntityDescription& entity,
                                                                      const FetchRequest& request, bool applyLimit) {
  using R = base::Result<std::vector<Row>>;
  std::lock_guard lock(mutex_);
  if (auto error = prepareLocked(entity)) return R::failure(*error);
  std::string sql = "SELECT " + selectColumns(entity) + " FROM " + quoted(entity.name);
  store::SqlParams params;
  std::string where;
  for (const auto& [name, value] : request.predicate) {
    where += (where.empty() ? " WHERE " : " AND ") + quoted(name) + " IS ?";
    // attribute(name) must exist; executeFetchRequest checks every predicate name before calling.
    params.push_back(comparable(entity.attribute(name)->type, value));
  }
  sql += where + " ORDER BY ";
  // With one descending "weight" sort this gives ORDER BY "weight" DESC, "Z_PK" ASC; the key
  // breaks ties so the order is stable.
  for (const auto& sort : request.sortDescriptors) sql += quoted(sort.key) + (sort.ascending ? " ASC, " : " DESC, ");
  sql += quoted(kKeyColumn) + " ASC";
  // A fetchLimit of zero or less means no limit.
  if (applyLimit && request.fetchLimit > 0) sql += " LIMIT " + std::to_string(request.fetchLimit);
  auto rows = db_->query(sql, params);
  if (!rows) return R::failure(*rows.error);
  std::vector<Row> out;
  out.reserve(rows.value->size());
  for (const auto& r : *rows.value) out.push_back(readRow(entity, r));
  return R::success(std::move(out));
}

// A missing row is a success holding nothing; only a failed query is an error.
base::Result<std::optional<PersistentStore::Row>> PersistentStore::row(const EntityDescription& entity, std::int64_t id) {
  using R = base::Result<std::optional<Row>>;
  std::lock_guard lock(mutex_);
  if (auto error = prepareLocked(entity)) return R::failure(*error);
  auto rows = db_->query("SELECT " + selectColumns(entity) + " FROM " + quoted(entity.name) + " WHERE " +
                             quoted(kKeyColumn) + " = ?",
                         {static_cast<long long>(id)});
  if (!rows) return R::failure(*rows.error);
  if (rows.value->empty()) return R::success(std::nullopt);
  return R::success(readRow(entity, rows.value->front()));
}

// Inside one transaction it writes deletions first, then insertions, then updates, and stops at
// the first error; ids gets the row key of each inserted object.
std::optional<base::Error> PersistentStore::save(const Changes& changes, std::map<ManagedObject*, std::int64_t>& ids) {
  std::lock_guard lock(mutex_);
  auto storedValue = [](const EntityAttribute& a, const ManagedObject& o) {
    // A value that does not suit its attribute is written as NULL.
    return toStored(a.type, o.valueForKey(a.name)).value_or(store::SqlValue());
  };
  // With all set it writes every attribute, else only those in changed_; when nothing is to be
  // written no statement runs.
  auto update = [&](const ManagedObject& object, std::int64_t id, bool all) -> std::optional<base::Error> {
    std::string sets;
    store::SqlParams params;
    for (const auto& a : object.entity().attributes) {
      if (!all && !object.changed_.count(a.name)) continue;
      sets += (sets.empty() ? "" : ", ") + quoted(a.name) + " = ?";
      params.push_back(storedValue(a, object));
    }
    if (sets.empty()) return std::nullopt;
    params.push_back(static_cast<long long>(id));
    return db_->execute("UPDATE " + quoted(object.entityName()) + " SET " + sets + " WHERE " + quoted(kKeyColumn) + " = ?",
                        params);
  };
  return db_->transaction([&]() -> std::optional<base::Error> {
    for (const auto& [entity, id] : changes.deleted) {
      if (auto error = prepareLocked(*entity)) return error;
      if (auto error = db_->execute("DELETE FROM " + quoted(entity->name) + " WHERE " + quoted(kKeyColumn) + " = ?",
                                    {static_cast<long long>(id)})) {
        return error;
      }
    }
    for (ManagedObject* object : changes.inserted) {
      const EntityDescription& entity = object->entity();
      if (auto error = prepareLocked(entity)) return error;
      // An object with the unique values of a stored one updates it.
      if (!entity.uniqueAttributes.empty()) {
        std::string where;
        store::SqlParams params;
        for (const auto& u : entity.uniqueAttributes) {
          where += (where.empty() ? "" : " AND ") + quoted(u) + " IS ?";
          params.push_back(storedValue(*entity.attribute(u), *object));
        }
        auto found = db_->query("SELECT " + quoted(kKeyColumn) + " FROM " + quoted(entity.name) + " WHERE " + where +
                                    " LIMIT 1",
                                params);
        if (!found) return found.error;
        if (!found.value->empty()) {
          std::int64_t id = found.value->front().at(kKeyColumn).asInteger();
          if (auto error = update(*object, id, true)) return error;
          ids[object] = id;
          continue;
        }
      }
      std::string names, marks;
      store::SqlParams params;
      for (const auto& a : entity.attributes) {
        names += (names.empty() ? "" : ", ") + quoted(a.name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(storedValue(a, *object));
      }
      if (auto error = db_->execute("INSERT INTO " + quoted(entity.name) + " (" + names + ") VALUES (" + marks + ")", params)) {
        return error;
      }
      // The new key comes from SQLite's last insert rowid.
      ids[object] = db_->lastInsertRowId();
    }
    for (ManagedObject* object : changes.updated) {
      if (auto error = prepareLocked(object->entity())) return error;
      // Updated objects are already saved, so their own key finds the row.
      if (auto error = update(*object, object->objectID(), false)) return error;
    }
    return std::nullopt;
  });
}

// ---- ManagedObjectContext --------------------------------------------------------------------------

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type, std::shared_ptr<PersistentStore> store)
    : type_(type), store_(std::move(store)) {}

// Contexts exist only behind shared_ptr, because perform and insertNewObject use shared_from_this
// and weak_from_this.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::make(ConcurrencyType type, std::shared_ptr<PersistentStore> store) {
  return std::shared_ptr<ManagedObjectContext>(new ManagedObjectContext(type, std::move(store)));
}

// An empty block is ignored. The lambda holds the context so it lives until the block runs; only
// private contexts set currentContext.
void ManagedObjectContext::perform(std::function<void()> block) {
  if (!block) return;
  if (type_ == ConcurrencyType::MainQueue) {
    base::RunLoop::main().async([self = shared_from_this(), block = std::move(block)] { block(); });
    return;
  }
  backgroundQueue()->async([self = shared_from_this(), block = std::move(block)] {
    CurrentScope scope(self);
    block();
  });
}

// Runs the block before returning. On the background queue itself it runs inline, since waiting on
// that serial queue from within it would never return.
void ManagedObjectContext::performAndWait(const std::function<void()>& block) {
  if (!block) return;
  if (type_ == ConcurrencyType::MainQueue) {
    base::RunLoop::main().performAndWait(block);
    return;
  }
  auto queue = backgroundQueue();
  auto run = [self = shared_from_this(), &block] {
    CurrentScope scope(self);
    block();
  };
  if (queue->isCurrent()) {
    run();
  } else {
    queue->sync(run);
  }
}

// Set only while a private context's block runs; null on the main queue and on other threads.
std::shared_ptr<ManagedObjectContext> ManagedObjectContext::current() { return currentContext.lock(); }

// The object gets a temporary key from nextTemporaryID_, which counts down, and is registered and
// pending at once; save() swaps in its row key.
base::Result<ManagedObjectPtr> ManagedObjectContext::insertNewObject(const std::string& entityName) {
  const EntityDescription* entity = ManagedObjectModel::entity(entityName);
  if (!entity) {
    return base::Result<ManagedObjectPtr>::failure(databaseError(kContentDatabaseUnknownEntity, "no entity " + entityName));
  }
  ManagedObjectPtr object(new ManagedObject(entity, nextTemporaryID_--));
  object->context_ = weak_from_this();
  registered_[{entity->name, object->id_}] = object;
  pending_.push_back(object);
  return base::Result<ManagedObjectPtr>::success(std::move(object));
}

// A second delete does nothing; the row goes only when the context saves.
void ManagedObjectContext::deleteObject(const ManagedObjectPtr& object) {
  if (!object || object->deleted_) return;
  object->deleted_ = true;
  if (std::none_of(pending_.begin(), pending_.end(), [&](const ManagedObjectPtr& p) { return p == object; })) {
    pending_.push_back(object);
  }
}

// Drops the object's pending state. An object never saved leaves the context and stays marked
// deleted; a saved one reloads its stored values, and keeps its own when the row is missing or the
// read fails.
void ManagedObjectContext::refreshObject(const ManagedObjectPtr& object) {
  if (!object) return;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
  object->changed_.clear();
  object->deleted_ = false;
  if (object->isInserted()) {
    registered_.erase({object->entityName(), object->id_});
    object->deleted_ = true;  // gone from the context
    return;
  }
  auto stored = store_->row(object->entity(), object->id_);
  if (stored && *stored.value) *object->values_ = *(*stored.value)->values;
}

// One object per entity and key per context: a row already registered returns the same object.
ManagedObjectPtr ManagedObjectContext::registerRow(const EntityDescription& entity, const PersistentStore::Row& row) {
  auto key = std::make_pair(entity.name, row.id);
  if (auto existing = registered_[key].lock()) {
    // An object without changes of its own shows what the store holds now.
    if (!existing->hasChanges()) *existing->values_ = *row.values;
    return existing;
  }
  ManagedObjectPtr object(new ManagedObject(&entity, row.id));
  *object->values_ = *row.values;
  object->context_ = weak_from_this();
  registered_[key] = object;
  return object;
}

// Checks a predicate on the object's values in memory, by the rules of equal.
bool ManagedObjectContext::matches(const ManagedObject& object, const FetchRequest& request) const {
  for (const auto& [name, value] : request.predicate) {
    AttributeType type = object.entity().attribute(name)->type;
    if (!equal(type, comparable(type, object.valueForKey(name)), comparable(type, value))) return false;
  }
  return true;
}

// Names are checked first, because PersistentStore::fetch looks attributes up without checking.
base::Result<std::vector<ManagedObjectPtr>> ManagedObjectContext::executeFetchRequest(const FetchRequest& request) {
  using R = base::Result<std::vector<ManagedObjectPtr>>;
  const EntityDescription* entity = ManagedObjectModel::entity(request.entityName);
  if (!entity) return R::failure(databaseError(kContentDatabaseUnknownEntity, "no entity " + request.entityName));
  for (const auto& [name, value] : request.predicate) {
    if (!entity->attribute(name)) return R::failure(databaseError(kContentDatabaseUnknownAttribute, "no attribute " + name));
  }
  for (const auto& sort : request.sortDescriptors) {
    if (!entity->attribute(sort.key)) return R::failure(databaseError(kContentDatabaseUnknownAttribute, "no attribute " + sort.key));
  }
  // When this entity has pending objects, the store is read without the limit so pending objects
  // can be merged, sorted and trimmed here.
  const bool pending = std::any_of(pending_.begin(), pending_.end(),
                                   [&](const ManagedObjectPtr& p) { return p->entity_->name == entity->name; });
  auto rows = store_->fetch(*entity, request, !pending);
  if (!rows) return R::failure(*rows.error);

  std::vector<ManagedObjectPtr> objects;
  std::set<const ManagedObject*> seen;
  for (const auto& row : *rows.value) {
    auto object = registerRow(*entity, row);
    // A row matched on its stored values, so a changed object is checked again against its current
    // ones; deleted objects are dropped.
    if (object->deleted_ || (object->hasChanges() && !matches(*object, request))) continue;
    seen.insert(object.get());
    objects.push_back(std::move(object));
  }
  if (!pending) return R::success(std::move(objects));

  for (const auto& p : pending_) {
    // Adds new objects and changed ones whose stored row did not match, each once.
    if (p->entity_->name != entity->name || p->deleted_ || seen.count(p.get()) || !matches(*p, request)) continue;
    objects.push_back(p);
  }
  // Saved objects by key, then the inserted ones in the order they were made.
  auto order = [](const ManagedObject& o) { return o.id_ > 0 ? o.id_ : std::numeric_limits<std::int64_t>::max() + o.id_; };
  // Sorts again in memory with the same descriptors as the SQL, then by the key order above.
  std::stable_sort(objects.begin(), objects.end(), [&](const ManagedObjectPtr& a, const ManagedObjectPtr& b) {
    for (const auto& sort : request.sortDescriptors) {
      AttributeType type = entity->attribute(sort.key)->type;
      int c = compare(comparable(type, a->valueForKey(sort.key)), comparable(type, b->valueForKey(sort.key)));
      if (c != 0) return sort.ascending ? c < 0 : c > 0;
    }
    return order(*a) < order(*b);
  });
  // The limit applies after the merge.
  if (request.fetchLimit > 0 && objects.size() > request.fetchLimit) objects.resize(request.fetchLimit);
  return R::success(std::move(objects));
}

// The registered object comes first; null for an unknown entity, a missing row or a failed read.
ManagedObjectPtr ManagedObjectContext::objectWithID(const std::string& entityName, std::int64_t id) {
  const EntityDescription* entity = ManagedObjectModel::entity(entityName);
  if (!entity) return nullptr;
  if (auto existing = registered_[{entity->name, id}].lock()) return existing;
  auto stored = store_->row(*entity, id);
  if (!stored || !*stored.value) return nullptr;
  return registerRow(*entity, **stored.value);
}

bool ManagedObjectContext::hasChanges() const {
  return std::any_of(pending_.begin(), pending_.end(), [](const ManagedObjectPtr& p) {
    // An object both inserted and deleted does not count.
    return !(p->isInserted() && p->deleted_) && p->hasChanges();
  });
}

// Sorts pending objects: new and kept ones are inserted, saved and deleted ones deleted, saved
// ones with changed attributes updated; new ones that were deleted are dropped.
std::optional<base::Error> ManagedObjectContext::save() {
  PersistentStore::Changes changes;
  for (const auto& p : pending_) {
    if (p->isInserted()) {
      if (!p->deleted_) changes.inserted.push_back(p.get());
    } else if (p->deleted_) {
      changes.deleted.emplace_back(p->entity_, p->id_);
    } else if (!p->changed_.empty()) {
      changes.updated.push_back(p.get());
    }
  }
  std::map<ManagedObject*, std::int64_t> ids;
  // On error the context is left as it was, so save() can be called again.
  if (auto error = store_->save(changes, ids)) return error;

  // Each object is registered again under its key, which for a new one is the key written or
  // matched in the store; deleted ones stay unregistered.
  for (const auto& p : pending_) {
    registered_.erase({p->entityName(), p->id_});
    if (p->deleted_) continue;
    if (auto it = ids.find(p.get()); it != ids.end()) p->id_ = it->second;
    p->changed_.clear();
    registered_[{p->entityName(), p->id_}] = p;
  }
  pending_.clear();
  // Drop the entries of objects nobody holds any more.
  for (auto it = registered_.begin(); it != registered_.end();) {
    it = it->second.expired() ? registered_.erase(it) : std::next(it);
  }
  return std::nullopt;
}

// Fetches on a new private context sharing the store, so this context's unsaved changes are not
// seen; the completion then runs on this context's queue.
void ManagedObjectContext::executeFetchRequest(const FetchRequest& request, FetchCompletion completion) {
  auto self = shared_from_this();
  auto background = make(ConcurrencyType::PrivateQueue, store_);
  background->perform([self, background, request, completion = std::move(completion)]() mutable {
    auto result = background->executeFetchRequest(request);
    std::optional<std::vector<std::int64_t>> ids;
    std::optional<base::Error> error = result.error;
    if (result) {
      ids.emplace();
      // Only row keys cross queues; each context keeps its own objects.
      for (const auto& object : *result.value) ids->push_back(object->objectID());
    }
    self->perform([self, ids = std::move(ids), error = std::move(error), entityName = request.entityName,
                   completion = std::move(completion)] {
      if (!completion) return;
      if (!ids) {
        completion(std::nullopt, error);
        return;
      }
      std::vector<ManagedObjectPtr> objects;
      objects.reserve(ids->size());
      for (auto id : *ids) {
        // An object whose row went between the fetch and here is left out.
        if (auto object = self->objectWithID(entityName, id)) objects.push_back(std::move(object));
      }
      completion(std::move(objects), std::nullopt);
    });
  });
}
