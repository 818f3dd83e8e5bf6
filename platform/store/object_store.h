#pragma once
// An embedded object store over SQLite: typed objects of declared classes, optional primary
// keys, to-one links, lists of links, inverse links (linking objects), queries with
// predicates and sort, write transactions, change notifications on the main run loop and a
// schema version with migration.
//
// Each stored class derives from store::Object and declares its ObjectSchema (property
// names, kinds, accessors) once. Objects made with std::make_shared are unstored until
// ObjectStore::add() stores them (with every unstored object they link to); from then on the
// store hands out the same C++ object for the same stored row while anyone holds it.
// Scalar fields of a stored object are saved by add() (again) inside a write transaction;
// lists of a stored object read and write the store directly and change only inside one.
//
// Every value reaches SQL through a bound parameter; class and property names are checked
// against the declared schema, never taken from outside. Used on the main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/error.h"
#include "platform/store/sqlite.h"

namespace store {

inline constexpr const char* kObjectStoreErrorDomain = "store.objects";
inline constexpr long kObjectStoreErrorNotInWrite = 1;     // a change outside a write transaction
inline constexpr long kObjectStoreErrorUnknownName = 2;    // a class or property not in the schema
inline constexpr long kObjectStoreErrorClosed = 3;         // the store is gone or failed to open
inline constexpr long kObjectStoreErrorOtherStore = 4;     // an object stored in another store
inline constexpr long kObjectStoreErrorInvalidated = 5;    // the object was deleted
inline constexpr long kObjectStoreErrorDuplicateKey = 6;   // (not used: a primary key updates)

class Object;
class ObjectStore;
class ListBase;
class LinkingObjectsBase;
struct ObjectStoreCore;
struct ObjectSchema;

enum class PropertyType { String, Int32, Int64, Float, Double, Bool, Link, List, LinkingObjects };

// One declared property. The accessors read and write the C++ field of an object of the
// declaring class (or of a subclass).
struct Property {
  std::string name;
  PropertyType type = PropertyType::String;
  // Link, List, LinkingObjects: the class linked to (or from). Filled from `target` when a
  // store opens, since classes that link to each other cannot ask for each other's schema
  // while they are being declared.
  mutable std::string targetClass;
  std::function<const ObjectSchema&()> target;
  std::string originProperty;  // LinkingObjects: the Link or List property of targetClass
  bool indexed = false;
  std::function<SqlValue(const Object&)> get;                          // scalars
  // Scalars, straight between the field and a statement (no SqlValue in between): binds the
  // field as parameter `index`, or reads column `index` into it (the conversions of fromSql()).
  std::function<void(const Object&, sqlite3_stmt*, int)> bind;
  std::function<void(Object&, sqlite3_stmt*, int)> read;
  std::function<std::shared_ptr<Object>(const Object&)> getLink;       // Link
  std::function<void(Object&, std::shared_ptr<Object>)> setLink;       // Link
  std::function<ListBase&(Object&)> list;                              // List
  std::function<LinkingObjectsBase&(Object&)> linkingObjects;          // LinkingObjects
};

// A stored class: its name (the table), how to make an empty object, its properties and an
// optional primary key (a String, Int32 or Int64 property; add() of an object whose key is
// stored updates that object instead of storing a second one).
struct ObjectSchema {
  std::string className;
  std::function<std::shared_ptr<Object>()> make;
  std::vector<Property> properties;
  std::string primaryKey;

  const Property* property(const std::string& name) const;
};

// Base of every stored class.
class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual const ObjectSchema& objectSchema() const = 0;

  // Stored in a store (and not deleted since).
  bool isStored() const { return key_ != 0 && !invalidated_; }
  // Deleted from its store.
  bool isInvalidated() const { return invalidated_; }
  // The row's key in its class (0 while unstored).
  std::int64_t objectKey() const { return key_; }
  // The store it is stored in (nullptr while unstored or after the store closed).
  std::shared_ptr<ObjectStore> store() const;

 private:
  friend struct ObjectStoreCore;
  friend class ObjectStore;
  std::weak_ptr<ObjectStoreCore> core_;
  const ObjectSchema* storedSchema_ = nullptr;  // the schema it is live under, while stored
  std::uint64_t storedInWrite_ = 0;              // the write transaction add() stored it in
  std::int64_t key_ = 0;
  bool invalidated_ = false;
};

// Filters of a query. Comparisons of a property with a bound value; several combine with AND.
enum class Compare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, BeginsWith, Contains, IsNull, IsNotNull };

struct Predicate {
  std::string property;
  Compare compare = Compare::Equal;
  SqlValue value;
};

struct SortDescriptor {
  std::string property;
  bool ascending = true;
};

// A query of one class: all objects, filtered, sorted (the store's order, that of insertion,
// when unsorted), limited. Evaluated on each read; reads never fail loudly: an error (an
// unknown property, a closed store) gives no objects and is kept in error().
class ResultsBase {
 public:
  ResultsBase() = default;
  ResultsBase(std::weak_ptr<ObjectStoreCore> core, std::string className);

  std::size_t count() const;
  std::shared_ptr<Object> firstObject() const;
  std::shared_ptr<Object> lastObject() const;
  std::shared_ptr<Object> objectAt(std::size_t index) const;
  std::vector<std::shared_ptr<Object>> objects() const;
  const std::optional<base::Error>& error() const { return error_; }

 protected:
  void addPredicate(Predicate predicate);
  void addSort(SortDescriptor sort);
  void setLimit(std::size_t limit) { limit_ = limit; }
  // Objects in the list property `listProperty` of the stored object `ownerKey` of `ownerClass`.
  void restrictToList(std::string ownerClass, std::string listProperty, std::int64_t ownerKey);

 private:
  friend struct ObjectStoreCore;
  friend class ListBase;
  std::weak_ptr<ObjectStoreCore> core_;
  std::string className_;
  std::vector<Predicate> predicates_;
  std::vector<SortDescriptor> sorts_;
  std::optional<std::size_t> limit_;
  std::string listOwnerClass_, listProperty_;
  std::int64_t listOwnerKey_ = 0;
  mutable std::optional<base::Error> error_;
};

template <class T>
class Results : public ResultsBase {
 public:
  using ResultsBase::ResultsBase;
  Results(ResultsBase base) : ResultsBase(std::move(base)) {}

  Results where(std::string property, Compare compare, SqlValue value = {}) const {
    Results r = *this;
    r.addPredicate({std::move(property), compare, std::move(value)});
    return r;
  }
  Results whereEqual(std::string property, SqlValue value) const {
    return where(std::move(property), Compare::Equal, std::move(value));
  }
  Results sorted(std::string property, bool ascending = true) const {
    Results r = *this;
    r.addSort({std::move(property), ascending});
    return r;
  }
  Results limited(std::size_t limit) const {
    Results r = *this;
    r.setLimit(limit);
    return r;
  }
  std::shared_ptr<T> first() const { return std::static_pointer_cast<T>(firstObject()); }
  std::shared_ptr<T> last() const { return std::static_pointer_cast<T>(lastObject()); }
  std::shared_ptr<T> at(std::size_t index) const { return std::static_pointer_cast<T>(objectAt(index)); }
  std::vector<std::shared_ptr<T>> all() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : objects()) out.push_back(std::static_pointer_cast<T>(o));
    return out;
  }
};

// A list of links. Unstored, it holds its objects; once its owner is stored, it reads and
// changes the store, and changes need a write transaction of that store (they answer
// kObjectStoreErrorNotInWrite otherwise and change nothing).
class ListBase {
 public:
  ListBase() = default;
  ListBase(const ListBase&) = delete;
  ListBase& operator=(const ListBase&) = delete;

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  std::shared_ptr<Object> objectAt(std::size_t index) const;
  // `count` objects from `offset` (fewer at the end), in list order.
  std::vector<std::shared_ptr<Object>> objectsInRange(std::size_t offset, std::size_t count) const;
  std::vector<std::shared_ptr<Object>> objects() const;
  // The position of an object, or none.
  std::optional<std::size_t> indexOf(const std::shared_ptr<Object>& object) const;

  std::optional<base::Error> appendObject(std::shared_ptr<Object> object);
  // At `index` (clamped to the size).
  std::optional<base::Error> insertObject(std::size_t index, std::shared_ptr<Object> object);
  // Removes the link, not the object.
  std::optional<base::Error> removeAt(std::size_t index);
  std::optional<base::Error> removeAll();

 protected:
  // A query over the list's objects (no objects while the owner is unstored).
  ResultsBase listResults() const;

 private:
  friend struct ObjectStoreCore;
  std::vector<std::shared_ptr<Object>> items_;  // while unstored
  std::weak_ptr<ObjectStoreCore> core_;         // once stored
  const ObjectSchema* ownerSchema_ = nullptr;
  const Property* property_ = nullptr;
  std::int64_t ownerKey_ = 0;
  mutable std::int64_t cachedSize_ = -1;  // valid for cachedGeneration_ of the store
  mutable std::uint64_t cachedGeneration_ = 0;
};

template <class T>
class List : public ListBase {
 public:
  std::shared_ptr<T> at(std::size_t index) const { return std::static_pointer_cast<T>(objectAt(index)); }
  std::shared_ptr<T> operator[](std::size_t index) const { return at(index); }
  std::shared_ptr<T> first() const { return empty() ? nullptr : at(0); }
  std::shared_ptr<T> last() const { auto n = size(); return n ? at(n - 1) : nullptr; }
  std::vector<std::shared_ptr<T>> range(std::size_t offset, std::size_t count) const { return cast(objectsInRange(offset, count)); }
  std::vector<std::shared_ptr<T>> all() const { return cast(objects()); }
  std::optional<base::Error> append(std::shared_ptr<T> object) { return appendObject(std::move(object)); }
  std::optional<base::Error> insert(std::size_t index, std::shared_ptr<T> object) {
    return insertObject(index, std::move(object));
  }
  // A query over the list's objects (empty while the owner is unstored).
  Results<T> results() const;

 private:
  static std::vector<std::shared_ptr<T>> cast(std::vector<std::shared_ptr<Object>> in) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(in.size());
    for (auto& o : in) out.push_back(std::static_pointer_cast<T>(o));
    return out;
  }
};

// The objects that link to this one through a declared Link or List property. Read-only;
// empty while its object is unstored.
class LinkingObjectsBase {
 public:
  LinkingObjectsBase() = default;
  LinkingObjectsBase(const LinkingObjectsBase&) = delete;
  LinkingObjectsBase& operator=(const LinkingObjectsBase&) = delete;
  std::size_t size() const { return objects().size(); }
  std::vector<std::shared_ptr<Object>> objects() const;

 private:
  friend struct ObjectStoreCore;
  std::weak_ptr<ObjectStoreCore> core_;
  const Property* property_ = nullptr;
  std::int64_t key_ = 0;
};

template <class T>
class LinkingObjects : public LinkingObjectsBase {
 public:
  std::vector<std::shared_ptr<T>> all() const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& o : objects()) out.push_back(std::static_pointer_cast<T>(o));
    return out;
  }
};

// What a commit changed: the classes whose objects or lists changed.
struct StoreChange {
  std::set<std::string> classNames;
};

// Stops the notifications it was returned for when stopped or destroyed.
class NotificationToken {
 public:
  NotificationToken() = default;
  ~NotificationToken();
  NotificationToken(NotificationToken&&) noexcept;
  NotificationToken& operator=(NotificationToken&&) noexcept;
  NotificationToken(const NotificationToken&) = delete;
  NotificationToken& operator=(const NotificationToken&) = delete;
  void stop();
  bool isActive() const;

 private:
  friend class ObjectStore;
  std::weak_ptr<ObjectStoreCore> core_;
  std::uint64_t id_ = 0;
};

// Handed to the migration block when a store of an older schema version is opened. The
// tables already carry every declared property (new columns with their defaults); the block
// fills or converts what it must through the connection (bound parameters only).
struct Migration {
  std::uint64_t oldSchemaVersion = 0;
  std::uint64_t newSchemaVersion = 0;
  SqliteConnection& connection;
};

struct ObjectStoreConfiguration {
  std::string path;                  // the file (its folder is created, owner-only)
  std::uint64_t schemaVersion = 0;
  std::vector<const ObjectSchema*> classes;
  // Runs inside the opening transaction when the file's version is older; an error aborts
  // the migration and the old file is moved aside.
  std::function<std::optional<base::Error>(Migration&)> migration;
};

// What open() did to the file it found.
struct ObjectStoreOpenReport {
  std::uint64_t foundSchemaVersion = 0;   // 0 for a new file
  bool migrated = false;                  // an older version was migrated in place
  std::optional<std::string> movedAsidePath;  // the unreadable, newer or unmigratable old file
  std::optional<base::Error> movedAsideReason;
};

class ObjectStore : public std::enable_shared_from_this<ObjectStore> {
 public:
  // Opens the store. A file that cannot be opened as a store, has a newer schema version or
  // fails its migration is moved aside (next to it, named "<file>.unreadable-<time>") with a
  // warning in the log, and a new empty store is made in its place; the report says so.
  // Fails only when no store can be made at the path at all.
  static base::Result<std::shared_ptr<ObjectStore>> open(const ObjectStoreConfiguration& configuration,
                                                         ObjectStoreOpenReport* report = nullptr);
  ~ObjectStore();

  const ObjectStoreConfiguration& configuration() const;
  std::uint64_t schemaVersion() const;

  // Write transactions. beginWrite() while one is open nests into it; commitWrite() of the
  // outermost commits, then schedules the change notifications. cancelWrite() rolls back,
  // and objects first stored in the transaction become unstored again.
  std::optional<base::Error> beginWrite();
  std::optional<base::Error> commitWrite();
  void cancelWrite();
  bool isInWriteTransaction() const;
  // begin, body, commit; an error from the body cancels and is answered.
  std::optional<base::Error> write(const std::function<std::optional<base::Error>()>& body);

  // Stores the object, or saves its fields again when it is stored already (or its primary
  // key is), together with every unstored object it links to. Needs a write transaction.
  std::optional<base::Error> add(const std::shared_ptr<Object>& object);
  // Deletes the object (not what it links to) and every link to it.
  std::optional<base::Error> remove(const std::shared_ptr<Object>& object);
  std::optional<base::Error> removeAll(const std::string& className);

  ResultsBase objects(const std::string& className) const;
  template <class T>
  Results<T> objects() const {
    return Results<T>(objects(T::schema().className));
  }
  std::shared_ptr<Object> objectForPrimaryKey(const std::string& className, const SqlValue& key) const;
  template <class T>
  std::shared_ptr<T> objectForPrimaryKey(const SqlValue& key) const {
    return std::static_pointer_cast<T>(objectForPrimaryKey(T::schema().className, key));
  }

  // Calls the block on the main run loop after each commit that changed anything (several
  // commits before it runs give one call), until the token stops.
  [[nodiscard]] NotificationToken addNotificationBlock(std::function<void(const StoreChange&)> block);

 private:
  friend struct ObjectStoreCore;
  explicit ObjectStore(std::shared_ptr<ObjectStoreCore> core);
  std::shared_ptr<ObjectStoreCore> core_;
};

// ---- Declaring a schema ---------------------------------------------------------------
//
//   const store::ObjectSchema& BHMessage::schema() {
//     static const auto s = store::ObjectSchemaBuilder<BHMessage>("BHMessage")
//         .add("conversationId", &BHMessage::conversationId)
//         .add("body", &BHMessage::body).build();
//     return s;
//   }
//
// Field types: std::optional<std::string> (String), std::int32_t, std::int64_t, float, double,
// bool, std::shared_ptr<U> (Link to U), List<U>, LinkingObjects<U> (with linkingObjects()).

namespace schema_detail {
template <class F>
struct FieldKind;
template <>
struct FieldKind<std::optional<std::string>> { static constexpr PropertyType type = PropertyType::String; };
template <>
struct FieldKind<std::int32_t> { static constexpr PropertyType type = PropertyType::Int32; };
template <>
struct FieldKind<std::int64_t> { static constexpr PropertyType type = PropertyType::Int64; };
template <>
struct FieldKind<float> { static constexpr PropertyType type = PropertyType::Float; };
template <>
struct FieldKind<double> { static constexpr PropertyType type = PropertyType::Double; };
template <>
struct FieldKind<bool> { static constexpr PropertyType type = PropertyType::Bool; };

SqlValue toSql(const std::optional<std::string>& v);
inline SqlValue toSql(std::int32_t v) { return SqlValue(static_cast<long long>(v)); }
inline SqlValue toSql(std::int64_t v) { return SqlValue(static_cast<long long>(v)); }
inline SqlValue toSql(float v) { return SqlValue(static_cast<double>(v)); }
inline SqlValue toSql(double v) { return SqlValue(v); }
inline SqlValue toSql(bool v) { return SqlValue(v); }
void fromSql(const SqlValue& s, std::optional<std::string>& v);
inline void fromSql(const SqlValue& s, std::int32_t& v) { v = static_cast<std::int32_t>(s.asInteger()); }
inline void fromSql(const SqlValue& s, std::int64_t& v) { v = s.asInteger(); }
inline void fromSql(const SqlValue& s, float& v) { v = static_cast<float>(s.asReal()); }
inline void fromSql(const SqlValue& s, double& v) { v = s.asReal(); }
inline void fromSql(const SqlValue& s, bool& v) { v = s.asInteger() != 0; }
// The same conversions between a field and a statement's parameter or column.
void bindField(sqlite3_stmt* statement, int index, const std::optional<std::string>& v);
void bindField(sqlite3_stmt* statement, int index, std::int64_t v);
void bindField(sqlite3_stmt* statement, int index, double v);
inline void bindField(sqlite3_stmt* s, int index, std::int32_t v) { bindField(s, index, static_cast<std::int64_t>(v)); }
inline void bindField(sqlite3_stmt* s, int index, float v) { bindField(s, index, static_cast<double>(v)); }
inline void bindField(sqlite3_stmt* s, int index, bool v) { bindField(s, index, static_cast<std::int64_t>(v ? 1 : 0)); }
void readField(sqlite3_stmt* statement, int index, std::optional<std::string>& v);
void readField(sqlite3_stmt* statement, int index, std::int32_t& v);
void readField(sqlite3_stmt* statement, int index, std::int64_t& v);
void readField(sqlite3_stmt* statement, int index, float& v);
void readField(sqlite3_stmt* statement, int index, double& v);
void readField(sqlite3_stmt* statement, int index, bool& v);
}  // namespace schema_detail

template <class C>
class ObjectSchemaBuilder {
 public:
  explicit ObjectSchemaBuilder(std::string className) {
    schema_.className = std::move(className);
    schema_.make = [] { return std::static_pointer_cast<Object>(std::make_shared<C>()); };
  }

  template <class B, class F>
  ObjectSchemaBuilder& add(std::string name, F B::*field, bool indexed = false) {
    static_assert(std::is_base_of_v<B, C>);
    Property p;
    p.name = std::move(name);
    p.indexed = indexed;
    if constexpr (IsShared<F>::value) {
      using U = typename F::element_type;
      p.type = PropertyType::Link;
      p.target = [] () -> const ObjectSchema& { return U::schema(); };
      p.getLink = [field](const Object& o) { return std::static_pointer_cast<Object>(static_cast<const C&>(o).*field); };
      p.setLink = [field](Object& o, std::shared_ptr<Object> v) { static_cast<C&>(o).*field = std::static_pointer_cast<U>(v); };
    } else if constexpr (std::is_base_of_v<ListBase, F>) {
      using U = typename std::remove_reference_t<decltype(std::declval<F&>().at(0))>::element_type;
      p.type = PropertyType::List;
      p.target = [] () -> const ObjectSchema& { return U::schema(); };
      p.list = [field](Object& o) -> ListBase& { return static_cast<C&>(o).*field; };
    } else {
      p.type = schema_detail::FieldKind<F>::type;
      p.get = [field](const Object& o) { return schema_detail::toSql(static_cast<const C&>(o).*field); };
      p.bind = [field](const Object& o, sqlite3_stmt* s, int index) {
        schema_detail::bindField(s, index, static_cast<const C&>(o).*field);
      };
      p.read = [field](Object& o, sqlite3_stmt* s, int index) { schema_detail::readField(s, index, static_cast<C&>(o).*field); };
    }
    schema_.properties.push_back(std::move(p));
    return *this;
  }

  // Objects of `originClass` whose `originProperty` (a Link or List) holds this object.
  template <class B, class U>
  ObjectSchemaBuilder& linkingObjects(std::string name, LinkingObjects<U> B::*field, std::string originProperty) {
    Property p;
    p.name = std::move(name);
    p.type = PropertyType::LinkingObjects;
    p.target = [] () -> const ObjectSchema& { return U::schema(); };
    p.originProperty = std::move(originProperty);
    p.linkingObjects = [field](Object& o) -> LinkingObjectsBase& { return static_cast<C&>(o).*field; };
    schema_.properties.push_back(std::move(p));
    return *this;
  }

  // The properties of a base class's schema (a subclass stored as a class of its own).
  ObjectSchemaBuilder& inherit(const ObjectSchema& base) {
    for (const auto& p : base.properties) schema_.properties.push_back(p);
    return *this;
  }
  ObjectSchemaBuilder& primaryKey(std::string name) {
    schema_.primaryKey = std::move(name);
    return *this;
  }
  ObjectSchema build() { return std::move(schema_); }

 private:
  template <class F>
  struct IsShared : std::false_type {};
  template <class U>
  struct IsShared<std::shared_ptr<U>> : std::true_type {};
  ObjectSchema schema_;
};

template <class T>
Results<T> List<T>::results() const {
  return Results<T>(listResults());
}

}  // namespace store
