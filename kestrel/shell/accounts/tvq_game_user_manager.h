#pragma once
// The account-server user manager: the device uuid and the login token of each bound game
// account (keyed by the lower-cased account name).
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TVQGameUserManager {
 public:
  static std::shared_ptr<TVQGameUserManager> shareUserManager();

  // The login token of the current user's account, or nothing when nobody is logged in or
  // no token is stored for that account.
  std::optional<std::string> loadToekn() const;
  std::optional<std::string> loadTokenWithAccount(const std::string& account) const;
  // Stores a token for an account; nothing unless both are present.
  void setupToken(const std::string& token, const std::string& account);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> tokensForAccountDictionary_;
};
