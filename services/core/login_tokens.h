#pragma once
// The login tokens the account API issues (table "account_tokens": token, account, uuid,
// expires), which every service that needs a logged-in player accepts.
#include <optional>
#include <string>

namespace services {

class Store;

struct LoginToken {
  std::string account;
  std::string uuid;
  bool expired = false;
};

// The token's record, or nothing for a token the account API never issued (or unbound).
std::optional<LoginToken> findLoginToken(Store& store, const std::string& token, double now);

}  // namespace services
