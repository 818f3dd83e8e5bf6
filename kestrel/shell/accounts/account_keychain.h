#pragma once
// The protected store of the account side: login tokens, the current user, the bound
// accounts and the passport session ids. Values are kept as generic-password items of the
// app's own keychain (encrypted at rest), one item per key under one service, so that
// clearing caches never logs a player out or loses a session.
#include <optional>
#include <string>

class AccountKeychain {
 public:
  // The items of one service ("com.tvqgame.accounts", "AccountSesstion").
  explicit AccountKeychain(std::string service);

  std::optional<std::string> load(const std::string& key) const;
  // Adds the item or replaces its value in place; false when the keychain refused.
  bool save(const std::string& key, const std::string& value) const;
  void remove(const std::string& key) const;
  // Every item of the service.
  void removeAll() const;

 private:
  std::string service_;
};
