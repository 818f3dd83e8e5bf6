#pragma once
// The services' SQLite state: one connection shared by every service thread, serialised by
// a mutex. Values go in and rows come out as JSON; SQL text never carries outside input,
// which is always bound as a parameter.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"

struct sqlite3;

namespace services {

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool open(const std::string& path, base::Error* error = nullptr);
  void close();
  const std::string& path() const { return path_; }

  // Runs SQL text without parameters (it may hold several statements: a schema).
  bool execute(const std::string& sql, base::Error* error = nullptr);
  // Runs one statement with its parameters: a JSON array of null, booleans (as 0/1),
  // numbers and texts; objects and arrays are bound as their JSON text.
  bool run(const std::string& sql, const nlohmann::json& params, base::Error* error = nullptr,
           std::int64_t* insertedId = nullptr);
  // The rows of one statement as JSON objects (column name → value), in order; an empty
  // array and the error when it fails.
  nlohmann::json query(const std::string& sql, const nlohmann::json& params,
                       base::Error* error = nullptr);

  // Runs `body` inside one transaction, which holds the store for this thread; it commits
  // when `body` returns true and rolls back otherwise.
  bool transaction(const std::function<bool()>& body, base::Error* error = nullptr);

  // Runs `body` while no other thread may use the store (it may close and reopen it).
  bool exclusively(const std::function<bool()>& body);

  bool hasTable(const std::string& table);
  std::vector<std::string> columns(const std::string& table);

  // Whether a text is a plain SQL identifier (letters, digits, "_", not starting with a digit).
  static bool isIdentifier(const std::string& name);

 private:
  std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace services
