// The chat server of the game-role chat, three services on their own ports like the real
// server's login, role-list and session ports:
//
//   "chat-login"  POST /applogin   {"account", "token"} → {"ret": "ok", "data": {"szHost",
//                                  "nPort", "guid"}}: a session guid for the websocket
//   "chat-roles"  POST /           {"account", "token", "action": "queryAccountRoleList"} →
//                                  {"ret": "ok", "data": [{"server_id", "server_name",
//                                  "role_list": [{"role_name", "id"}]}]}
//   "chat"        websocket /      JSON actions (below)
//
// Both HTTP bodies are JSON whatever their Content-Type (the app sends "text/xml"). Any
// failure answers {"ret": text}. The accounts and their tokens are the setting
// "chat.accounts" ("account:token,..."; by default the project's two test accounts); no
// token is ever logged.
//
// The websocket reads {"action", "data"} in a text or binary frame and answers
// {"code", "msg", "action": "result_" + action, "data"}. "login_member" {"game", "guid",
// "account"} binds the socket to the account the guid was issued to (the account named must
// be that one); "set_account_name" {"game", "rolename", "serverid"} chooses one of that
// account's roles; "enable_app_sync" {"account", "enable"} (the session's own account only)
// switches the sync on and then pushes the chosen role's friends, one "add_friend" each.
// Every act but the login needs a logged-in socket; a refusal answers a non-zero code with
// its "msg". A frame over kChatLargestFrame, one that is no JSON object with an action name
// "action" and an object "data", or more than kChatMostFrames frames within
// kChatFrameWindow seconds closes the socket with the reason.
#include "services/chat_server.h"

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "services/core/service.h"

namespace services {

namespace {

using nlohmann::json;

constexpr size_t kChatLargestFrame = 8 * 1024;
constexpr size_t kChatMostFrames = 30;
constexpr double kChatFrameWindow = 10;
constexpr size_t kChatLongestField = 128;
constexpr double kChatGuidLifetime = 600;
constexpr const char* kChatDefaultAccounts =
    "kestrel-chat-test:3f2a9c1e-7b4d-4e8a-9c6f-1d2e3f4a5b6c,kestrel-chat-other:8d0e6b2f-1c3a-4f5e-a7b9-0c1d2e3f4a5b";

std::string chatText(const json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return {};
}

// A field value the chat accepts: present, not too long.
bool isChatField(const std::string& value) { return !value.empty() && value.size() <= kChatLongestField; }

// An action name: 1 to 64 lower-case letters, digits and "_".
bool isChatAction(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Whether the account and token are one of the configured pairs (compared in constant time).
bool chatCredentialsMatch(const std::string& account, const std::string& token) {
  if (!isChatField(account) || !isChatField(token)) return false;
  std::string pairs = base::Config::get("chat.accounts", kChatDefaultAccounts);
  bool matched = false;
  forEachPiece(pairs, ",", [&](std::string_view pair) {
    size_t colon = pair.find(':');
    if (colon == std::string_view::npos || pair.substr(0, colon) != account) return;
    std::string_view expected = pair.substr(colon + 1);
    if (expected.size() == token.size() && CRYPTO_memcmp(expected.data(), token.data(), token.size()) == 0) {
      matched = true;
    }
  });
  return matched;
}

std::string chatGuid() {
  unsigned char bytes[16];
  RAND_bytes(bytes, sizeof bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  std::string hex = base::codec::hexEncode(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// The JSON object of a chat request body, whatever its Content-Type; nothing when it is none.
std::optional<json> chatBody(const Request& request) {
  json body;
  if (!parseJson(request.body, body) || !body.is_object()) return std::nullopt;
  return body;
}

// The host and port of the chat service's base address ("https://127.0.0.1:41234/").
std::optional<std::pair<std::string, long long>> chatSocketAddress(const std::string& base) {
  size_t start = base.find("://");
  if (start == std::string::npos) return std::nullopt;
  std::string authority = base.substr(start + 3);
  authority = authority.substr(0, authority.find('/'));
  size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  auto port = parseInteger(authority.substr(colon + 1), 1, 65535);
  if (!port) return std::nullopt;
  return std::make_pair(authority.substr(0, colon), *port);
}

Reply chatRet(const std::string& ret) { return Reply::json(json{{"ret", ret}}); }

Reply chatLogin(Context& context, const Request& request) {
  auto body = chatBody(request);
  if (!body) return chatRet("参数错误");
  std::string account = chatText(*body, "account");
  if (!chatCredentialsMatch(account, chatText(*body, "token"))) return chatRet("账号或令牌错误");
  auto address = chatSocketAddress(context.address("chat"));
  if (!address) return chatRet("聊天服务器维护中");
  std::string guid = chatGuid();
  context.store().run("DELETE FROM chat_logins WHERE created < ?", {context.now() - kChatGuidLifetime});
  if (!context.store().run("INSERT INTO chat_logins (guid, account, created) VALUES (?, ?, ?)",
                           {guid, account, context.now()})) {
    return chatRet("登录失败");
  }
  return Reply::json(
      json{{"ret", "ok"}, {"data", {{"szHost", address->first}, {"nPort", address->second}, {"guid", guid}}}});
}

Reply chatRoleList(Context& context, const Request& request) {
  auto body = chatBody(request);
  if (!body || chatText(*body, "action") != "queryAccountRoleList") return chatRet("参数错误");
  std::string account = chatText(*body, "account");
  if (!chatCredentialsMatch(account, chatText(*body, "token"))) return chatRet("账号或令牌错误");
  auto rows = context.store().query(
      "SELECT server_id, server_name, role_id, role_name FROM chat_roles WHERE account = ? ORDER BY server_id, rowid",
      {account});
  json servers = json::array();
  for (const auto& row : rows) {
    if (servers.empty() || servers.back()["server_id"] != row["server_id"]) {
      servers.push_back({{"server_id", row["server_id"]}, {"server_name", row["server_name"]}, {"role_list", json::array()}});
    }
    servers.back()["role_list"].push_back({{"role_name", row["role_name"]}, {"id", row["role_id"]}});
  }
  return Reply::json(json{{"ret", "ok"}, {"data", servers}});
}

// The open sockets with what each has said it is.
class ChatSessions {
 public:
  struct Session {
    std::weak_ptr<WebSocket> socket;
    std::string account;  // empty until "login_member"
    std::string game, roleName, serverId;
    bool sync = false;
    std::deque<double> frames;
  };

  void add(const std::shared_ptr<WebSocket>& socket) {
    std::lock_guard lock(mutex_);
    Session session;
    session.socket = socket;
    sessions_[socket.get()] = std::move(session);
  }
  void remove(const WebSocket* socket) {
    std::lock_guard lock(mutex_);
    sessions_.erase(socket);
  }
  // Counts a frame; false when the socket sent too many lately.
  bool countFrame(const WebSocket* socket) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(socket);
    if (it == sessions_.end()) return false;
    auto& frames = it->second.frames;
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    while (!frames.empty() && now - frames.front() > kChatFrameWindow) frames.pop_front();
    frames.push_back(now);
    return frames.size() <= kChatMostFrames;
  }
  template <class F>
  auto with(const WebSocket* socket, F&& change) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(socket);
    static Session none;
    none = Session{};
    return change(it == sessions_.end() ? none : it->second);
  }
  // Sends the text to every socket logged in as the account; how many.
  size_t sendToAccount(const std::string& account, const std::string& text) {
    std::vector<std::shared_ptr<WebSocket>> targets;
    {
      std::lock_guard lock(mutex_);
      for (auto& [key, session] : sessions_) {
        if (session.account != account) continue;
        if (auto socket = session.socket.lock()) targets.push_back(std::move(socket));
      }
    }
    for (auto& socket : targets) socket->sendText(text);
    return targets.size();
  }

 private:
  std::mutex mutex_;
  std::map<const WebSocket*, Session> sessions_;
};

// The sessions of each running chat service, for the tests' pushes.
std::mutex chatRegistryMutex;
std::map<const Context*, std::weak_ptr<ChatSessions>> chatRegistry;

std::shared_ptr<ChatSessions> chatSessionsOf(const Context& context) {
  std::lock_guard lock(chatRegistryMutex);
  auto it = chatRegistry.find(&context);
  return it == chatRegistry.end() ? nullptr : it->second.lock();
}

std::string chatMessage(long code, const std::string& msg, const std::string& action, const json& data) {
  json message = {{"code", code}, {"msg", msg}, {"action", action}};
  if (!data.is_null()) message["data"] = data;
  return message.dump();
}

json chatFriend(const json& row) {
  return {{"name", row["name"]}, {"game", row["game"]}, {"group", row["grp"]}, {"serverid", row["serverid"]}};
}

// One action of a socket: the reply's (code, msg, data), and the pushes that follow it.
struct ChatAnswer {
  long code = 0;
  std::string msg;
  json data = json::object();
  std::vector<std::string> pushes;
};

ChatAnswer chatRefusal(const std::string& msg) { return ChatAnswer{1, msg, json::object(), {}}; }

ChatAnswer loginMember(Context& context, ChatSessions& sessions, const WebSocket* socket, const json& data) {
  std::string guid = chatText(data, "guid"), account = chatText(data, "account"), game = chatText(data, "game");
  if (!isChatField(guid) || !isChatField(account) || !isChatField(game)) return chatRefusal("参数错误");
  auto rows = context.store().query("SELECT account FROM chat_logins WHERE guid = ? AND created >= ?",
                                    {guid, context.now() - kChatGuidLifetime});
  // The guid names the account that logged in; nobody logs in as another with it.
  if (rows.empty() || rows[0]["account"] != account) return chatRefusal("登录已失效，请重新登录");
  if (context.store().query("SELECT 1 FROM chat_roles WHERE game = ? LIMIT 1", {game}).empty()) {
    return chatRefusal("游戏不存在");
  }
  sessions.with(socket, [&](ChatSessions::Session& session) {
    session.account = account;
    session.game = game;
    session.roleName.clear();
    session.serverId.clear();
    return 0;
  });
  return ChatAnswer{0, "", {{"game", game}}, {}};
}

ChatAnswer setAccountName(Context& context, ChatSessions& sessions, const WebSocket* socket, const json& data) {
  std::string account = sessions.with(socket, [](ChatSessions::Session& s) { return s.account; });
  if (account.empty()) return chatRefusal("请先登录");
  std::string game = chatText(data, "game"), roleName = chatText(data, "rolename"), server = chatText(data, "serverid");
  if (!isChatField(game) || !isChatField(roleName) || !isChatField(server)) return chatRefusal("参数错误");
  // Only a role of the logged-in account: nobody speaks as another player's role.
  auto rows = context.store().query(
      "SELECT role_id FROM chat_roles WHERE account = ? AND game = ? AND role_name = ? AND server_id = ?",
      {account, game, roleName, server});
  if (rows.empty()) return chatRefusal("角色不存在");
  sessions.with(socket, [&](ChatSessions::Session& session) {
    session.roleName = roleName;
    session.serverId = server;
    session.game = game;
    return 0;
  });
  return ChatAnswer{0, "", {{"rolename", roleName}, {"serverid", server}, {"roleid", rows[0]["role_id"]}}, {}};
}

ChatAnswer enableAppSync(Context& context, ChatSessions& sessions, const WebSocket* socket, const json& data) {
  auto session = sessions.with(socket, [](ChatSessions::Session& s) { return s; });
  if (session.account.empty()) return chatRefusal("请先登录");
  if (chatText(data, "account") != session.account) return chatRefusal("无权操作");
  bool enable = chatText(data, "enable") != "0";
  sessions.with(socket, [&](ChatSessions::Session& s) {
    s.sync = enable;
    return 0;
  });
  ChatAnswer answer{0, "", {{"enable", enable ? 1 : 0}, {"msg", enable ? "已开启游戏消息接收" : "已关闭游戏消息接收"}}, {}};
  if (enable && !session.roleName.empty()) {
    auto friends = context.store().query(
        "SELECT * FROM chat_friends WHERE account = ? AND role_name = ? ORDER BY rowid", {session.account, session.roleName});
    for (const auto& row : friends) answer.pushes.push_back(chatMessage(0, "", "add_friend", chatFriend(row)));
  }
  return answer;
}

WebSocketHandlers chatSocket(Context& context, const std::shared_ptr<ChatSessions>& sessions) {
  WebSocketHandlers handlers;
  handlers.onOpen = [sessions](const std::shared_ptr<WebSocket>& socket) { sessions->add(socket); };
  handlers.onMessage = [&context, sessions](const std::shared_ptr<WebSocket>& socket, const std::string& frame, bool) {
    if (!sessions->countFrame(socket.get())) return socket->close(1008, "too many frames");
    if (frame.size() > kChatLargestFrame) return socket->close(1009, "frame too large");
    json message;
    if (!parseJson(frame, message) || !message.is_object()) return socket->close(1007, "not a JSON object");
    auto action = message.find("action");
    auto data = message.find("data");
    if (action == message.end() || !action->is_string() || !isChatAction(action->get<std::string>()) ||
        data == message.end() || !data->is_object()) {
      return socket->close(1007, "not an action");
    }
    std::string name = action->get<std::string>();
    ChatAnswer answer;
    if (name == "login_member") {
      answer = loginMember(context, *sessions, socket.get(), *data);
    } else if (name == "set_account_name") {
      answer = setAccountName(context, *sessions, socket.get(), *data);
    } else if (name == "enable_app_sync") {
      answer = enableAppSync(context, *sessions, socket.get(), *data);
    } else {
      answer = chatRefusal("未知操作");
    }
    socket->sendText(chatMessage(answer.code, answer.msg, "result_" + name, answer.data));
    for (auto& push : answer.pushes) socket->sendText(std::move(push));
  };
  handlers.onClose = [sessions](const std::shared_ptr<WebSocket>& socket) { sessions->remove(socket.get()); };
  return handlers;
}

size_t pushToChatAccount(Context& context, const std::string& account, const std::string& action,
                         const json& friendObject) {
  auto sessions = chatSessionsOf(context);
  if (!sessions) return 0;
  return sessions->sendToAccount(account, chatMessage(0, "", action, friendObject));
}

}  // namespace

size_t pushChatFriend(Context& context, const std::string& account, const json& friendObject) {
  return pushToChatAccount(context, account, "add_friend", friendObject);
}

size_t pushChatFriendRemoval(Context& context, const std::string& account, const json& friendObject) {
  return pushToChatAccount(context, account, "del_friend", friendObject);
}

ServiceDefinition chatLoginService() {
  ServiceDefinition definition;
  definition.name = "chat-login";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS chat_logins (guid TEXT PRIMARY KEY, account TEXT NOT NULL, created REAL NOT NULL)",
      "CREATE TABLE IF NOT EXISTS chat_roles (account TEXT NOT NULL, game TEXT NOT NULL, server_id TEXT NOT NULL, "
      "server_name TEXT, role_id TEXT NOT NULL, role_name TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS chat_friends (account TEXT NOT NULL, role_name TEXT NOT NULL, name TEXT NOT NULL, "
      "game TEXT, grp TEXT, serverid TEXT)",
  };
  definition.routes = [](Router& router, Context& context) {
    router.post("/applogin", [&context](Request& request) { return chatLogin(context, request); });
  };
  return definition;
}

ServiceDefinition chatRolesService() {
  ServiceDefinition definition;
  definition.name = "chat-roles";
  definition.tls = true;
  definition.routes = [](Router& router, Context& context) {
    router.post("/", [&context](Request& request) { return chatRoleList(context, request); });
  };
  return definition;
}

ServiceDefinition chatService() {
  ServiceDefinition definition;
  definition.name = "chat";
  definition.tls = true;
  definition.routes = [](Router& router, Context& context) {
    auto sessions = std::make_shared<ChatSessions>();
    {
      std::lock_guard lock(chatRegistryMutex);
      chatRegistry[&context] = sessions;
    }
    router.websocket("/", chatSocket(context, sessions));
  };
  return definition;
}

}  // namespace services
