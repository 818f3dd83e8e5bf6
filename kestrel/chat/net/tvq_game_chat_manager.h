#pragma once
// The app's one chat session: the chat login over HTTP (TVQGameChatAPI), then the chat
// server's websocket (TVQGameChatClient) with its requests "login_member",
// "set_account_name" and "enable_app_sync" and its pushes "add_friend" and "del_friend".
//
// The array under "game_role_friend" of the object cache "game_chat_key" (pushedFriends())
// holds the chosen role's friends: a role taken with "set_account_name" empties it, and each
// friend an "add_friend" push names is appended, or replaces the entry of the same name, game
// and server; then addFriendCallback runs and kFriendsChangedNotification is posted. A
// "del_friend" push runs deleteFriendCallback and posts the same. Requests waiting when the
// socket closes or a new login replaces it end with the "connection lost" error.
// The current role is kept in the standard user defaults under "current_role" as the role's
// JSON ({"role_name", "id"}).
//
// A failed chat login shows "无法连接服务器"; a login refused with a "ret" text shows that
// text (a refusal without one, "无法连接服务器" too); a reply with a non-zero "code" shows its
// "msg" and reaches the request's completion with the error (TVQGameChatClient). All notices
// are text notices on the key window.
//
// A screen's act on the chat (a channel, a role) first has the session opened when it is not
// (openSession, openMemberSession): the chat login, the websocket, and for the acts of a
// member the member login on that websocket, each once; so the act after a lost session works
// at the first tap. Everything runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/chat/net/tvq_game_chat_client.h"

namespace store {
class ObjectCache;
}
class TVQGameFriendItem;
class TVQGameRoleItem;

class TVQGameChatManager {
 public:
  static constexpr const char* kCacheName = "game_chat_key";
  static constexpr const char* kFriendsKey = "game_role_friend";
  static constexpr const char* kCurrentRoleKey = "current_role";
  static constexpr const char* kLoginFailedText = "无法连接服务器";
  // Posted (no object) after each "add_friend" or "del_friend" push, once the cache holds
  // the new friend and the callbacks have run: the friend list reloads on it.
  static constexpr const char* kFriendsChangedNotification = "TVQGameChatFriendsChangedNotification";
  // The game every request of this build names.
  static constexpr const char* kGameName = "九渊";

  using Completion = TVQGameChatClient::Callback;
  using PushCallback = TVQGameChatClient::Handler;

  TVQGameChatManager();
  ~TVQGameChatManager();
  static std::shared_ptr<TVQGameChatManager> manager();

  // Logs in over HTTP and opens the websocket the reply names, unless the session is open or on
  // its way (a login out, a websocket opening): a second call then leaves the first one be.
  void loginServer();
  // The session open: at once when it is, else once the login and the websocket opened it.
  // `done` hears once, with no error when it is open, else the error: the login's failure (in
  // the domain kTVQResponseErrorDomain, said already), the websocket's, or "timed out" when it
  // did not open within the client's reply deadline.
  using SessionDone = std::function<void(const std::optional<base::Error>& error)>;
  void openSession(SessionDone done);
  // The session open with the member logged in on it ("login_member", sent only when this
  // websocket has not logged the member in yet); `done` as for openSession, or with the login's
  // refusal.
  void openMemberSession(SessionDone done);
  // Closes the earlier websocket, then opens one at host:port (called by the login).
  void connetServer();
  bool isConnected() const;

  bool hasCurrentRole() const;
  // The role under "current_role", or nullptr.
  std::shared_ptr<TVQGameRoleItem> currentRole() const;
  // Stores the role under "current_role"; nullptr stores nothing.
  void saveCurrentRole(const std::shared_ptr<TVQGameRoleItem>& role);

  // "login_member" {"game", "guid" (of the last chat login), "account" (the configured chat
  // account)}; `account` and `guid` are not read.
  void LoginMemberWithAccount(const std::string& account, const std::string& game, const std::string& guid,
                              Completion completion);
  // "set_account_name" {"game", "rolename", "serverid"}; once taken, the friends kept are
  // the new role's (none until the sync pushes them).
  void setAccountNameWithRoleName(const std::string& roleName, const std::string& game, const std::string& server,
                                  Completion completion);
  // "enable_app_sync" {"game": "九渊", "account", "enable": 1}; `game` is not read.
  void enableAppsyncWithAccount(const std::string& account, const std::string& game, Completion completion);

  // Register push handlers on the current client.
  void addFriendChangedObserver(PushCallback handler);
  void deleteFriendChangedObserver(PushCallback handler);

  // Called after an "add_friend" / "del_friend" push; set by the game-role pager.
  PushCallback addFriendCallback;
  PushCallback deleteFriendCallback;

  // The chosen role's friends pushed so far, in arrival order (the cache's "game_role_friend").
  std::vector<std::shared_ptr<TVQGameFriendItem>> pushedFriends() const;

  const std::shared_ptr<TVQGameChatClient>& chatClient() const { return chatClient_; }
  // "http://" (or the chat login's own scheme) + the reply's "szHost".
  const std::string& host() const { return host_; }
  const std::string& port() const { return port_; }
  const std::string& guid() const { return guid_; }
  const std::shared_ptr<store::ObjectCache>& gameCache() const { return gameCache_; }

  // The websocket address of the last login reply: "host:port".
  std::string sessionUrlString() const;
  // Takes a chat login reply (what loginServer does with it): connects on "ret" "ok", shows
  // the failure otherwise. Public for the tests.
  void handleLoginReply(const std::optional<nlohmann::json>& reply, const std::optional<base::Error>& error);

 private:
  void handleAddFriend(const std::string& action, const nlohmann::json& push);
  // The session's opening ended (opened or not): every act waiting for it hears.
  void sessionOpened(const std::optional<base::Error>& error);
  void handleDeleteFriend(const std::string& action, const nlohmann::json& push);
  void sendRequest(const std::string& action, const nlohmann::json& data, Completion completion);

  std::shared_ptr<TVQGameChatClient> chatClient_;
  std::string host_;
  std::string port_;
  std::string guid_;
  std::shared_ptr<store::ObjectCache> gameCache_;
  std::shared_ptr<bool> alive_;
  bool loggingIn_ = false;  // a chat login is out
  std::vector<SessionDone> sessionWaiters_;
  std::uint64_t sessionAttempt_ = 0;  // the openings the waiting acts heard the end of
  // The client whose websocket the member logged in on (compared only, never followed).
  const TVQGameChatClient* memberClient_ = nullptr;
};
