#pragma once
// The chat server: "chat-login" (POST /applogin: a chat session guid and the websocket's
// host and port), "chat-roles" (POST /: the account's servers and roles) and "chat" (the
// websocket at /, JSON actions "login_member", "set_account_name", "enable_app_sync"; the
// pushes "add_friend" and "del_friend"). Seed roles and friends: services/seed/chat.json.
//
// The tests' way to push to a player: each call reaches every open session logged in as the
// account and answers how many it reached.
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace services {

class Context;

// "add_friend" with the friend ({"name", "game", "group", "serverid"}).
size_t pushChatFriend(Context& context, const std::string& account, const nlohmann::json& friendObject);
// "del_friend" with the friend.
size_t pushChatFriendRemoval(Context& context, const std::string& account, const nlohmann::json& friendObject);

}  // namespace services
