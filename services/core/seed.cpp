/*
 * Loads seed JSON files into the store inside one transaction. loadSeed checks the folder, reads
 * each .json file in the order files::list gives, parses it into an object of table name to rows,
 * and hands each table to loadTable. loadTable checks names, then creates the table or checks the
 * existing one's columns, then inserts each row with its values bound as parameters. Any failure
 * returns false from the transaction body, so the store rolls back and none of the seed stays; the
 * error names the file.
 */
#include "services/core/seed.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/core/request.h"
#include "services/core/store.h"

namespace services {
namespace {

constexpr const char* kSeedDomain = "kestrel-services.seed";

// Tolerates a null error and always returns false, so callers can write "return failWith(...)".
bool failWith(base::Error* error, const std::string& message) {
  if (error) *error = base::Error(kSeedDomain, 1, message);
  return false;
}

bool loadTable(Store& store, const std::string& file, const std::string& table, const nlohmann::json& rows,
               base::Error* error) {
  // Table and column names are spliced into SQL text, while only the values are bound, so each
  // name must pass isIdentifier first.
  if (!Store::isIdentifier(table)) return failWith(error, file + ": bad table name \"" + table + "\"");
  if (!rows.is_array()) return failWith(error, file + ": \"" + table + "\" is not an array of rows");
  std::set<std::string> wanted;
  for (const auto& row : rows) {
    if (!row.is_object()) return failWith(error, file + ": a row of \"" + table + "\" is not an object");
    for (auto& [column, value] : row.items()) {
      if (!Store::isIdentifier(column)) return failWith(error, file + ": bad column name \"" + column + "\"");
      wanted.insert(column);
    }
  }
  // A new table gets the union of every row's columns, untyped and in std::set order: rows
  // [{"b":1},{"a":2,"c":3}] give "CREATE TABLE t (a, b, c)".
  if (!store.hasTable(table)) {
    // An absent table whose rows name no column (an empty array, or only empty objects) is skipped
    // and not created.
    if (wanted.empty()) return true;
    std::string sql = "CREATE TABLE " + table + " (";
    bool first = true;
    for (const auto& column : wanted) {
      sql += (first ? "" : ", ") + column;
      first = false;
    }
    if (!store.execute(sql + ")", error)) return false;
  } else {
    auto existing = store.columns(table);
    for (const auto& column : wanted) {
      if (std::find(existing.begin(), existing.end(), column) == existing.end()) {
        return failWith(error, file + ": table \"" + table + "\" has no column \"" + column + "\"");
      }
    }
  }
  for (const auto& row : rows) {
    std::string columns, marks;
    nlohmann::json params = nlohmann::json::array();
    for (auto& [column, value] : row.items()) {
      columns += (columns.empty() ? "" : ", ") + column;
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(value);
    }
    // An empty row object has nothing to insert and is passed over.
    if (columns.empty()) continue;
    base::Error failure;
    if (!store.run("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", params, &failure)) {
      return failWith(error, file + ": " + table + ": " + failure.localizedDescription);
    }
  }
  return true;
}

}  // namespace

bool loadSeed(Store& store, const std::string& seedDir, base::Error* error) {
  if (!base::files::isDirectory(seedDir)) return failWith(error, "no seed folder at " + seedDir);
  return store.transaction(
      [&] {
        for (const auto& name : base::files::list(seedDir)) {
          if (base::files::extension(name) != "json") continue;
          std::string path = base::files::join(seedDir, name);
          auto text = base::files::read(path);
          if (!text) return failWith(error, "cannot read " + path);
          nlohmann::json data;
          if (!parseJson(*text, data) || !data.is_object()) return failWith(error, name + ": not a JSON object");
          for (auto& [table, rows] : data.items()) {
            if (!loadTable(store, name, table, rows, error)) return false;
          }
        }
        return true;
      },
      error);
}

}  // namespace services
