/*
 * Wraps a SQLite connection with typed values, parameter binding and helpers that build SQL from
 * checked names. SqlValue converts among its stored kinds, returning a caller-given fallback where
 * no conversion applies. SqliteConnection::open creates the file with the requested permissions
 * before SQLite sees it. prepare binds SqlParams to exactly one statement, and forEach steps it
 * and hands each row, keyed by column name, to a callback. query and parameterized execute run
 * through forEach, while execute without parameters runs a script statement by statement.
 * transaction nests through savepoints counted by transactionDepth_; upsert, columns and
 * ensureTable put into SQL only names that pass isSqlIdentifier and pass every value as a
 * parameter.
 */
#include "platform/store/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace store {

// ---- SqlValue ----

std::int64_t SqlValue::asInteger(std::int64_t fallback) const {
  // Doubles truncate toward zero only when finite and within ±9.2e18, just inside the int64 range,
  // so the cast cannot overflow: 3.9 gives 3, 1e19 gives the fallback. Text is never parsed.
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) {
    if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18) return fallback;
    return static_cast<std::int64_t>(*d);
  }
  return fallback;
}

double SqlValue::asReal(double fallback) const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  // Integers above 2^53 may lose precision when widened.
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  return fallback;
}

std::string SqlValue::asText(const std::string& fallback) const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  if (auto* b = std::get_if<Blob>(&v_)) return b->bytes;
  if (auto* i = std::get_if<std::int64_t>(&v_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v_)) {
    char buffer[32];
    // 17 significant digits round-trip any double, e.g. 0.1 becomes "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", *d);
    return buffer;
  }
  // Anything not handled above, such as null, gets the fallback.
  return fallback;
}

bool isSqlIdentifier(const std::string& name) {
  // ASCII letters, digits and underscore, no leading digit, 1 to 128 characters: "user_id2"
  // passes, "2id" and "a-b" fail. Such a name can never contain a double quote, which is what
  // quoted() relies on.
  if (name.empty() || name.size() > 128) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name) {
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

namespace {

base::Error makeError(long code, const std::string& message) {
  return base::Error(kSqliteErrorDomain, code, message);
}

base::Error badName(const std::string& name) {
  return makeError(kSqliteErrorBadName, "not a plain SQL name: \"" + name + "\"");
}

// No escaping, since every name reaching here has passed isSqlIdentifier.
std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

// ---- SqliteConnection ----

struct SqliteConnection::Statement {
  sqlite3_stmt* handle = nullptr;
  // Covers every early return in prepare and execute; a null handle is a no-op for
  // sqlite3_finalize.
  ~Statement() { sqlite3_finalize(handle); }
};

SqliteConnection::~SqliteConnection() { close(); }

std::optional<base::Error> SqliteConnection::open(const std::string& path, unsigned mode, bool oneThread) {
  // Reopening drops any earlier handle and its transaction depth.
  close();
  auto folder = base::files::deletingLastComponent(path);
  if (!folder.empty() && !base::files::isDirectory(folder)) {
    if (!base::files::createDirectories(folder)) return makeError(SQLITE_CANTOPEN, "cannot create " + folder);
    // A folder made for an owner-only file is owner-only as well.
    if ((mode & 077) == 0) ::chmod(folder.c_str(), 0700);
  }
  // Create the file with its permissions before SQLite opens it, so it never exists with
  // wider ones; SQLite gives its journal files the same permissions.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
  // O_CREAT's mode applies only to a new file; the fchmod below sets an existing file to mode as
  // well.
  if (fd < 0) return makeError(SQLITE_CANTOPEN, "cannot open " + path);
  ::fchmod(fd, static_cast<mode_t>(mode));
  ::close(fd);

  sqlite3* db = nullptr;
  // NOMUTEX when the caller promises single-thread use; otherwise SQLite serializes calls on the
  // handle.
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (oneThread ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX),
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even on failure; it carries the message and must still be
    // closed.
    auto error = makeError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return error;
  }
  db_ = db;
  path_ = path;
  // A locked database is retried for up to 5 seconds before SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
  // Primary result codes only, so error codes compare directly with constants such as SQLITE_BUSY.
  sqlite3_extended_result_codes(db_, 0);
  // A file that is not a database is found here rather than at the first real statement.
  if (auto error = execute("PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master;")) {
    // A failing check leaves the connection closed rather than half open.
    close();
    return error;
  }
  return std::nullopt;
}

void SqliteConnection::close() {
  // db_ is nulled so that a second close, including the destructor's, does nothing.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  transactionDepth_ = 0;
}

base::Error SqliteConnection::lastError(const std::string& context) const {
  if (!db_) return makeError(kSqliteErrorNotOpen, "database not open");
  // sqlite3_errmsg and sqlite3_errcode describe the latest call on this handle, so this must run
  // right after the failing one.
  std::string message = sqlite3_errmsg(db_);
  if (!context.empty()) message = context + ": " + message;
  return makeError(sqlite3_errcode(db_), message);
}

base::Result<std::shared_ptr<SqliteConnection::Statement>> SqliteConnection::prepare(const std::string& sql,
                                                                                    const SqlParams& params) {
  using R = base::Result<std::shared_ptr<Statement>>;
  if (!db_) return R::failure(makeError(kSqliteErrorNotOpen, "database not open"));
  auto statement = std::make_shared<Statement>();
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement->handle, &tail) != SQLITE_OK) {
    return R::failure(lastError());
  }
  if (!statement->handle) return R::failure(makeError(SQLITE_MISUSE, "empty statement"));
  // Only whitespace and semicolons may follow: "SELECT 1;" passes, "SELECT 1; SELECT 2" fails
  // rather than silently dropping the second statement.
  if (tail && *tail) {
    std::string rest(tail);
    if (rest.find_first_not_of(" \t\r\n;") != std::string::npos) {
      return R::failure(makeError(SQLITE_MISUSE, "more than one statement given with parameters"));
    }
  }
  int expected = sqlite3_bind_parameter_count(statement->handle);
  // Counts must match exactly; e.g. "a = ? AND b = ?" with one value fails with SQLITE_RANGE.
  if (expected != static_cast<int>(params.size())) {
    return R::failure(makeError(SQLITE_RANGE, "statement takes " + std::to_string(expected) + " parameters, " +
                                                  std::to_string(params.size()) + " given"));
  }
  for (int i = 0; i < expected; ++i) {
    const auto& value = params[static_cast<std::size_t>(i)].storage();
    // SQLite parameter indexes start at 1.
    int index = i + 1;
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
      rc = sqlite3_bind_null(statement->handle, index);
    } else if (auto* n = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(statement->handle, index, *n);
    } else if (auto* d = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(statement->handle, index, *d);
    } else if (auto* s = std::get_if<std::string>(&value)) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so params need not outlive this call.
      rc = sqlite3_bind_text64(statement->handle, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto* b = std::get_if<Blob>(&value)) {
      rc = sqlite3_bind_blob64(statement->handle, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return R::failure(lastError());
  }
  return R::success(statement);
}

namespace {

SqlValue columnValue(sqlite3_stmt* statement, int i) {
  switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER: return SqlValue(static_cast<long long>(sqlite3_column_int64(statement, i)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(statement, i));
    case SQLITE_TEXT: {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      // The byte count keeps embedded NULs; a null pointer becomes an empty string.
      return SqlValue(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
    }
    case SQLITE_BLOB: {
      auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
      // A zero-length blob may come back as a null pointer, mapped to empty bytes.
      return SqlValue(Blob{std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))});
    }
    default: return SqlValue();
  }
}

}  // namespace

std::optional<base::Error> SqliteConnection::forEach(const std::string& sql, const SqlParams& params,
                                                     const std::function<bool(const SqlRow&)>& row) {
  auto prepared = prepare(sql, params);
  if (!prepared) return prepared.error;
  // The shared_ptr in prepared keeps the statement alive until forEach returns, then finalizes it.
  sqlite3_stmt* statement = (*prepared.value)->handle;
  int count = sqlite3_column_count(statement);
  for (;;) {
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) return lastError();
    // A null callback steps to completion and discards rows, as parameterized execute needs.
    if (!row) continue;
    SqlRow values;
    for (int i = 0; i < count; ++i) {
      const char* name = sqlite3_column_name(statement, i);
      // An unnamed column gets its index as key; when two columns share a name, the later one
      // overwrites the earlier.
      values[name ? name : std::to_string(i)] = columnValue(statement, i);
    }
    // A callback returning false stops early without an error.
    if (!row(values)) return std::nullopt;
  }
}

std::optional<base::Error> SqliteConnection::execute(const std::string& sql, const SqlParams& params) {
  if (!db_) return makeError(kSqliteErrorNotOpen, "database not open");
  // With parameters only a single statement is allowed, enforced by prepare.
  if (!params.empty()) return forEach(sql, params, nullptr);
  // A script: statement by statement, none of which may expect a parameter.
  const char* next = sql.c_str();
  const char* end = next + sql.size();
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Each prepare compiles just the next statement; tail marks where the rest of the script
    // begins.
    if (sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &raw, &tail) != SQLITE_OK) return lastError();
    Statement statement{raw};
    next = tail ? tail : end;
    if (!raw) continue;  // whitespace or a comment
    if (sqlite3_bind_parameter_count(raw) != 0) {
      return makeError(SQLITE_RANGE, "statement takes parameters, none given");
    }
    int rc;
    // Rows are stepped through and discarded until the statement finishes.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return lastError();
  }
  return std::nullopt;
}

base::Result<std::vector<SqlRow>> SqliteConnection::query(const std::string& sql, const SqlParams& params) {
  std::vector<SqlRow> rows;
  // Each row is copied into the result, in step order.
  if (auto error = forEach(sql, params, [&](const SqlRow& row) {
        rows.push_back(row);
        return true;
      })) {
    return base::Result<std::vector<SqlRow>>::failure(*error);
  }
  return base::Result<std::vector<SqlRow>>::success(std::move(rows));
}

// Counts rows touched by the latest INSERT, UPDATE or DELETE on this handle; 0 when closed.
std::int64_t SqliteConnection::changes() const { return db_ ? sqlite3_changes64(db_) : 0; }

std::int64_t SqliteConnection::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::optional<base::Error> SqliteConnection::transaction(const std::function<std::optional<base::Error>()>& body) {
  if (!db_) return makeError(kSqliteErrorNotOpen, "database not open");
  // One name per nesting depth, so the savepoint at depth 2 ends in "sp2" and cannot clash with
  // the outer ones.
  std::string savepoint = "kestrel_sp" + std::to_string(transactionDepth_);
  bool outer = transactionDepth_ == 0;
  // BEGIN IMMEDIATE takes the write lock up front, so contention shows here, after the busy
  // timeout, rather than midway through body.
  if (auto error = execute(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT " + savepoint)) return error;
  ++transactionDepth_;
  // Depth is raised only around body, so transaction calls made inside it use savepoints.
  std::optional<base::Error> error = body ? body() : std::nullopt;
  --transactionDepth_;
  if (!error) {
    // A failed COMMIT or RELEASE also falls through to the rollback.
    error = execute(outer ? "COMMIT" : "RELEASE " + savepoint);
    if (!error) return std::nullopt;
  }
  if (outer) {
    // The body's or commit's error is returned; the rollback's own result is not reported.
    execute("ROLLBACK");
  } else {
    // ROLLBACK TO undoes the work but keeps the savepoint open, so it is released as well.
    execute("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint);
  }
  return error;
}

std::optional<base::Error> SqliteConnection::upsert(const std::string& table, const SqlRow& values,
                                                    const std::vector<std::string>& conflictColumns) {
  if (!isSqlIdentifier(table)) return badName(table);
  if (values.empty()) return makeError(SQLITE_MISUSE, "upsert without values");
  std::vector<std::string> names, marks, updates, conflict;
  SqlParams params;
  std::set<std::string> keys(conflictColumns.begin(), conflictColumns.end());
  for (const auto& [name, value] : values) {
    if (!isSqlIdentifier(name)) return badName(name);
    names.push_back(quoted(name));
    marks.push_back("?");
    params.push_back(value);
    // Key columns are not rewritten: values {id, name} with key {id} give ON CONFLICT("id") DO
    // UPDATE SET "name" = excluded."name"; only key columns give DO NOTHING.
    if (!keys.count(name)) updates.push_back(quoted(name) + " = excluded." + quoted(name));
  }
  for (const auto& name : conflictColumns) {
    if (!isSqlIdentifier(name)) return badName(name);
    // ON CONFLICT needs every key column in the inserted row.
    if (!values.count(name)) return makeError(SQLITE_MISUSE, "upsert key column without a value: " + name);
    conflict.push_back(quoted(name));
  }
  std::string sql = "INSERT INTO " + quoted(table) + " (" + joined(names, ", ") + ") VALUES (" + joined(marks, ", ") + ")";
  // Without key columns the plain INSERT fails on any constraint conflict.
  if (!conflict.empty()) {
    sql += " ON CONFLICT(" + joined(conflict, ", ") + ") DO ";
    sql += updates.empty() ? "NOTHING" : "UPDATE SET " + joined(updates, ", ");
  }
  // names and params come from the same loop, so placeholders line up with their values.
  return execute(sql, params);
}

base::Result<std::vector<std::string>> SqliteConnection::columns(const std::string& table) {
  using R = base::Result<std::vector<std::string>>;
  if (!isSqlIdentifier(table)) return R::failure(badName(table));
  std::vector<std::string> names;
  // table_info takes the name as a bound argument in its table-valued form.
  auto error = forEach("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}, [&](const SqlRow& row) {
    names.push_back(row.at("name").asText());
    return true;
  });
  if (error) return R::failure(*error);
  return R::success(std::move(names));
}

std::optional<base::Error> SqliteConnection::ensureTable(const std::string& table, const std::vector<SqlColumn>& columns,
                                                         const std::vector<std::string>& primaryKey) {
  static const std::set<std::string> kTypes = {"INTEGER", "REAL", "TEXT", "BLOB", "NUMERIC"};
  if (!isSqlIdentifier(table)) return badName(table);
  if (columns.empty()) return makeError(SQLITE_MISUSE, "table without columns: " + table);

  // A default value cannot be bound in a column definition, so SQLite itself renders it
  // as a literal from a bound parameter.
  std::vector<std::string> definitions;
  for (const auto& column : columns) {
    if (!isSqlIdentifier(column.name)) return badName(column.name);
    // Only these five type names may appear in the generated SQL.
    if (!kTypes.count(column.type)) return makeError(kSqliteErrorBadName, "unknown column type: " + column.type);
    std::string definition = quoted(column.name) + " " + column.type;
    if (column.notNull) definition += " NOT NULL";
    if (column.defaultValue) {
      // quote() yields SQL literal syntax, e.g. O'Brien becomes 'O''Brien'; numbers come back
      // bare.
      auto literal = query("SELECT quote(?) AS literal", {*column.defaultValue});
      if (!literal) return literal.error;
      definition += " DEFAULT " + literal.value->at(0).at("literal").asText();
    }
    definitions.push_back(definition);
  }
  std::vector<std::string> key;
  for (const auto& name : primaryKey) {
    if (!isSqlIdentifier(name)) return badName(name);
    key.push_back(quoted(name));
  }

  // Checking and creating or altering in one transaction makes the check and the change one step
  // for other connections.
  return transaction([&]() -> std::optional<base::Error> {
    auto existing = this->columns(table);
    if (!existing) return existing.error;
    // No columns at all means the table does not exist yet; primaryKey is used only here.
    if (existing.value->empty()) {
      std::string sql = "CREATE TABLE " + quoted(table) + " (" + joined(definitions, ", ");
      if (!key.empty()) sql += ", PRIMARY KEY (" + joined(key, ", ") + ")";
      return execute(sql + ")");
    }
    // SQLite compares column names without regard to ASCII case.
    std::set<std::string> have;
    for (const auto& name : *existing.value) have.insert(base::text::asciiLower(name));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (have.count(base::text::asciiLower(columns[i].name))) continue;
      // Only missing columns are added; existing ones keep their type and constraints, and extra
      // columns stay.
      if (auto error = execute("ALTER TABLE " + quoted(table) + " ADD COLUMN " + definitions[i])) return error;
    }
    return std::nullopt;
  });
}

}  // namespace store
