/*
 * Stores schema-described objects in an SQLite file. Each class gets a table keyed by "_key", each
 * list property gets a table of owner, position and target rows, and a meta table records the
 * schema version. ObjectStore::open validates the schemas and builds an ObjectStoreCore holding
 * the tables, indexes, migration and per-class SQL, then returns a handle that forwards to the
 * core. The core keeps a table of live objects so each stored row has at most one held Object, and
 * reads rows into objects through load plans that join linked classes. It tracks what a write
 * inserted or deleted so a rollback can unstore or restore objects, and it delivers committed
 * changes per class to observers on the main run loop.
 */
#include "platform/store/object_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"

namespace store {

namespace {

const char* const kObjectStoreLogTag = "ObjectStore";
// Class names starting with "_" are refused in validateSchemas, so this table cannot clash with a
// class table.
const char* const kObjectStoreMetaTable = "_objectstore_meta";

base::Error objectStoreError(long code, const std::string& text) { return base::Error(kObjectStoreErrorDomain, code, text); }

// Quotes without escaping; the names reaching it are checked by isSqlIdentifier in validateSchemas
// or are built from such names.
std::string objectStoreQuoted(const std::string& name) { return "\"" + name + "\""; }

// Links have a column but hold a key, so they count as columns (objectStoreIsColumn) yet not as
// scalars; lists and inverse links have no column at all.
bool objectStoreIsScalar(PropertyType type) {
  return type != PropertyType::Link && type != PropertyType::List && type != PropertyType::LinkingObjects;
}

bool objectStoreIsColumn(PropertyType type) { return type != PropertyType::List && type != PropertyType::LinkingObjects; }

// The "__" separator is why validateSchemas refuses class names containing "__": a class A__b with
// property c would otherwise map to the same table as class A with property b__c.
std::string objectStoreListTable(const std::string& className, const std::string& property) {
  return className + "__" + property;
}

// Any SqlValue variant other than integer, real, text or blob binds as NULL. Text and blobs are
// copied by SQLite (SQLITE_TRANSIENT), so value may go away right after the call.
void objectStoreBindValue(sqlite3_stmt* statement, int index, const SqlValue& value) {
  const auto& v = value.storage();
  if (auto i = std::get_if<std::int64_t>(&v)) {
    sqlite3_bind_int64(statement, index, *i);
  } else if (auto d = std::get_if<double>(&v)) {
    sqlite3_bind_double(statement, index, *d);
  } else if (auto s = std::get_if<std::string>(&v)) {
    sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  } else if (auto b = std::get_if<Blob>(&v)) {
    sqlite3_bind_blob(statement, index, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(statement, index);
  }
}

// Converts by the type actually stored in the cell, which can differ from the column's declared
// type.
SqlValue objectStoreColumnValue(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
      return SqlValue(static_cast<long long>(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
      return SqlValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      return SqlValue(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index))));
    }
    case SQLITE_BLOB: {
      auto data = static_cast<const char*>(sqlite3_column_blob(statement, index));
      // A zero-length blob may come back as a null pointer, so it is read as an empty string.
      return SqlValue(Blob{std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))});
    }
    default:
      return SqlValue();
  }
}

using RowValues = std::vector<SqlValue>;

}  // namespace

namespace schema_detail {
// An absent string maps to SQL NULL, and NULL maps back to absent.
SqlValue toSql(const std::optional<std::string>& v) { return v ? SqlValue(*v) : SqlValue(); }
void fromSql(const SqlValue& s, std::optional<std::string>& v) {
  if (s.isNull()) {
    v.reset();
  } else {
    v = s.asText();
  }
}

void bindField(sqlite3_stmt* statement, int index, const std::optional<std::string>& v) {
  // The field outlives the step that uses the binding, and every use binds afresh.
  if (v) {
    sqlite3_bind_text(statement, index, v->data(), static_cast<int>(v->size()), SQLITE_STATIC);
  } else {
    sqlite3_bind_null(statement, index);
  }
}
void bindField(sqlite3_stmt* statement, int index, std::int64_t v) { sqlite3_bind_int64(statement, index, v); }
void bindField(sqlite3_stmt* statement, int index, double v) { sqlite3_bind_double(statement, index, v); }

// Columns of the type their field expects are read in place; any other goes through SqlValue,
// so a field reads exactly what fromSql() makes of the column. A column is read through its
// value (sqlite3_column_value), which takes the connection's lock once rather than once per
// call; the store's connection is used by one thread.
void readField(sqlite3_stmt* statement, int index, std::optional<std::string>& v) {
  sqlite3_value* value = sqlite3_column_value(statement, index);
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      v.reset();
      return;
    case SQLITE_TEXT: {
      auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // Length is taken after the text pointer, so it counts the bytes of that text form.
      v.emplace(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
      return;
    }
    default:
      // Blobs, integers and reals go through SqlValue, so this field reads the same as fromSql
      // would make of the column.
      fromSql(objectStoreColumnValue(statement, index), v);
  }
}
void readField(sqlite3_stmt* statement, int index, std::int64_t& v) {
  sqlite3_value* value = sqlite3_column_value(statement, index);
  if (sqlite3_value_type(value) == SQLITE_INTEGER) {
    v = sqlite3_value_int64(value);
  } else {
    fromSql(objectStoreColumnValue(statement, index), v);
  }
}
// Read through the 64-bit path and narrowed by a cast, so a stored value outside 32 bits does not
// survive unchanged.
void readField(sqlite3_stmt* statement, int index, std::int32_t& v) {
  std::int64_t wide = 0;
  readField(statement, index, wide);
  v = static_cast<std::int32_t>(wide);
}
// Any nonzero integer reads as true.
void readField(sqlite3_stmt* statement, int index, bool& v) {
  std::int64_t wide = 0;
  readField(statement, index, wide);
  v = wide != 0;
}
void readField(sqlite3_stmt* statement, int index, double& v) {
  sqlite3_value* value = sqlite3_column_value(statement, index);
  if (sqlite3_value_type(value) == SQLITE_FLOAT) {
    v = sqlite3_value_double(value);
  } else {
    fromSql(objectStoreColumnValue(statement, index), v);
  }
}
void readField(sqlite3_stmt* statement, int index, float& v) {
  double wide = 0;
  readField(statement, index, wide);
  v = static_cast<float>(wide);
}
}  // namespace schema_detail

// A linear search by name that returns the first match, or null when no property has the name.
const Property* ObjectSchema::property(const std::string& name) const {
  for (const auto& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// ---- The store's state ------------------------------------------------------------------

struct ClassInfo;

// How a row of a class is read together with the rows its links name: the class's own
// columns, then those of each linked class joined in (LEFT JOIN, so a null or dangling link
// reads as nulls), depth first. Only links the store has seen set (stored or read) are
// joined: a link that is always null, such as the other kinds of a typed body, would cost a
// join and its columns on every row. A link not joined (never seen set, its class already on
// the way down, or beyond the join limit) is loaded afterwards by key. Which links are joined
// changes only what SQL runs, never the objects made.
struct LoadNode {
  // The class this node's columns belong to; points into the core's classes map.
  const ClassInfo* cls = nullptr;
  int keyColumn = 0;          // its "_key"; its columns follow in cls->columns order
  std::vector<int> children;  // per cls->columns entry: the node of a joined link, or -1
};

// Per-class state built once in openCore. The mutable members are plan and statement caches that
// planned() and objectStorePlanLoad remake through const references.
struct ClassInfo {
  const ObjectSchema* schema = nullptr;
  std::vector<const Property*> columns;  // scalars and links, in schema order
  std::vector<const ClassInfo*> linkTargets;  // per columns entry: the linked class, or null
  // Set to 1 by noteLinkSet and never cleared, so a link once seen set stays joined in later
  // plans.
  mutable std::vector<char> linkSeen;         // per columns entry: a link seen set
  std::string selectColumns;             // T."_key", T."a", T."b"…
  // What a query that makes objects selects: the load plan's columns (the class's own as T
  // first) and the joins that follow the FROM clause's T; made by ObjectStoreCore::planned().
  mutable std::string loadColumns;
  mutable std::string loadJoins;
  mutable std::vector<LoadNode> plan;  // plan[0] is the class itself
  mutable std::uint64_t plannedFor = 0;  // the core's planVersion it was made for
  // Binds the class's columns in order as parameters 1..n.
  std::string insertSql;
  // Binds the columns as 1..n and the row's key as n+1.
  std::string updateSql;
  // Rebuilt with each load plan; the matching statement slots are cleared then, so the next use
  // prepares the new SQL.
  mutable std::string byKeySql;
  mutable std::string byKeysSql;  // the keys as one bound JSON array
  // Slots filled from the core's statement cache, which owns and finalizes the statements; a slot
  // only saves the lookup.
  mutable sqlite3_stmt* insertStatement = nullptr;
  mutable sqlite3_stmt* updateStatement = nullptr;
  mutable sqlite3_stmt* byKeyStatement = nullptr;
  mutable sqlite3_stmt* byKeysStatement = nullptr;
};

// The statements of one list property.
struct ListInfo {
  std::string table;  // quoted
  // Built once per list property in listInfo(); rangeSql is built separately in listRange because
  // it depends on the target's plan.
  std::string countSql, insertSql, shiftUpSql, rangeSql;
  sqlite3_stmt* countStatement = nullptr;
  sqlite3_stmt* insertStatement = nullptr;
  sqlite3_stmt* rangeStatement = nullptr;
  std::uint64_t plannedFor = 0;  // rangeSql follows the target's plan
};

namespace {
// At most this many tables are read in one query that makes objects (the class and the
// classes its links reach); links beyond are loaded by key afterwards.
constexpr std::size_t kObjectStoreJoinLimit = 8;

// Appends a node for cls to root's plan and its columns to root.loadColumns, then recurses depth
// first into each link it may join; column counts result columns so far. Example: class A has
// scalar a and link b to class B, which has scalar x, with b seen set. Node 0 is A at column 0
// (T."_key", T."a", T."b") and column becomes 3. B then joins as J1 with its key at column 3 and
// J1."x" at 4, and column ends at 5.
int objectStorePlanNode(const ClassInfo& root, const ClassInfo& cls, const std::string& alias, int& column,
                        std::vector<const ClassInfo*>& path) {
  // The index is taken before the push, so this node keeps its number while recursion adds later
  // nodes.
  int index = static_cast<int>(root.plan.size());
  root.plan.push_back({&cls, column, std::vector<int>(cls.columns.size(), -1)});
  root.loadColumns += (root.loadColumns.empty() ? "" : ", ") + alias + ".\"_key\"";
  for (const Property* p : cls.columns) root.loadColumns += ", " + alias + "." + objectStoreQuoted(p->name);
  column += 1 + static_cast<int>(cls.columns.size());
  path.push_back(&cls);
  for (std::size_t i = 0; i < cls.columns.size(); ++i) {
    const ClassInfo* target = cls.linkTargets[i];
    // The check counts nodes already planned, so at most kObjectStoreJoinLimit tables are read in
    // one query.
    if (!target || !cls.linkSeen[i] || root.plan.size() >= kObjectStoreJoinLimit) continue;
    // A class already on the current path is not joined again, which keeps a cycle such as A to B
    // to A from recursing forever; that link is loaded by key instead.
    if (std::find(path.begin(), path.end(), target) != path.end()) continue;
    // Aliases follow node numbers, so every join in one query has its own alias.
    std::string joined = "J" + std::to_string(root.plan.size());
    root.loadJoins += " LEFT JOIN " + objectStoreQuoted(target->schema->className) + " AS " + joined + " ON " + joined +
                      ".\"_key\" = " + alias + "." + objectStoreQuoted(cls.columns[i]->name);
    int child = objectStorePlanNode(root, *target, joined, column, path);
    // Written through the index rather than a reference, because the recursive push_back may
    // reallocate plan.
    root.plan[static_cast<std::size_t>(index)].children[i] = child;
  }
  // Only the current path counts for cycles, so the same class may be joined again on a sibling
  // branch.
  path.pop_back();
  return index;
}

// Remakes loadColumns, loadJoins, plan and the by-key SQL from the links seen set so far; it is
// reached through ObjectStoreCore::planned() when planVersion has moved.
void objectStorePlanLoad(const ClassInfo& info) {
  info.plan.clear();
  info.loadColumns.clear();
  info.loadJoins.clear();
  int column = 0;
  std::vector<const ClassInfo*> path;
  objectStorePlanNode(info, info, "T", column, path);
  std::string table = objectStoreQuoted(info.schema->className);
  info.byKeySql = "SELECT " + info.loadColumns + " FROM " + table + " AS T" + info.loadJoins + " WHERE T.\"_key\" = ?";
  // json_each turns one bound JSON array such as [4,9,12] into rows, so any number of keys shares
  // one prepared statement.
  info.byKeysSql = "SELECT " + info.loadColumns + " FROM " + table + " AS T" + info.loadJoins +
                   " WHERE T.\"_key\" IN (SELECT value FROM json_each(?))";
  info.byKeyStatement = nullptr;  // the cache keeps the old statements
  info.byKeysStatement = nullptr;
}

}  // namespace


// Owns the connection and all store state. The ObjectStore handle holds it strongly; objects,
// lists, results and tokens hold it weakly, so they read empty or fail once it is gone.
struct ObjectStoreCore : std::enable_shared_from_this<ObjectStoreCore> {
  ObjectStoreConfiguration config;
  SqliteConnection connection;
  std::uint64_t schemaVersion = 0;
  // std::map keeps ClassInfo addresses stable, which linkTargets, load plans and info() pointers
  // rely on.
  std::map<std::string, ClassInfo> classes;
  // Keyed by the Property pointer, so a list property copied into a subclass's schema gets its own
  // entry.
  std::map<const Property*, ListInfo> lists;
  // Prepared statements keyed by their exact SQL text; each is finalized only in the destructor.
  std::unordered_map<std::string, sqlite3_stmt*> statements;
  struct LiveKeyHash {
    // Mixes the row key with the schema pointer's address, shifting out the pointer's low 4 bits.
    std::size_t operator()(const std::pair<const ObjectSchema*, std::int64_t>& id) const {
      std::uint64_t h = static_cast<std::uint64_t>(id.second) * 0x9E3779B97F4A7C15ULL;
      h ^= reinterpret_cast<std::uintptr_t>(id.first) >> 4;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  // The object of each stored row that someone holds. An object leaves it when it is
  // destroyed (~Object), unstored or deleted, so the table holds only live objects.
  std::unordered_map<std::pair<const ObjectSchema*, std::int64_t>, Object*, LiveKeyHash> live;
  std::uint64_t generation = 1;  // moves on every rollback: cached list sizes are dropped
  std::uint64_t planVersion = 1;  // moves when a link is first seen set: load plans are made again

  // Nesting count of begin(); only the outermost begin and commit run SQL.
  int writeDepth = 0;
  bool writeFailed = false;
  // Classes changed in the open write: moved into pendingChange on commit and dropped on rollback.
  std::set<std::string> changedClasses;
  // What a rollback must unstore, found without keeping a record per object: objects stored
  // by add() in the open write carry its serial (Object::storedInWrite_), and every row
  // inserted in it has a key at least the lowest key inserted into its class (a new row's
  // key is one more than the largest, and older rows above it were deleted first), which
  // catches an object read back from such a row after the one stored was released.
  std::uint64_t writeSerial = 0;
  std::vector<std::pair<const ObjectSchema*, std::int64_t>> lowestInserted;  // per class inserted into
  // A deleted object kept until the write ends, so rollBack can revive or unstore it.
  struct RemovedInWrite {
    std::shared_ptr<Object> object;
    bool insertedHere;  // its row was inserted in this write (older rows' keys are below it then)
  };
  std::vector<RemovedInWrite> removedInWrite;

  // Keeps only the smallest key inserted per class, which is all insertedInWrite needs.
  void noteInserted(const ObjectSchema& schema, std::int64_t key) {
    for (auto& entry : lowestInserted) {
      if (entry.first == &schema) {
        entry.second = std::min(entry.second, key);
        return;
      }
    }
    lowestInserted.emplace_back(&schema, key);
  }

  // Example: if keys 40 and 41 were inserted into a class in this write, its entry is 40, so keys
  // 40, 41 and above count as inserted here and 39 does not.
  bool insertedInWrite(const ObjectSchema* schema, std::int64_t key) const {
    for (const auto& entry : lowestInserted) {
      if (entry.first == schema) return key >= entry.second;
    }
    return false;
  }

  // Ordered by id, so observers are called in the order they were added.
  std::map<std::uint64_t, std::function<void(const StoreChange&)>> observers;
  std::uint64_t nextObserverId = 1;
  StoreChange pendingChange;
  // True while a delivery is posted and has not yet run, so commits in between join the same
  // delivery.
  bool deliveryScheduled = false;
  // Weak so the core does not keep its own ObjectStore alive; Object::store() locks it.
  std::weak_ptr<ObjectStore> handle;

  // Finalizes every cached statement, including those held in slots and those no longer used by a
  // plan.
  ~ObjectStoreCore() {
    for (auto& entry : statements) sqlite3_finalize(entry.second);
  }

  sqlite3* db() const { return connection.handle(); }

  base::Error lastError(const std::string& context) const {
    return objectStoreError(sqlite3_errcode(db()), context + ": " + sqlite3_errmsg(db()));
  }

  // A cached prepared statement, reset and with its bindings cleared.
  sqlite3_stmt* statement(const std::string& sql) {
    // Statements are reset and their bindings cleared, so a value bound by an earlier use cannot
    // leak into this one.
    auto found = statements.find(sql);
    if (found != statements.end()) {
      sqlite3_reset(found->second);
      sqlite3_clear_bindings(found->second);
      return found->second;
    }
    sqlite3_stmt* prepared = nullptr;
    // A failed prepare is not cached, so the next call tries again; callers read the reason
    // through lastError.
    if (sqlite3_prepare_v3(db(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared,
                           nullptr) != SQLITE_OK) {
      return nullptr;
    }
    statements.emplace(sql, prepared);
    return prepared;
  }

  // A statement kept in a slot of its own (skips the cache's lookup on hot paths).
  sqlite3_stmt* statement(sqlite3_stmt*& slot, const std::string& sql) {
    if (slot) {
      sqlite3_reset(slot);
      sqlite3_clear_bindings(slot);
      return slot;
    }
    // The slot shares the cache's statement, so clearing a slot only makes the next call look the
    // SQL up again.
    slot = statement(sql);
    return slot;
  }

  std::optional<base::Error> run(const std::string& sql, const SqlParams& params) {
    // A throwaway slot: the statement still comes from, and stays in, the cache.
    sqlite3_stmt* none = nullptr;
    return run(none, sql, params);
  }

  std::optional<base::Error> run(sqlite3_stmt*& slot, const std::string& sql, const SqlParams& params) {
    sqlite3_stmt* s = statement(slot, sql);
    if (!s) return lastError("prepare");
    for (std::size_t i = 0; i < params.size(); ++i) objectStoreBindValue(s, static_cast<int>(i + 1), params[i]);
    int rc = sqlite3_step(s);
    // Only the first step runs, and the statement is reset at once, so it ends before the next
    // statement; any rows past the first are not read.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return lastError("step");
    return std::nullopt;
  }

  base::Result<std::vector<RowValues>> rows(const std::string& sql, const SqlParams& params) {
    sqlite3_stmt* none = nullptr;
    return rows(none, sql, params);
  }

  // Collects every row as SqlValues before resetting. A step failure returns only the error and
  // drops the rows read so far.
  base::Result<std::vector<RowValues>> rows(sqlite3_stmt*& slot, const std::string& sql, const SqlParams& params) {
    sqlite3_stmt* s = statement(slot, sql);
    if (!s) return base::Result<std::vector<RowValues>>::failure(lastError("prepare"));
    for (std::size_t i = 0; i < params.size(); ++i) objectStoreBindValue(s, static_cast<int>(i + 1), params[i]);
    std::vector<RowValues> out;
    int count = sqlite3_column_count(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      RowValues row;
      row.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) row.push_back(objectStoreColumnValue(s, i));
      out.push_back(std::move(row));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return base::Result<std::vector<RowValues>>::failure(lastError("step"));
    return base::Result<std::vector<RowValues>>::success(std::move(out));
  }

  // The first column of the first row, or nothing when the query fails or returns no rows.
  std::optional<std::int64_t> integer(const std::string& sql, const SqlParams& params) {
    auto r = rows(sql, params);
    if (!r || r.value->empty() || r.value->front().empty()) return std::nullopt;
    return r.value->front().front().asInteger();
  }

  const ClassInfo* info(const std::string& className) const {
    auto found = classes.find(className);
    return found == classes.end() ? nullptr : &found->second;
  }

  // Every change path calls this first, so no SQL change runs outside begin()/commit().
  std::optional<base::Error> requireWrite() const {
    if (writeDepth == 0) return objectStoreError(kObjectStoreErrorNotInWrite, "change outside a write transaction");
    return std::nullopt;
  }

  // Skips the set insert when the same class-name string was noted last. The test compares
  // addresses, which works for the schema's own className strings. The empty check makes the first
  // note after changedClasses is cleared insert again.
  void noteChange(const std::string& className) {
    if (lastNoted == &className && !changedClasses.empty()) return;
    changedClasses.insert(className);
    lastNoted = &className;
  }
  const std::string* lastNoted = nullptr;

  // ---- Objects from rows ----

  // The class with its load plan made for the links seen set so far.
  const ClassInfo& planned(const ClassInfo& info) {
    // plannedFor starts at 0 and planVersion at 1, so the first call always makes a plan.
    if (info.plannedFor != planVersion) {
      objectStorePlanLoad(info);
      info.plannedFor = planVersion;
    }
    return info;
  }

  // A link column counts as seen the first time a non-null value is stored or read. planVersion is
  // shared by all classes, so every class remakes its plan on next use, since any of them may
  // reach this class through its joins.
  void noteLinkSet(const ClassInfo& info, std::size_t column) {
    if (info.linkSeen[column]) return;
    info.linkSeen[column] = 1;
    ++planVersion;
  }

  // The held object of a stored row, if any.
  std::shared_ptr<Object> liveObject(const ObjectSchema* schema, std::int64_t key) const {
    // The map holds raw pointers; the lock below turns an entry into an owning reference, or
    // nothing.
    auto found = live.find({schema, key});
    if (found == live.end()) return nullptr;
    return found->second->weak_from_this().lock();  // null while it is being destroyed
  }

  // adopt runs first, so the object already carries its key when it becomes findable in live.
  void makeLive(Object& object, const ObjectSchema& schema, std::int64_t key) {
    adopt(object, schema, key);
    live[{&schema, key}] = &object;
  }

  // A link read from a row whose target was not joined: the owner and property to set, the
  // target's class and the key to load.
  struct PendingLink {
    std::shared_ptr<Object> owner;
    const Property* property;
    const ClassInfo* target;
    std::int64_t key;
  };

  // Makes (or finds) the object of plan node `index` of the statement's current row, with
  // the linked objects joined in; links not joined are noted for resolveLinks().
  std::shared_ptr<Object> materializeNode(const ClassInfo& root, sqlite3_stmt* s, int index,
                                          std::vector<PendingLink>& pending) {
    // The node's key column decides everything: a NULL there means no object for this node, even
    // when its class has rows.
    const LoadNode& node = root.plan[static_cast<std::size_t>(index)];
    sqlite3_value* keyValue = sqlite3_column_value(s, node.keyColumn);
    if (sqlite3_value_type(keyValue) == SQLITE_NULL) return nullptr;  // a null or dangling link
    std::int64_t key = sqlite3_value_int64(keyValue);
    const ClassInfo& info = *node.cls;
    // A row already held is returned as it is. Its fields and joined children are not read again
    // from this row, so one stored row has at most one object.
    if (auto object = liveObject(info.schema, key)) return object;
    auto object = info.schema->make();
    // Registered before its links are read, so a link back to it that is resolved later finds this
    // object rather than making a second one.
    makeLive(*object, *info.schema, key);
    for (std::size_t i = 0; i < info.columns.size(); ++i) {
      const Property* p = info.columns[i];
      // A node's fields start one column after its key column, in cls->columns order, matching
      // objectStorePlanNode.
      int column = node.keyColumn + 1 + static_cast<int>(i);
      if (p->type != PropertyType::Link) {
        p->read(*object, s, column);
      } else if (node.children[i] >= 0) {
        p->setLink(*object, materializeNode(root, s, node.children[i], pending));
      } else if (sqlite3_value* link = sqlite3_column_value(s, column); sqlite3_value_type(link) != SQLITE_NULL) {
        pending.push_back({object, p, info.linkTargets[i], sqlite3_value_int64(link)});
        // A non-null link seen here marks the column as seen, so the next plan joins it.
        noteLinkSet(info, i);
      }
    }
    return object;
  }

  // Runs a query that selects info.loadColumns and makes the objects of its rows.
  base::Result<std::vector<std::shared_ptr<Object>>> load(const ClassInfo& info, sqlite3_stmt*& slot, const std::string& sql,
                                                          const SqlParams& params) {
    using R = base::Result<std::vector<std::shared_ptr<Object>>>;
    // The statement may be a slot's, so callers passing byKeyStatement or byKeysStatement reuse it
    // across loads.
    sqlite3_stmt* s = statement(slot, sql);
    if (!s) return R::failure(lastError("prepare"));
    for (std::size_t i = 0; i < params.size(); ++i) objectStoreBindValue(s, static_cast<int>(i + 1), params[i]);
    return loadBound(info, s);
  }
  base::Result<std::vector<std::shared_ptr<Object>>> load(const ClassInfo& info, const std::string& sql, const SqlParams& params) {
    sqlite3_stmt* none = nullptr;
    return load(info, none, sql, params);
  }

  // The objects of a prepared statement whose parameters are bound.
  base::Result<std::vector<std::shared_ptr<Object>>> loadBound(const ClassInfo& info, sqlite3_stmt* s) {
    using R = base::Result<std::vector<std::shared_ptr<Object>>>;
    std::vector<std::shared_ptr<Object>> out;
    std::vector<PendingLink> pending;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(materializeNode(info, s, 0, pending));
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return R::failure(lastError("step"));
    // The statement is reset before resolveLinks, which may run the very same by-key statement for
    // the same class.
    resolveLinks(pending);
    return R::success(std::move(out));
  }

  // Loads the objects that links not joined name, with one query per class, then sets the links.
  void resolveLinks(const std::vector<PendingLink>& pending) {
    if (pending.empty()) return;
    std::map<const ClassInfo*, std::vector<std::int64_t>> missing;
    for (const auto& link : pending) {
      // Keys already held need no query. A key named by two links is listed twice and bound twice.
      if (!liveObject(link.target->schema, link.key)) missing[link.target].push_back(link.key);
    }
    std::vector<std::shared_ptr<Object>> loaded;  // held until the links are set
    for (auto& [unplanned, keys] : missing) {
      const ClassInfo* target = &planned(*unplanned);
      base::Result<std::vector<std::shared_ptr<Object>>> r;
      // One key uses the single-key statement; several go as one JSON array, so keys 4, 9 and 12
      // bind the text [4,9,12].
      if (keys.size() == 1) {
        r = load(*target, target->byKeyStatement, target->byKeySql, {SqlValue(static_cast<long long>(keys.front()))});
      } else {
        std::string list = "[";
        for (std::size_t i = 0; i < keys.size(); ++i) list += (i ? "," : "") + std::to_string(keys[i]);
        r = load(*target, target->byKeysStatement, target->byKeysSql, {SqlValue(list + "]")});
      }
      // A failed load is skipped, and the links it would have filled are then set to null by the
      // loop below.
      if (!r) continue;
      loaded.insert(loaded.end(), r.value->begin(), r.value->end());
    }
    // Every pending link is set, including those whose targets were already live before this call.
    for (const auto& link : pending) link.property->setLink(*link.owner, liveObject(link.target->schema, link.key));
  }

  // Turns an object into the stored form of the row `key`: lists and inverse links read the store.
  void adopt(Object& object, const ObjectSchema& schema, std::int64_t key) {
    // The core is held weakly, so a stored object does not keep the store open.
    object.core_ = weak_from_this();
    object.storedSchema_ = &schema;
    object.key_ = key;
    object.invalidated_ = false;
    for (const auto& p : schema.properties) {
      if (p.type == PropertyType::List) {
        ListBase& list = p.list(object);
        list.items_.clear();
        list.core_ = weak_from_this();
        list.ownerSchema_ = &schema;
        list.property_ = &p;
        list.ownerKey_ = key;
        // A size of -1 makes the list count its rows from the store on next use; items_ was
        // emptied above, since stored items live in the list table.
        list.cachedSize_ = -1;
      } else if (p.type == PropertyType::LinkingObjects) {
        LinkingObjectsBase& linking = p.linkingObjects(object);
        linking.core_ = weak_from_this();
        linking.property_ = &p;
        linking.key_ = key;
      }
    }
  }

  // Undoes adopt: lists and inverse links fall back to their in-memory form, with no items
  // restored.
  void disown(Object& object) {
    for (const auto& p : object.objectSchema().properties) {
      if (p.type == PropertyType::List) {
        ListBase& list = p.list(object);
        list.core_.reset();
        list.property_ = nullptr;
        list.ownerKey_ = 0;
      } else if (p.type == PropertyType::LinkingObjects) {
        LinkingObjectsBase& linking = p.linkingObjects(object);
        linking.core_.reset();
        linking.key_ = 0;
      }
    }
    object.core_.reset();
    object.storedSchema_ = nullptr;
    object.key_ = 0;
  }

  // Called by ~Object: the row's entry goes with its object.
  void forget(const Object& object) {
    // The pointer check leaves the entry alone when a different object is registered for the row.
    auto found = live.find({object.storedSchema_, object.key_});
    if (found != live.end() && found->second == &object) live.erase(found);
  }

  // ---- Storing ----

  std::optional<base::Error> add(const std::shared_ptr<Object>& object, std::set<const Object*>& adding) {
    if (!object) return std::nullopt;
    if (auto error = requireWrite()) return error;
    if (object->isInvalidated()) return objectStoreError(kObjectStoreErrorInvalidated, "the object was deleted");
    const ObjectSchema& schema = object->objectSchema();
    const ClassInfo* cls = info(schema.className);
    if (!cls) return objectStoreError(kObjectStoreErrorUnknownName, "class not in the schema: " + schema.className);
    // A second visit returns without error, because the first visit writes the row.
    if (adding.count(object.get())) return std::nullopt;
    // A stored object must belong to this store; add then rewrites its row.
    if (object->key_ != 0) {
      if (object->core_.lock().get() != this) return objectStoreError(kObjectStoreErrorOtherStore, "stored in another store");
    }
    adding.insert(object.get());

    // Linked objects first, so their keys go into this row; a link back to an object being
    // added (a cycle) is written once that object has its key.
    std::vector<const Property*> deferred;
    for (const Property* p : cls->columns) {
      if (p->type != PropertyType::Link) continue;
      auto target = p->getLink(*object);
      // Stored targets need no storing here; their keys are collected below.
      if (!target || target->isStored()) continue;
      if (adding.count(target.get())) {
        deferred.push_back(p);
        continue;
      }
      if (auto error = add(target, adding)) return error;
    }

    // The linked rows' keys, checked before anything is written.
    std::int64_t linkKeys[16];
    std::vector<std::int64_t> moreLinkKeys;
    std::int64_t* links = linkKeys;
    if (cls->columns.size() > std::size(linkKeys)) {
      moreLinkKeys.resize(cls->columns.size());
      links = moreLinkKeys.data();
    }
    for (std::size_t i = 0; i < cls->columns.size(); ++i) {
      const Property* p = cls->columns[i];
      if (p->type != PropertyType::Link) continue;
      auto target = p->getLink(*object);
      links[i] = 0;
      if (target && target->isStored()) {
        // Checked before any write, so a link into another store leaves this row untouched.
        if (target->core_.lock().get() != this) return objectStoreError(kObjectStoreErrorOtherStore, "link to another store");
        links[i] = target->key_;
        noteLinkSet(*cls, i);
      }
    }

    std::int64_t key = object->key_;
    // An unstored object whose primary key matches a stored row updates that row instead of
    // inserting a second one: if the lookup finds key 7, row 7 is updated and this object becomes
    // the live object of row 7.
    if (key == 0 && !schema.primaryKey.empty()) {
      const Property* pk = schema.property(schema.primaryKey);
      // Only scalar primary keys are looked up; otherwise the object is inserted.
      if (pk && objectStoreIsScalar(pk->type)) {
        auto existing = integer("SELECT \"_key\" FROM " + objectStoreQuoted(schema.className) + " WHERE " +
                                    objectStoreQuoted(pk->name) + " = ?",
                                {pk->get(*object)});
        if (existing) key = *existing;
      }
    }
    bool inserted = key == 0;
    sqlite3_stmt* row = inserted ? statement(cls->insertStatement, cls->insertSql)
                                 : statement(cls->updateStatement, cls->updateSql);
    if (!row) return lastError("prepare");
    for (std::size_t i = 0; i < cls->columns.size(); ++i) {
      const Property* p = cls->columns[i];
      int index = static_cast<int>(i + 1);
      if (p->type != PropertyType::Link) {
        // Scalars write their own value into the parameter through Property::bind.
        p->bind(*object, row, index);
      } else if (links[i] != 0) {
        sqlite3_bind_int64(row, index, links[i]);
      } else {
        // A null link, or one deferred to a cycle, is written as NULL for now.
        sqlite3_bind_null(row, index);
      }
    }
    // The update's WHERE key is the parameter after all columns. A class with no columns has only
    // that parameter, at index 1.
    if (!inserted) sqlite3_bind_int64(row, static_cast<int>(cls->columns.size() + 1), key);
    int rc = sqlite3_step(row);
    sqlite3_reset(row);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return lastError("step");
    if (inserted) {
      // The rowid of the insert is read as the new row's key.
      key = sqlite3_last_insert_rowid(db());
      // Recorded so rollBack can find objects later read back from this row.
      noteInserted(schema, key);
    }
    bool wasStored = object->key_ != 0;
    if (!wasStored) {
      // Only newly stored objects are registered and stamped with this write's serial, which
      // rollBack matches to unstore them.
      makeLive(*object, schema, key);
      object->storedInWrite_ = writeSerial;
    }
    noteChange(schema.className);

    // Cycle links are written once their target has a key; a target that still has none stays
    // NULL.
    for (const Property* p : deferred) {
      auto target = p->getLink(*object);
      if (target && target->isStored()) {
        if (auto error = run("UPDATE " + objectStoreQuoted(schema.className) + " SET " + objectStoreQuoted(p->name) +
                                 " = ? WHERE \"_key\" = ?",
                             {SqlValue(static_cast<long long>(target->key_)), SqlValue(static_cast<long long>(key))})) {
          return error;
        }
      }
    }

    (void)inserted;
    return std::nullopt;
  }

  // Stores an unstored object with the items its lists held before it was adopted.
  std::optional<base::Error> addWithLists(const std::shared_ptr<Object>& object, std::set<const Object*>& adding) {
    // Null, stored and in-progress objects go straight to add(), which ignores, updates or skips
    // them.
    if (!object || object->isStored() || adding.count(object.get())) return add(object, adding);
    // Keep the items of every list (adopt() empties them), and the same for lists of linked
    // unstored objects, which add() stores through this function's recursion below.
    std::vector<std::pair<const Property*, std::vector<std::shared_ptr<Object>>>> pending;
    for (const auto& p : object->objectSchema().properties) {
      // Copies the items as shared_ptrs, so they survive adopt() emptying items_.
      if (p.type == PropertyType::List) pending.emplace_back(&p, p.list(*object).items_);
    }
    // Linked unstored objects may carry lists too.
    const ClassInfo* cls = info(object->objectSchema().className);
    if (cls) {
      for (const Property* p : cls->columns) {
        if (p->type != PropertyType::Link) continue;
        auto target = p->getLink(*object);
        // Only targets that carry list items need this path; other unstored targets are stored by
        // add()'s own recursion.
        if (target && !target->isStored() && !adding.count(target.get()) && hasListItems(*target)) {
          // The object is marked as in progress while its target is stored, so a link back from
          // the target is deferred instead of storing this object early. The mark is removed
          // afterwards, so add() below does not skip the object.
          adding.insert(object.get());
          auto error = addWithLists(target, adding);
          adding.erase(object.get());
          if (error) return error;
        }
      }
    }
    if (auto error = add(object, adding)) return error;
    // Items are appended after the owner has a key, since list rows name their owner by key; an
    // unstored item is stored by insertIntoList.
    for (auto& [p, items] : pending) {
      ListBase& list = p->list(*object);
      for (auto& item : items) {
        if (auto error = appendToList(list, item, adding)) return error;
      }
    }
    return std::nullopt;
  }

  static bool hasListItems(Object& object) {
    for (const auto& p : object.objectSchema().properties) {
      if (p.type == PropertyType::List && !p.list(object).items_.empty()) return true;
    }
    return false;
  }

  // ---- Lists ----

  ListInfo& listInfo(const ListBase& list) {
    // Made on first use for each property pointer; the table name follows objectStoreListTable
    // with the owner schema's class.
    auto found = lists.find(list.property_);
    if (found != lists.end()) return found->second;
    // A property copied into a subclass's schema: its own statements.
    ListInfo info;
    info.table = objectStoreQuoted(objectStoreListTable(list.ownerSchema_->className, list.property_->name));
    info.countSql = "SELECT count(*) FROM " + info.table + " WHERE \"owner\" = ?";
    info.insertSql = "INSERT INTO " + info.table + " (\"owner\", \"pos\", \"target\") VALUES (?, ?, ?)";
    info.shiftUpSql = "UPDATE " + info.table + " SET \"pos\" = \"pos\" + 1 WHERE \"owner\" = ? AND \"pos\" >= ?";
    return lists.emplace(list.property_, std::move(info)).first->second;
  }
  std::string listTable(const ListBase& list) {
    const std::string& quotedName = listInfo(list).table;
    // Strips the quotes added in listInfo.
    return quotedName.substr(1, quotedName.size() - 2);
  }

  std::int64_t listSize(const ListBase& list) {
    // A cached size counts only while generation is unchanged; rollbacks and deletions that touch
    // list rows move generation.
    if (list.cachedSize_ >= 0 && list.cachedGeneration_ == generation) return list.cachedSize_;
    ListInfo& li = listInfo(list);
    auto r = rows(li.countStatement, li.countSql, {SqlValue(static_cast<long long>(list.ownerKey_))});
    // A failed count reads as an empty list.
    list.cachedSize_ = (r && !r.value->empty()) ? r.value->front().front().asInteger() : 0;
    list.cachedGeneration_ = generation;
    return list.cachedSize_;
  }

  std::optional<base::Error> checkListItem(const ListBase& list, const std::shared_ptr<Object>& item) {
    if (!item) return objectStoreError(kObjectStoreErrorUnknownName, "a list holds no null objects");
    // Compares class names exactly, so an item of any other class is refused.
    if (item->objectSchema().className != list.property_->targetClass) {
      return objectStoreError(kObjectStoreErrorUnknownName, "a " + item->objectSchema().className + " in a list of " +
                                                                list.property_->targetClass);
    }
    return std::nullopt;
  }

  std::optional<base::Error> insertIntoList(ListBase& list, std::int64_t index, const std::shared_ptr<Object>& item,
                                            std::set<const Object*>& adding) {
    if (auto error = requireWrite()) return error;
    if (auto error = checkListItem(list, item)) return error;
    // An unstored item is stored, with its lists, first so it has a key for the list row.
    if (!item->isStored()) {
      if (auto error = addWithLists(item, adding)) return error;
    } else if (item->core_.lock().get() != this) {
      return objectStoreError(kObjectStoreErrorOtherStore, "stored in another store");
    }
    std::int64_t size = listSize(list);
    // The index is clamped into [0, size]: SIZE_MAX from appendObject becomes INT64_MAX in
    // insertObject and then size, which appends.
    index = std::clamp<std::int64_t>(index, 0, size);
    ListInfo& li = listInfo(list);
    const SqlValue owner(static_cast<long long>(list.ownerKey_));
    // Positions at and after index move up first: in a list of 3, inserting at 1 moves positions 1
    // and 2 to 2 and 3, then the item goes in at 1.
    if (index < size) {
      if (auto error = run(li.shiftUpSql, {owner, SqlValue(static_cast<long long>(index))})) return error;
    }
    sqlite3_stmt* entry = statement(li.insertStatement, li.insertSql);
    if (!entry) return lastError("prepare");
    sqlite3_bind_int64(entry, 1, list.ownerKey_);
    sqlite3_bind_int64(entry, 2, index);
    sqlite3_bind_int64(entry, 3, item->key_);
    int rc = sqlite3_step(entry);
    sqlite3_reset(entry);
    if (rc != SQLITE_DONE) return lastError("step");
    // The cache is updated in place rather than recounted.
    list.cachedSize_ = size + 1;
    list.cachedGeneration_ = generation;
    noteChange(list.ownerSchema_->className);
    return std::nullopt;
  }

  std::optional<base::Error> appendToList(ListBase& list, const std::shared_ptr<Object>& item, std::set<const Object*>& adding) {
    return insertIntoList(list, listSize(list), item, adding);
  }

  // Reads positions offset through offset + count - 1, each joined through the target class's
  // plan, in position order.
  std::vector<std::shared_ptr<Object>> listRange(const ListBase& list, std::int64_t offset, std::int64_t count) {
    const ClassInfo* target = info(list.property_->targetClass);
    if (!target || count <= 0) return {};
    ListInfo& li = listInfo(list);
    planned(*target);
    // rangeSql embeds the target's loadColumns and loadJoins, so it is rebuilt whenever
    // planVersion moves, and the slot is cleared so the new SQL is prepared.
    if (li.plannedFor != planVersion) {
      li.rangeSql = "SELECT " + target->loadColumns + " FROM " + li.table + " AS L JOIN " +
                    objectStoreQuoted(target->schema->className) + " AS T ON T.\"_key\" = L.\"target\"" +
                    target->loadJoins + " WHERE L.\"owner\" = ? AND L.\"pos\" >= ? AND L.\"pos\" < ? ORDER BY L.\"pos\"";
      li.rangeStatement = nullptr;
      li.plannedFor = planVersion;
    }
    sqlite3_stmt* s = statement(li.rangeStatement, li.rangeSql);
    // Prepare and load failures read as an empty range.
    if (!s) return {};
    sqlite3_bind_int64(s, 1, list.ownerKey_);
    sqlite3_bind_int64(s, 2, offset);
    sqlite3_bind_int64(s, 3, offset + count);
    auto r = loadBound(*target, s);
    if (!r) return {};
    return std::move(*r.value);
  }

  std::optional<base::Error> removeFromList(ListBase& list, std::int64_t index) {
    if (auto error = requireWrite()) return error;
    std::int64_t size = listSize(list);
    if (index < 0 || index >= size) return objectStoreError(kObjectStoreErrorUnknownName, "list index out of range");
    const std::string table = objectStoreQuoted(listTable(list));
    const SqlValue owner(static_cast<long long>(list.ownerKey_));
    // Delete, then close the gap: removing position 1 of 4 deletes it and moves positions 2 and 3
    // down to 1 and 2.
    if (auto error = run("DELETE FROM " + table + " WHERE \"owner\" = ? AND \"pos\" = ?",
                         {owner, SqlValue(static_cast<long long>(index))})) {
      return error;
    }
    if (auto error = run("UPDATE " + table + " SET \"pos\" = \"pos\" - 1 WHERE \"owner\" = ? AND \"pos\" > ?",
                         {owner, SqlValue(static_cast<long long>(index))})) {
      return error;
    }
    list.cachedSize_ = size - 1;
    list.cachedGeneration_ = generation;
    noteChange(list.ownerSchema_->className);
    return std::nullopt;
  }

  // ---- Deleting ----

  std::optional<base::Error> remove(const std::shared_ptr<Object>& object) {
    // Deletes a stored object's row after detaching every link to it and its own list rows, then
    // marks the object invalidated.
    if (auto error = requireWrite()) return error;
    if (!object || !object->isStored()) return objectStoreError(kObjectStoreErrorInvalidated, "the object is not stored");
    if (object->core_.lock().get() != this) return objectStoreError(kObjectStoreErrorOtherStore, "stored in another store");
    const ObjectSchema& schema = object->objectSchema();
    const SqlValue key(static_cast<long long>(object->key_));
    // Links to it from every class: to-one links become null, list entries go.
    for (auto& [name, cls] : classes) {
      for (const auto& p : cls.schema->properties) {
        if (p.targetClass != schema.className) continue;
        if (p.type == PropertyType::Link) {
          if (auto error = run("UPDATE " + objectStoreQuoted(name) + " SET " + objectStoreQuoted(p.name) +
                                   " = NULL WHERE " + objectStoreQuoted(p.name) + " = ?",
                               {key})) {
            return error;
          }
          // Held objects of the linking class are cleared in memory as well, so they no longer
          // point at the deleted object.
          for (auto& [id, held] : live) {
            if (id.first != cls.schema) continue;
            auto holder = held->weak_from_this().lock();
            if (holder && p.getLink(*holder) == object) p.setLink(*holder, nullptr);
          }
          noteChange(name);
        } else if (p.type == PropertyType::List) {
          std::string table = objectStoreQuoted(objectStoreListTable(name, p.name));
          // Entries are removed from the highest position down. For one owner with entries at 2
          // and 5, deleting 5 first leaves 2 where it was read; going up would shift 5 to 4 after
          // removing 2, and the second delete would find nothing at 5.
          auto entries = rows("SELECT \"owner\", \"pos\" FROM " + table + " WHERE \"target\" = ? ORDER BY \"pos\" DESC", {key});
          if (!entries) return entries.error;
          for (const auto& entry : *entries.value) {
            if (auto error = run("DELETE FROM " + table + " WHERE \"owner\" = ? AND \"pos\" = ?", {entry[0], entry[1]})) {
              return error;
            }
            if (auto error = run("UPDATE " + table + " SET \"pos\" = \"pos\" - 1 WHERE \"owner\" = ? AND \"pos\" > ?",
                                 {entry[0], entry[1]})) {
              return error;
            }
          }
          if (!entries.value->empty()) {
            ++generation;  // the owners' cached sizes changed
            noteChange(name);
          }
        }
      }
    }
    // The object's own list rows go; the objects they name stay stored.
    for (const auto& p : schema.properties) {
      if (p.type == PropertyType::List) {
        if (auto error = run("DELETE FROM " + objectStoreQuoted(objectStoreListTable(schema.className, p.name)) +
                                 " WHERE \"owner\" = ?",
                             {key})) {
          return error;
        }
      }
    }
    if (auto error = run("DELETE FROM " + objectStoreQuoted(schema.className) + " WHERE \"_key\" = ?", {key})) return error;
    // Leaves the live table before it is invalidated, while key_ and storedSchema_ stay set so a
    // rollback can register it again.
    forget(*object);
    object->invalidated_ = true;
    // insertedHere decides what rollBack does: a row made in this write vanishes with the
    // rollback, while an older row comes back.
    removedInWrite.push_back({object, object->storedInWrite_ == writeSerial ||
                                          insertedInWrite(object->storedSchema_, object->key_)});
    noteChange(schema.className);
    return std::nullopt;
  }

  // ---- Transactions ----

  std::optional<base::Error> begin() {
    // Only the outermost begin opens a transaction; BEGIN IMMEDIATE takes the write lock at once.
    if (writeDepth++ > 0) return std::nullopt;
    if (auto error = run("BEGIN IMMEDIATE", {})) {
      // A failed begin leaves no transaction, so the depth returns to 0 instead of counting it.
      writeDepth = 0;
      return error;
    }
    changedClasses.clear();
    // A new serial means objects stamped in earlier writes no longer match storedInWrite_ here.
    ++writeSerial;
    lowestInserted.clear();
    removedInWrite.clear();
    return std::nullopt;
  }

  void rollBack() {
    // The result of the SQL rollback is not checked; the in-memory state below is reset either
    // way.
    run("ROLLBACK", {});
    // Every held object stored here, or of a row inserted here, is unstored; so is one
    // stored and deleted here. Deleted objects of older rows come back.
    std::vector<std::shared_ptr<Object>> unstored;
    for (auto entry = live.begin(); entry != live.end();) {
      Object* held = entry->second;
      if (held->storedInWrite_ == writeSerial || insertedInWrite(entry->first.first, entry->first.second)) {
        // Objects are held as shared_ptrs before any is disowned, so none is destroyed mid-loop;
        // one already being destroyed is only dropped from live.
        if (auto object = held->weak_from_this().lock()) unstored.push_back(std::move(object));
        entry = live.erase(entry);
      } else {
        ++entry;
      }
    }
    for (auto& object : unstored) disown(*object);
    for (auto& [object, insertedHere] : removedInWrite) {
      object->invalidated_ = false;
      if (insertedHere) {
        disown(*object);
      } else {
        // A revived older row takes its object back into the live table.
        live[{object->storedSchema_, object->key_}] = object.get();
      }
    }
    lowestInserted.clear();
    removedInWrite.clear();
    changedClasses.clear();
    // Cached list sizes may count rows the rollback undid, so all of them are dropped.
    ++generation;
  }

  std::optional<base::Error> commit() {
    if (writeDepth == 0) return objectStoreError(kObjectStoreErrorNotInWrite, "no write transaction to commit");
    // Inner commits only unwind the depth; nothing reaches SQLite until the outermost one.
    if (--writeDepth > 0) return std::nullopt;
    if (auto error = run("COMMIT", {})) {
      // A failed commit rolls the write back, so callers see all of it or none.
      rollBack();
      return error;
    }
    lowestInserted.clear();
    removedInWrite.clear();
    if (!changedClasses.empty()) {
      // Changes accumulate in pendingChange until delivered, so several commits before one
      // delivery arrive as one change.
      pendingChange.classNames.insert(changedClasses.begin(), changedClasses.end());
      changedClasses.clear();
      scheduleDelivery();
    }
    return std::nullopt;
  }

  void cancel() {
    if (writeDepth == 0) return;
    // Cancelling inside nested writes ends all of them, so an outer commit afterwards fails with
    // the not-in-write error.
    writeDepth = 0;
    rollBack();
  }

  void scheduleDelivery() {
    // With no observers the pending change is dropped, so an observer added later does not receive
    // earlier commits.
    if (deliveryScheduled || observers.empty()) {
      if (observers.empty()) pendingChange = {};
      return;
    }
    deliveryScheduled = true;
    // Delivery is posted to the main run loop and holds the core weakly, so a store closed in the
    // meantime delivers nothing.
    base::RunLoop::main().async([weak = weak_from_this()] {
      auto core = weak.lock();
      if (!core) return;
      core->deliveryScheduled = false;
      StoreChange change = std::move(core->pendingChange);
      core->pendingChange = {};
      std::vector<std::uint64_t> ids;
      // Ids are copied first, so a block may add or stop observers during delivery; a stopped one
      // is skipped.
      for (auto& entry : core->observers) ids.push_back(entry.first);
      for (auto id : ids) {
        auto found = core->observers.find(id);
        if (found == core->observers.end()) continue;
        auto block = found->second;  // the block may stop its own token
        block(change);
      }
    });
  }

  // ---- Queries ----

  base::Result<std::vector<std::shared_ptr<Object>>> query(const ResultsBase& results, bool countOnly, std::int64_t* count,
                                                           std::optional<std::int64_t> offset, std::optional<std::int64_t> limit);
};

// ---- Object ----------------------------------------------------------------------------

Object::~Object() {
  // Unstored objects never entered the live table.
  if (key_ == 0 || !storedSchema_) return;
  if (auto core = core_.lock()) core->forget(*this);
}

std::shared_ptr<ObjectStore> Object::store() const {
  auto core = core_.lock();
  // Null when the object is unstored, deleted, or its store is gone.
  if (!core || key_ == 0 || invalidated_) return nullptr;
  return core->handle.lock();
}

// ---- Results ---------------------------------------------------------------------------

ResultsBase::ResultsBase(std::weak_ptr<ObjectStoreCore> core, std::string className)
    : core_(std::move(core)), className_(std::move(className)) {}

void ResultsBase::addPredicate(Predicate predicate) { predicates_.push_back(std::move(predicate)); }
void ResultsBase::addSort(SortDescriptor sort) { sorts_.push_back(std::move(sort)); }
// Turns the results into the items of one stored list, ordered by position unless sorted.
void ResultsBase::restrictToList(std::string ownerClass, std::string listProperty, std::int64_t ownerKey) {
  listOwnerClass_ = std::move(ownerClass);
  listProperty_ = std::move(listProperty);
  listOwnerKey_ = ownerKey;
}

base::Result<std::vector<std::shared_ptr<Object>>> ObjectStoreCore::query(const ResultsBase& results, bool countOnly,
                                                                          std::int64_t* count,
                                                                          std::optional<std::int64_t> offset,
                                                                          std::optional<std::int64_t> limit) {
  using R = base::Result<std::vector<std::shared_ptr<Object>>>;
  // Builds one SELECT for the results' class from its predicates, list restriction, sorts and the
  // given window. With countOnly it fills *count and returns no objects.
  const ClassInfo* cls = info(results.className_);
  if (!cls) return R::failure(objectStoreError(kObjectStoreErrorUnknownName, "class not in the schema: " + results.className_));
  const ObjectSchema& schema = *cls->schema;

  std::string from = objectStoreQuoted(schema.className) + " AS T";
  std::vector<std::string> conditions;
  SqlParams params;
  std::string defaultOrder = "T.\"_key\"";
  if (!results.listProperty_.empty()) {
    const ClassInfo* owner = info(results.listOwnerClass_);
    const Property* p = owner ? owner->schema->property(results.listProperty_) : nullptr;
    if (!p || p->type != PropertyType::List) {
      return R::failure(objectStoreError(kObjectStoreErrorUnknownName, "not a list: " + results.listProperty_));
    }
    from += " JOIN " + objectStoreQuoted(objectStoreListTable(results.listOwnerClass_, results.listProperty_)) +
            " AS L ON L.\"target\" = T.\"_key\"";
    conditions.push_back("L.\"owner\" = ?");
    params.push_back(SqlValue(static_cast<long long>(results.listOwnerKey_)));
    defaultOrder = "L.\"pos\"";
  }
  for (const auto& predicate : results.predicates_) {
    const Property* p = schema.property(predicate.property);
    if (!p || !objectStoreIsColumn(p->type)) {
      return R::failure(objectStoreError(kObjectStoreErrorUnknownName, "no such property: " + predicate.property));
    }
    std::string column = "T." + objectStoreQuoted(p->name);
    const SqlValue& value = predicate.value;
    // Each comparison as SQL around the column, and how many times the value is bound.
    std::string sql;
    int binds = 1;
    switch (predicate.compare) {
      // Equality with a null value becomes IS NULL and binds nothing, since = never matches NULL.
      case Compare::Equal: sql = value.isNull() ? "{} IS NULL" : "{} = ?"; binds = value.isNull() ? 0 : 1; break;
      // IS NOT treats NULL as a value, so NotEqual keeps rows whose column is NULL, unlike !=.
      case Compare::NotEqual: sql = "{} IS NOT ?"; break;
      case Compare::Less: sql = "{} < ?"; break;
      case Compare::LessOrEqual: sql = "{} <= ?"; break;
      case Compare::Greater: sql = "{} > ?"; break;
      case Compare::GreaterOrEqual: sql = "{} >= ?"; break;
      // The value is bound twice, once for its length and once for the comparison: BeginsWith "ab"
      // becomes substr(column, 1, length('ab')) = 'ab'.
      case Compare::BeginsWith: sql = "substr({}, 1, length(?)) = ?"; binds = 2; break;
      case Compare::Contains: sql = "instr({}, ?) > 0"; break;
      case Compare::IsNull: sql = "{} IS NULL"; binds = 0; break;
      case Compare::IsNotNull: sql = "{} IS NOT NULL"; binds = 0; break;
    }
    // Each template holds exactly one {} for the column.
    sql.replace(sql.find("{}"), 2, column);
    conditions.push_back(sql);
    for (int i = 0; i < binds; ++i) params.push_back(value);
  }
  std::string where;
  for (std::size_t i = 0; i < conditions.size(); ++i) where += (i ? " AND " : " WHERE ") + conditions[i];

  // Without a results limit, a count is a single count(*) query. With one, rows are selected below
  // and counted, so the limit applies.
  if (countOnly && !results.limit_) {
    auto n = integer("SELECT count(*) FROM " + from + where, params);
    if (!n) return R::failure(lastError("count"));
    *count = *n;
    return R::success({});
  }

  std::vector<std::string> order;
  for (const auto& sort : results.sorts_) {
    const Property* p = schema.property(sort.property);
    if (!p || !objectStoreIsScalar(p->type)) return R::failure(objectStoreError(kObjectStoreErrorUnknownName, "no such property: " + sort.property));
    order.push_back("T." + objectStoreQuoted(p->name) + (sort.ascending ? " ASC" : " DESC"));
  }
  // The default order ends the list as a tie-break, so equal sort keys come back in key or
  // position order.
  order.push_back(defaultOrder);
  std::string orderBy = " ORDER BY ";
  for (std::size_t i = 0; i < order.size(); ++i) orderBy += (i ? ", " : "") + order[i];

  planned(*cls);
  // A count selects only the class's own columns without joins, since no objects are made.
  std::string sql = "SELECT " + (countOnly ? cls->selectColumns : cls->loadColumns) + " FROM " + from +
                    (countOnly ? "" : cls->loadJoins) + where;
  sql += orderBy;
  // A limit of -1 is bound as a negative LIMIT, which SQLite reads as no limit.
  std::int64_t effectiveLimit = -1;
  if (results.limit_) effectiveLimit = static_cast<std::int64_t>(*results.limit_);
  std::int64_t skip = offset.value_or(0);
  if (limit) {
    // The window is clipped to the results' own limit. With limit_ 10, offset 3 and limit 1, room
    // is min(1, 10 - 3) = 1; with offset 12 it is max(0, min(1, -2)) = 0, so no row.
    std::int64_t room = effectiveLimit < 0 ? *limit : std::max<std::int64_t>(0, std::min(*limit, effectiveLimit - skip));
    effectiveLimit = room;
  } else if (effectiveLimit >= 0) {
    // Without a window limit, the results' limit shrinks by the offset: limit_ 10 with offset 3
    // leaves 7.
    effectiveLimit = std::max<std::int64_t>(0, effectiveLimit - skip);
  }
  sql += " LIMIT ? OFFSET ?";
  params.push_back(SqlValue(static_cast<long long>(effectiveLimit)));
  params.push_back(SqlValue(static_cast<long long>(skip)));
  if (countOnly) {
    auto r = rows(sql, params);
    if (!r) return R::failure(*r.error);
    *count = static_cast<std::int64_t>(r.value->size());
    return R::success({});
  }
  return load(*cls, sql, params);
}

namespace {
// Runs f on the core if it still exists; otherwise it records a closed-store error and returns an
// empty value of f's result type.
template <class F>
auto withResultsCore(const std::weak_ptr<ObjectStoreCore>& weak, std::optional<base::Error>& error, F&& f)
    -> decltype(f(std::declval<ObjectStoreCore&>())) {
  auto core = weak.lock();
  if (!core) {
    error = objectStoreError(kObjectStoreErrorClosed, "the store is closed");
    return {};
  }
  return f(*core);
}
}  // namespace

// Errors go into error_ and read as 0, so callers check error_ to tell an empty result from a
// failure.
std::size_t ResultsBase::count() const {
  return withResultsCore(core_, error_, [&](ObjectStoreCore& core) -> std::size_t {
    std::int64_t n = 0;
    auto r = core.query(*this, true, &n, std::nullopt, std::nullopt);
    if (r.error) {
      error_ = r.error;
      return 0;
    }
    return static_cast<std::size_t>(n);
  });
}

std::vector<std::shared_ptr<Object>> ResultsBase::objects() const {
  return withResultsCore(core_, error_, [&](ObjectStoreCore& core) -> std::vector<std::shared_ptr<Object>> {
    auto r = core.query(*this, false, nullptr, std::nullopt, std::nullopt);
    if (r.error) {
      error_ = r.error;
      return {};
    }
    return std::move(*r.value);
  });
}

std::shared_ptr<Object> ResultsBase::objectAt(std::size_t index) const {
  return withResultsCore(core_, error_, [&](ObjectStoreCore& core) -> std::shared_ptr<Object> {
    // One query per call, with offset index and limit 1.
    auto r = core.query(*this, false, nullptr, static_cast<std::int64_t>(index), 1);
    if (r.error) {
      error_ = r.error;
      return nullptr;
    }
    return r.value->empty() ? nullptr : r.value->front();
  });
}

std::shared_ptr<Object> ResultsBase::firstObject() const { return objectAt(0); }

std::shared_ptr<Object> ResultsBase::lastObject() const {
  // Counts first, then fetches the last position; an empty result gives null.
  std::size_t n = count();
  return n ? objectAt(n - 1) : nullptr;
}

// ---- Lists -----------------------------------------------------------------------------

namespace {
// A list reads the store only when it has a property and its core is alive; otherwise its
// in-memory items are used.
std::shared_ptr<ObjectStoreCore> storedListCore(const std::weak_ptr<ObjectStoreCore>& weak, const Property* property) {
  if (!property) return nullptr;
  return weak.lock();
}
}  // namespace

std::size_t ListBase::size() const {
  if (auto core = storedListCore(core_, property_)) return static_cast<std::size_t>(core->listSize(*this));
  return items_.size();
}

std::shared_ptr<Object> ListBase::objectAt(std::size_t index) const {
  auto items = objectsInRange(index, 1);
  return items.empty() ? nullptr : items.front();
}

std::vector<std::shared_ptr<Object>> ListBase::objectsInRange(std::size_t offset, std::size_t count) const {
  if (auto core = storedListCore(core_, property_)) {
    return core->listRange(*this, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(count));
  }
  if (offset >= items_.size()) return {};
  auto end = std::min(items_.size(), offset + count);
  return {items_.begin() + static_cast<std::ptrdiff_t>(offset), items_.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::vector<std::shared_ptr<Object>> ListBase::objects() const { return objectsInRange(0, size()); }

// Compares by pointer; because a stored row has at most one live object, the same row gives the
// same pointer.
std::optional<std::size_t> ListBase::indexOf(const std::shared_ptr<Object>& object) const {
  auto all = objects();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == object) return i;
  }
  return std::nullopt;
}

// SIZE_MAX places the object at the end in both the stored and the in-memory form.
std::optional<base::Error> ListBase::appendObject(std::shared_ptr<Object> object) { return insertObject(SIZE_MAX, std::move(object)); }

std::optional<base::Error> ListBase::insertObject(std::size_t index, std::shared_ptr<Object> object) {
  if (property_) {
    auto core = core_.lock();
    if (!core) return objectStoreError(kObjectStoreErrorClosed, "the store is closed");
    std::set<const Object*> adding;
    // A size_t beyond INT64_MAX becomes INT64_MAX, which insertIntoList clamps to the end.
    std::int64_t at = index > static_cast<std::size_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(index);
    return core->insertIntoList(*this, at, object, adding);
  }
  if (!object) return objectStoreError(kObjectStoreErrorUnknownName, "a list holds no null objects");
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
  return std::nullopt;
}

std::optional<base::Error> ListBase::removeAt(std::size_t index) {
  if (property_) {
    auto core = core_.lock();
    if (!core) return objectStoreError(kObjectStoreErrorClosed, "the store is closed");
    // The range check happens in removeFromList, after the cast to a signed index.
    return core->removeFromList(*this, static_cast<std::int64_t>(index));
  }
  if (index >= items_.size()) return objectStoreError(kObjectStoreErrorUnknownName, "list index out of range");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return std::nullopt;
}

std::optional<base::Error> ListBase::removeAll() {
  if (property_) {
    auto core = core_.lock();
    if (!core) return objectStoreError(kObjectStoreErrorClosed, "the store is closed");
    if (auto error = core->requireWrite()) return error;
    // Removes from the end, so each delete leaves no later positions to shift.
    for (std::size_t n = size(); n > 0; --n) {
      if (auto error = core->removeFromList(*this, static_cast<std::int64_t>(n - 1))) return error;
    }
    return std::nullopt;
  }
  items_.clear();
  return std::nullopt;
}

ResultsBase ListBase::listResults() const {
  // An unstored list yields default results.
  if (!property_) return ResultsBase();
  ResultsBase r(core_, property_->targetClass);
  r.restrictToList(ownerSchema_->className, property_->name, ownerKey_);
  return r;
}

// Finds the objects of the origin class whose link or list named by originProperty points at this
// key, ordered by key; here property_->targetClass names the origin class.
std::vector<std::shared_ptr<Object>> LinkingObjectsBase::objects() const {
  auto core = core_.lock();
  if (!core || !property_ || key_ == 0) return {};
  const ClassInfo* origin = core->info(property_->targetClass);
  if (!origin) return {};
  core->planned(*origin);
  const Property* p = origin->schema->property(property_->originProperty);
  if (!p) return {};
  const SqlValue key(static_cast<long long>(key_));
  base::Result<std::vector<std::shared_ptr<Object>>> r;
  if (p->type == PropertyType::List) {
    // IN with a subquery yields each owner once, even when its list names the target several
    // times.
    r = core->load(*origin, "SELECT " + origin->loadColumns + " FROM " + objectStoreQuoted(origin->schema->className) +
                       " AS T" + origin->loadJoins + " WHERE T.\"_key\" IN (SELECT \"owner\" FROM " +
                       objectStoreQuoted(objectStoreListTable(origin->schema->className, p->name)) +
                       " WHERE \"target\" = ?) ORDER BY T.\"_key\"",
                   {key});
  } else if (p->type == PropertyType::Link) {
    r = core->load(*origin, "SELECT " + origin->loadColumns + " FROM " + objectStoreQuoted(origin->schema->className) +
                       " AS T" + origin->loadJoins + " WHERE T." + objectStoreQuoted(p->name) + " = ? ORDER BY T.\"_key\"",
                   {key});
  } else {
    return {};
  }
  if (!r) return {};
  return std::move(*r.value);
}

// ---- Notification tokens ---------------------------------------------------------------

NotificationToken::~NotificationToken() { stop(); }
NotificationToken::NotificationToken(NotificationToken&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept {
  if (this != &other) {
    // The token's own observer is stopped before it takes the other's.
    stop();
    core_ = std::move(other.core_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}
void NotificationToken::stop() {
  // Erasing during a delivery is allowed, because scheduleDelivery copies the block before calling
  // it.
  if (auto core = core_.lock()) core->observers.erase(id_);
  core_.reset();
  id_ = 0;
}
bool NotificationToken::isActive() const {
  auto core = core_.lock();
  return core && core->observers.count(id_) > 0;
}

// ---- Opening ---------------------------------------------------------------------------

namespace {

// Strings map to TEXT, Float and Double to REAL, and every other scalar type to INTEGER.
std::string objectStoreSqlType(PropertyType type) {
  switch (type) {
    case PropertyType::String:
      return "TEXT";
    case PropertyType::Float:
    case PropertyType::Double:
      return "REAL";
    default:
      return "INTEGER";
  }
}

std::optional<base::Error> validateSchemas(const ObjectStoreConfiguration& config) {
  for (const ObjectSchema* schema : config.classes) {
    if (!schema) continue;
    for (const auto& p : schema->properties) {
      // targetClass is filled from target() first, so the checks below see it.
      if (p.target && p.targetClass.empty()) p.targetClass = p.target().className;
    }
  }
  std::set<std::string> names;
  for (const ObjectSchema* schema : config.classes) {
    // Class names may not start with "_", which keeps them apart from the meta table, nor contain
    // "__", the separator in list table names.
    if (!schema || !isSqlIdentifier(schema->className) || schema->className.rfind("_", 0) == 0 ||
        schema->className.find("__") != std::string::npos) {
      return objectStoreError(kObjectStoreErrorUnknownName, "bad class name: " + (schema ? schema->className : ""));
    }
    names.insert(schema->className);
    for (const auto& p : schema->properties) {
      // "_key" is reserved as the row key column.
      if (!isSqlIdentifier(p.name) || p.name == "_key") return objectStoreError(kObjectStoreErrorUnknownName, "bad property: " + p.name);
    }
  }
  for (const ObjectSchema* schema : config.classes) {
    for (const auto& p : schema->properties) {
      // Every link, list and inverse-link target must be a class of this configuration.
      if (!p.targetClass.empty() && !names.count(p.targetClass)) {
        return objectStoreError(kObjectStoreErrorUnknownName, schema->className + "." + p.name + " names " + p.targetClass +
                                                                  ", which is not in the schema");
      }
    }
  }
  return std::nullopt;
}

// Opens the file as a store of the configuration, migrating an older version.
base::Result<std::shared_ptr<ObjectStoreCore>> openCore(const ObjectStoreConfiguration& config,
                                                        ObjectStoreOpenReport& report) {
  using R = base::Result<std::shared_ptr<ObjectStoreCore>>;
  auto core = std::make_shared<ObjectStoreCore>();
  core->config = config;
  SqliteConnection& db = core->connection;
  if (auto error = db.open(config.path, 0600, /*oneThread=*/true)) return R::failure(*error);  // main thread only
  // One process and one connection use a store: holding the file's lock for the connection's
  // life spares every read its own lock and unlock.
  if (auto error = db.execute("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) {
    return R::failure(*error);
  }

  // A file with tables but no meta table reads as version 0 and is migrated when the
  // configuration's version is higher.
  auto tables = db.query("SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!tables) return R::failure(*tables.error);
  bool hasMeta = false;
  bool hasTables = false;
  for (const auto& row : *tables.value) {
    auto name = row.at("name").asText();
    if (name == kObjectStoreMetaTable) hasMeta = true;
    if (name.rfind("sqlite_", 0) != 0) hasTables = true;
  }
  std::uint64_t found = 0;
  if (hasMeta) {
    auto version = db.query("SELECT value FROM _objectstore_meta WHERE key = 'schema_version'");
    if (!version) return R::failure(*version.error);
    if (!version.value->empty()) found = static_cast<std::uint64_t>(version.value->front().at("value").asInteger());
  }
  report.foundSchemaVersion = found;
  // A newer file fails here, and open() then moves it aside as unreadable.
  if (found > config.schemaVersion) {
    return R::failure(objectStoreError(kObjectStoreErrorUnknownName, "the file has schema version " + std::to_string(found) +
                                                                         ", newer than " + std::to_string(config.schemaVersion)));
  }
  // A file with no tables starts at the current version without running the migration.
  bool migrate = hasTables && found < config.schemaVersion;

  // Tables, indexes, the migration and the version row all run inside one db.transaction call,
  // with the version written last, after the migration succeeded.
  auto error = db.transaction([&]() -> std::optional<base::Error> {
    if (auto e = db.ensureTable(kObjectStoreMetaTable, {SqlColumn("key", "TEXT", true), SqlColumn("value", "INTEGER")}, {"key"})) {
      return e;
    }
    for (const ObjectSchema* schema : config.classes) {
      std::vector<SqlColumn> columns{SqlColumn("_key", "INTEGER")};
      for (const auto& p : schema->properties) {
        if (objectStoreIsScalar(p.type)) {
          std::optional<SqlValue> def;
          // Non-string scalars default to 0; strings have no default and start as NULL.
          if (p.type != PropertyType::String) def = SqlValue(0);
          columns.emplace_back(p.name, objectStoreSqlType(p.type), false, def);
        } else if (p.type == PropertyType::Link) {
          columns.emplace_back(p.name, "INTEGER");
        }
      }
      // Tables are ensured before the migration callback runs, so it works against them.
      if (auto e = db.ensureTable(schema->className, columns, {"_key"})) return e;
      for (const auto& p : schema->properties) {
        if (p.type == PropertyType::List) {
          std::string table = objectStoreListTable(schema->className, p.name);
          if (auto e = db.ensureTable(table, {SqlColumn("owner", "INTEGER", true, SqlValue(0)),
                                              SqlColumn("pos", "INTEGER", true, SqlValue(0)),
                                              SqlColumn("target", "INTEGER", true, SqlValue(0))})) {
            return e;
          }
          // The (owner, pos) index serves counts, ranges and shifts; the target index serves the
          // lookups made when an object is deleted.
          if (auto e = db.execute("CREATE INDEX IF NOT EXISTS " + objectStoreQuoted(table + "_owner") + " ON " +
                                  objectStoreQuoted(table) + " (\"owner\", \"pos\")")) {
            return e;
          }
          if (auto e = db.execute("CREATE INDEX IF NOT EXISTS " + objectStoreQuoted(table + "_target") + " ON " +
                                  objectStoreQuoted(table) + " (\"target\")")) {
            return e;
          }
        } else if (p.indexed || p.name == schema->primaryKey || p.type == PropertyType::Link) {
          bool unique = p.name == schema->primaryKey;
          if (auto e = db.execute(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                                  objectStoreQuoted(schema->className + "_" + p.name) + " ON " +
                                  objectStoreQuoted(schema->className) + " (" + objectStoreQuoted(p.name) + ")")) {
            return e;
          }
        }
      }
    }
    if (migrate && config.migration) {
      Migration migration{found, config.schemaVersion, db};
      if (auto e = config.migration(migration)) return e;
    }
    return db.upsert(kObjectStoreMetaTable,
                     {{"key", SqlValue("schema_version")}, {"value", SqlValue(static_cast<long long>(config.schemaVersion))}},
                     {"key"});
  });
  if (error) return R::failure(*error);
  report.migrated = migrate;
  core->schemaVersion = config.schemaVersion;

  for (const ObjectSchema* schema : config.classes) {
    ClassInfo info;
    // Builds the column list and the insert and update SQL that add() uses.
    info.schema = schema;
    info.selectColumns = "T.\"_key\"";
    std::string names, marks, sets;
    for (const auto& p : schema->properties) {
      if (!objectStoreIsColumn(p.type)) continue;
      info.columns.push_back(&p);
      info.selectColumns += ", T." + objectStoreQuoted(p.name);
      names += (names.empty() ? "" : ", ") + objectStoreQuoted(p.name);
      marks += marks.empty() ? "?" : ", ?";
      sets += (sets.empty() ? "" : ", ") + objectStoreQuoted(p.name) + " = ?";
    }
    std::string table = objectStoreQuoted(schema->className);
    // A class with no columns inserts with DEFAULT VALUES.
    info.insertSql = names.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                   : "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    // With no columns the update leaves the row unchanged yet still binds the key, at index 1.
    info.updateSql = sets.empty() ? "UPDATE " + table + " SET \"_key\" = \"_key\" WHERE \"_key\" = ?"
                                  : "UPDATE " + table + " SET " + sets + " WHERE \"_key\" = ?";
    core->classes[schema->className] = std::move(info);
  }
  // Link targets are resolved after every class is in the map, so a link may name a class listed
  // later; map nodes keep their addresses.
  for (auto& [name, info] : core->classes) {
    for (const Property* p : info.columns) {
      info.linkTargets.push_back(p->type == PropertyType::Link ? core->info(p->targetClass) : nullptr);
    }
  }
  for (auto& [name, info] : core->classes) info.linkSeen.assign(info.columns.size(), 0);
  return R::success(core);
}

// Renames the file to path.unreadable-<seconds>, adding -1, -2 and so on until the name is free,
// and moves its -wal and -shm files along so a new store does not open beside the old file's
// journal files.
std::string moveStoreAside(const std::string& path) {
  char stamp[32];
  // Fractions of a second are dropped by the cast.
  std::snprintf(stamp, sizeof stamp, "%lld", static_cast<long long>(base::Clock::now()));
  std::string aside = path + ".unreadable-" + stamp;
  for (int n = 1; base::files::exists(aside); ++n) aside = path + ".unreadable-" + stamp + "-" + std::to_string(n);
  std::rename(path.c_str(), aside.c_str());
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    if (base::files::exists(side)) std::rename(side.c_str(), (aside + suffix).c_str());
  }
  return aside;
}

}  // namespace

base::Result<std::shared_ptr<ObjectStore>> ObjectStore::open(const ObjectStoreConfiguration& configuration,
                                                             ObjectStoreOpenReport* reportOut) {
  using R = base::Result<std::shared_ptr<ObjectStore>>;
  ObjectStoreOpenReport report;
  // Schemas are checked before any file is touched.
  if (auto error = validateSchemas(configuration)) return R::failure(*error);
  auto core = openCore(configuration, report);
  if (!core) {
    // A missing file means the failure was not in the file, so nothing is moved aside.
    if (!base::files::exists(configuration.path)) return R::failure(*core.error);
    // Keep the old file beside the new store rather than losing it.
    report.movedAsideReason = core.error;
    report.movedAsidePath = moveStoreAside(configuration.path);
    base::log::warning(kObjectStoreLogTag, "could not open the store " + configuration.path + " (" +
                                               core.error->debugDescription() + "); moved it aside to " +
                                               *report.movedAsidePath + " and started a new store");
    // The second attempt's report is discarded; the caller gets the first attempt's found version
    // together with the moved-aside path and reason.
    ObjectStoreOpenReport fresh;
    core = openCore(configuration, fresh);
    if (!core) return R::failure(*core.error);
  } else if (report.migrated) {
    base::log::info(kObjectStoreLogTag, "migrated the store " + configuration.path + " from schema version " +
                                            std::to_string(report.foundSchemaVersion) + " to " +
                                            std::to_string(configuration.schemaVersion));
  }
  if (reportOut) *reportOut = report;
  // The core keeps only a weak handle back, so the returned pointer alone decides when the store
  // closes.
  std::shared_ptr<ObjectStore> store(new ObjectStore(*core.value));
  (*core.value)->handle = store;
  return R::success(store);
}

ObjectStore::ObjectStore(std::shared_ptr<ObjectStoreCore> core) : core_(std::move(core)) {}

ObjectStore::~ObjectStore() {
  // An open write is cancelled on release, rolling back what it held.
  if (core_ && core_->writeDepth > 0) core_->cancel();
}

const ObjectStoreConfiguration& ObjectStore::configuration() const { return core_->config; }
std::uint64_t ObjectStore::schemaVersion() const { return core_->schemaVersion; }

std::optional<base::Error> ObjectStore::beginWrite() { return core_->begin(); }
std::optional<base::Error> ObjectStore::commitWrite() { return core_->commit(); }
void ObjectStore::cancelWrite() { core_->cancel(); }
bool ObjectStore::isInWriteTransaction() const { return core_->writeDepth > 0; }

// A body that returns an error cancels the whole write, nested levels included; a null body
// commits an empty write.
std::optional<base::Error> ObjectStore::write(const std::function<std::optional<base::Error>()>& body) {
  if (auto error = beginWrite()) return error;
  if (auto error = body ? body() : std::nullopt) {
    cancelWrite();
    return error;
  }
  return commitWrite();
}

std::optional<base::Error> ObjectStore::add(const std::shared_ptr<Object>& object) {
  // Each call starts with an empty in-progress set.
  std::set<const Object*> adding;
  return core_->addWithLists(object, adding);
}

std::optional<base::Error> ObjectStore::remove(const std::shared_ptr<Object>& object) { return core_->remove(object); }

std::optional<base::Error> ObjectStore::removeAll(const std::string& className) {
  if (auto error = core_->requireWrite()) return error;
  // Loads every object of the class first, then removes them one by one, each removal clearing
  // links and list entries that point at it.
  auto all = objects(className).objects();
  for (auto& object : all) {
    if (auto error = remove(object)) return error;
  }
  return std::nullopt;
}

ResultsBase ObjectStore::objects(const std::string& className) const { return ResultsBase(core_, className); }

std::shared_ptr<Object> ObjectStore::objectForPrimaryKey(const std::string& className, const SqlValue& key) const {
  const ClassInfo* cls = core_->info(className);
  // Null when the class has no primary key or no row matches.
  if (!cls || cls->schema->primaryKey.empty()) return nullptr;
  core_->planned(*cls);
  auto r = core_->load(*cls, "SELECT " + cls->loadColumns + " FROM " + objectStoreQuoted(className) + " AS T" +
                               cls->loadJoins + " WHERE T." + objectStoreQuoted(cls->schema->primaryKey) + " = ?",
                           {key});
  if (!r || r.value->empty()) return nullptr;
  return r.value->front();
}

NotificationToken ObjectStore::addNotificationBlock(std::function<void(const StoreChange&)> block) {
  NotificationToken token;
  // A null block gets an inactive token. Ids start at 1 and are never reused, so 0 never names an
  // observer.
  if (!block) return token;
  token.core_ = core_;
  token.id_ = core_->nextObserverId++;
  core_->observers[token.id_] = std::move(block);
  return token;
}

}  // namespace store
