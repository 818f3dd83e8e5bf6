#pragma once
// The activity server's game-service calls, for the login token's own game account only:
// "device/gameservice/info" (the account's state in a game) and "device/gameservice/handle"
// (freeze, unfreeze, kickaccount). Parameters come deciphered: "uuid" (the login token),
// "account", "game" and "action".
#include <nlohmann/json_fwd.hpp>

#include "services/core/reply.h"

namespace services {

class Context;

// The table the calls keep their states in.
inline constexpr const char* kGameServiceSchema =
    "CREATE TABLE IF NOT EXISTS game_service_accounts (account TEXT NOT NULL, game TEXT NOT NULL, "
    "frozen INTEGER NOT NULL DEFAULT 0, kicked INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (account, game))";

Reply gameServiceInfo(Context& context, const nlohmann::json& parameters);
Reply gameServiceHandle(Context& context, const nlohmann::json& parameters);

}  // namespace services
