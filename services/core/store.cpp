/*
 * Wraps one SQLite connection behind a recursive mutex. open creates the file as 0600, narrows any
 * sidecar files, and opens in full-mutex mode with a 5 s busy timeout, WAL and foreign keys. query
 * prepares a statement, binds a JSON array, and collects rows as JSON objects. run reuses query
 * and can report the last rowid, while execute runs parameterless text. transaction brackets a
 * body with BEGIN IMMEDIATE and COMMIT or ROLLBACK. Because the mutex is recursive, the body and
 * these methods may call each other on the same thread.
 */
#include "services/core/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include "services/core/reply.h"

namespace services {
namespace {

constexpr const char* kStoreDomain = "kestrel-services.store";

// The code is SQLite's extended error code, or SQLITE_ERROR when there is no connection.
void fail(base::Error* error, sqlite3* db, const std::string& what) {
  if (!error) return;
  int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
  *error = base::Error(kStoreDomain, code, what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Null params bind nothing, and any other non-array fails. Placeholders are numbered from 1.
bool bind(sqlite3_stmt* statement, const nlohmann::json& params) {
  if (params.is_null()) return true;
  if (!params.is_array()) return false;
  int index = 1;
  for (const auto& value : params) {
    int rc = SQLITE_OK;
    if (value.is_null()) {
      rc = sqlite3_bind_null(statement, index);
    } else if (value.is_boolean()) {
      rc = sqlite3_bind_int(statement, index, value.get<bool>() ? 1 : 0);
    } else if (value.is_number_integer()) {
      rc = sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
    } else if (value.is_number_unsigned()) {
      rc = sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(value.get<std::uint64_t>()));
    } else if (value.is_number_float()) {
      rc = sqlite3_bind_double(statement, index, value.get<double>());
    } else if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // SQLITE_TRANSIENT makes SQLite copy the bytes. This matters in the branch below, where the
      // local text is gone once the call returns.
      rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
      // Objects and arrays go in as their JSON text: {"a":1} binds the string {"a":1}.
      std::string text = jsonText(value);
      rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

// TEXT and BLOB columns both come back as JSON strings of their raw bytes.
nlohmann::json columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(statement, column);
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_NULL: return nullptr;
    default: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
      int size = sqlite3_column_bytes(statement, column);
      // A zero-length value can give a null pointer, so "" stands in.
      return std::string(data ? data : "", static_cast<size_t>(size));
    }
  }
}

}  // namespace

Store::~Store() { close(); }

bool Store::open(const std::string& path, base::Error* error) {
  std::lock_guard lock(mutex_);
  // Closing first lets open replace an existing connection. close's own lock is fine, since the
  // mutex is recursive.
  close();
  // The store holds secrets: its file is this user's alone, and SQLite gives its WAL and
  // shared-memory files the same mode. A store made before that is narrowed too.
  if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  // chmod on a sidecar that does not exist yet simply fails and is ignored.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::chmod((path + suffix).c_str(), 0600);
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  // On failure sqlite3_open_v2 can still leave a handle, so it is closed and db_ cleared.
  if (rc != SQLITE_OK) {
    fail(error, db_, "cannot open " + path);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  path_ = path;
  sqlite3_busy_timeout(db_, 5000);
  return execute("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", error);
}

void Store::close() {
  std::lock_guard lock(mutex_);
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Store::execute(const std::string& sql, base::Error* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    fail(error, nullptr, "execute");
    return false;
  }
  char* message = nullptr;
  // sqlite3_exec runs each statement in the text in turn and stops at the first error.
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    if (error) *error = base::Error(kStoreDomain, sqlite3_extended_errcode(db_), message ? message : "error");
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool Store::run(const std::string& sql, const nlohmann::json& params, base::Error* error,
                std::int64_t* insertedId) {
  std::lock_guard lock(mutex_);
  // A fresh Error has an empty domain, so a non-empty one after query means it failed. The rows
  // themselves are dropped.
  base::Error failure;
  query(sql, params, &failure);
  if (!failure.domain.empty()) {
    if (error) *error = failure;
    return false;
  }
  // The lock is held across query and this call, so another thread's insert cannot come between
  // them.
  if (insertedId) *insertedId = sqlite3_last_insert_rowid(db_);
  return true;
}

nlohmann::json Store::query(const std::string& sql, const nlohmann::json& params, base::Error* error) {
  std::lock_guard lock(mutex_);
  nlohmann::json rows = nlohmann::json::array();
  if (!db_) {
    fail(error, nullptr, "query");
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  // Only the first statement of sql is prepared; the rest of the text is not run.
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    fail(error, db_, "prepare");
    return rows;
  }
  if (!bind(statement, params)) {
    fail(error, db_, "bind");
    sqlite3_finalize(statement);
    return rows;
  }
  int columns = sqlite3_column_count(statement);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    nlohmann::json row = nlohmann::json::object();
    for (int i = 0; i < columns; ++i) row[sqlite3_column_name(statement, i)] = columnValue(statement, i);
    rows.push_back(std::move(row));
  }
  // A failed step discards the rows already read, so the caller gets an empty array together with
  // the error.
  if (rc != SQLITE_DONE) {
    fail(error, db_, "step");
    rows = nlohmann::json::array();
  }
  sqlite3_finalize(statement);
  return rows;
}

bool Store::transaction(const std::function<bool()>& body, base::Error* error) {
  std::lock_guard lock(mutex_);
  // The lock is held for the whole body, so other threads wait. BEGIN IMMEDIATE takes SQLite's
  // write lock up front.
  if (!execute("BEGIN IMMEDIATE", error)) return false;
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    ok = false;
  }
  if (ok) {
    // If COMMIT fails, control falls through to ROLLBACK with COMMIT's error kept.
    if (execute("COMMIT", error)) return true;
  } else if (error && error->domain.empty()) {
    *error = base::Error(kStoreDomain, 1, "transaction rolled back");
  }
  // ROLLBACK is given no error pointer, so it cannot overwrite the error reported above.
  execute("ROLLBACK");
  return false;
}

bool Store::exclusively(const std::function<bool()>& body) {
  std::lock_guard lock(mutex_);
  return body();
}

bool Store::hasTable(const std::string& table) {
  return !query("SELECT name FROM sqlite_master WHERE type='table' AND name=?", nlohmann::json::array({table}))
              .empty();
}

std::vector<std::string> Store::columns(const std::string& table) {
  std::vector<std::string> out;
  if (!isIdentifier(table)) return out;
  for (const auto& row : query("PRAGMA table_info(" + table + ")", nullptr)) {
    out.push_back(row.value("name", ""));
  }
  return out;
}

bool Store::isIdentifier(const std::string& name) {
  // "_a1" passes. "1a", "a-b", "" and any name over 64 characters fail.
  if (name.empty() || name.size() > 64 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace services
