#pragma once
// A synchronous SQLite connection: prepared statements with bound parameters, transactions,
// upserts and in-place column migration. One connection is used by one thread at a time;
// store::Database (database.h) owns one on a worker thread.
//
// Values never become SQL text: every value goes through a bound parameter. Table and
// column names passed to the helpers must be plain identifiers ([A-Za-z_][A-Za-z0-9_]*);
// anything else is refused with an error.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store {

inline constexpr const char* kSqliteErrorDomain = "store.sqlite";
// Codes of kSqliteErrorDomain: SQLite's own result codes, plus these.
inline constexpr long kSqliteErrorNotOpen = -1;
inline constexpr long kSqliteErrorBadName = -2;

// Binary data, kept apart from text so that it binds and reads back as a blob.
struct Blob {
  std::string bytes;
  bool operator==(const Blob&) const = default;
};

// One column value: null, integer, real, text or blob.
class SqlValue {
 public:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

  SqlValue() = default;
  SqlValue(std::nullptr_t) {}
  SqlValue(int v) : v_(static_cast<std::int64_t>(v)) {}
  SqlValue(long v) : v_(static_cast<std::int64_t>(v)) {}
  SqlValue(long long v) : v_(static_cast<std::int64_t>(v)) {}
  SqlValue(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  SqlValue(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
  SqlValue(double v) : v_(v) {}
  SqlValue(const char* v) : v_(std::string(v ? v : "")) {}
  SqlValue(std::string v) : v_(std::move(v)) {}
  SqlValue(Blob v) : v_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isBlob() const { return std::holds_alternative<Blob>(v_); }

  // Conversions that never throw: numbers convert between each other, anything else
  // gives the fallback.
  std::int64_t asInteger(std::int64_t fallback = 0) const;
  double asReal(double fallback = 0) const;
  // Text or blob bytes; numbers as decimal text; null gives the fallback.
  std::string asText(const std::string& fallback = {}) const;

  const Storage& storage() const { return v_; }
  bool operator==(const SqlValue&) const = default;

 private:
  Storage v_;
};

// A result row (or the values of an upsert), by column name.
using SqlRow = std::map<std::string, SqlValue>;
using SqlParams = std::vector<SqlValue>;

// A column that ensureTable() creates or adds when missing.
struct SqlColumn {
  SqlColumn(std::string name, std::string type = "TEXT", bool notNull = false,
            std::optional<SqlValue> defaultValue = std::nullopt)
      : name(std::move(name)), type(std::move(type)), notNull(notNull), defaultValue(std::move(defaultValue)) {}
  std::string name;
  std::string type = "TEXT";     // INTEGER, REAL, TEXT, BLOB or NUMERIC
  bool notNull = false;          // needs a default value to be added to a table with rows
  std::optional<SqlValue> defaultValue;
};

// Whether a name can be used as a table or column name by the helpers.
bool isSqlIdentifier(const std::string& name);

class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens (creating when missing) the database file. A new file and its folder get the
  // given permissions (owner-only by default); an existing file is set to them too.
  // `oneThread`: the connection is only ever used by the thread that opened it, so SQLite
  // skips its per-call connection lock (the default serialises calls from any thread).
  std::optional<base::Error> open(const std::string& path, unsigned mode = 0600, bool oneThread = false);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // The underlying handle, for the store layer's own prepared statements (platform/store only).
  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }

  // Runs one statement (or, without parameters, a script of several).
  std::optional<base::Error> execute(const std::string& sql, const SqlParams& params = {});
  // Runs one statement and returns its rows.
  base::Result<std::vector<SqlRow>> query(const std::string& sql, const SqlParams& params = {});
  // Calls `row` for each result row; stops early when it returns false.
  std::optional<base::Error> forEach(const std::string& sql, const SqlParams& params,
                                     const std::function<bool(const SqlRow&)>& row);

  // Rows changed by the last statement and the rowid of the last insert.
  std::int64_t changes() const;
  std::int64_t lastInsertRowId() const;

  // Runs the body inside BEGIN IMMEDIATE … COMMIT; an error from the body (or from the
  // commit) rolls everything back and is returned. Nested calls run inside the outer one.
  std::optional<base::Error> transaction(const std::function<std::optional<base::Error>()>& body);

  // INSERT … ON CONFLICT(conflictColumns) DO UPDATE SET the other columns.
  std::optional<base::Error> upsert(const std::string& table, const SqlRow& values,
                                    const std::vector<std::string>& conflictColumns);

  // Creates the table when missing and adds the columns it lacks (existing columns and rows
  // are kept). `primaryKey` names the key columns of a new table.
  std::optional<base::Error> ensureTable(const std::string& table, const std::vector<SqlColumn>& columns,
                                         const std::vector<std::string>& primaryKey = {});
  // Names of the table's columns in order (empty when the table does not exist).
  base::Result<std::vector<std::string>> columns(const std::string& table);

  // The error of the last failed call on the underlying handle.
  base::Error lastError(const std::string& context = {}) const;

 private:
  struct Statement;
  base::Result<std::shared_ptr<Statement>> prepare(const std::string& sql, const SqlParams& params);

  sqlite3* db_ = nullptr;
  std::string path_;
  int transactionDepth_ = 0;
};

}  // namespace store
