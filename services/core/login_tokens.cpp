/*
 * Looks up a login token in the store's account_tokens table, and returns nothing for an empty
 * token, a missing table or no matching row.
 */
#include "services/core/login_tokens.h"

#include <nlohmann/json.hpp>

#include "services/core/store.h"

namespace services {

std::optional<LoginToken> findLoginToken(Store& store, const std::string& token, double now) {
  if (token.empty() || !store.hasTable("account_tokens")) return std::nullopt;
  auto rows = store.query("SELECT account, uuid, expires FROM account_tokens WHERE token = ?", {token});
  if (rows.empty()) return std::nullopt;
  const auto& row = rows[0];
  LoginToken found;
  // A missing or non-string account or uuid becomes an empty string rather than an error.
  found.account = row.value("account", nlohmann::json()).is_string() ? row["account"].get<std::string>() : "";
  found.uuid = row.value("uuid", nlohmann::json()).is_string() ? row["uuid"].get<std::string>() : "";
  // A missing expires field reads as 0 and so counts as expired, as does an expiry exactly at
  // `now`.
  found.expired = row.value("expires", 0.0) <= now;
  return found;
}

}  // namespace services
