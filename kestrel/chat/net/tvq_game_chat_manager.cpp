/*
 * Owns the chat session for the app through a singleton slot. The HTTP chat login supplies a
 * websocket host, port and guid; connetServer opens a TVQGameChatClient on them, and actions go
 * out through sendRequest as JSON envelopes. Callers that need a session use openSession or
 * openMemberSession and wait in sessionWaiters_ until the socket opens, the login fails, the
 * socket drops or the deadline passes; sessionAttempt_ makes a stale timer harmless. Each
 * asynchronous block checks the shared alive_ flag before touching the manager. Friend pushes are
 * merged into a cached JSON list, and the chosen role is kept in user defaults.
 */
#include "kestrel/chat/net/tvq_game_chat_manager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/tool_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/views/text_notice.h"
#include "platform/base/notification_center.h"
#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/base/user_defaults.h"
#include "platform/net/errors.h"
#include "platform/store/object_cache.h"

namespace {

using NSDictionaryTVQUtilities::parseTextForKey;

using nlohmann::json;

// The scheme the chat session uses: the chat login's own ("http" unless it is reached over TLS).
std::string chatSessionScheme() {
  // Follows the login address's scheme, so the session uses TLS exactly when the login does.
  std::string login = TVQGameChatAPI::loginAddress();
  return login.rfind("https://", 0) == 0 ? "https://" : "http://";
}

// Who a pushed friend is: the name, in its game and on its server.
std::string chatFriendIdentity(const json& friendObject) {
  if (!friendObject.is_object()) return {};
  // Joins three fields with newlines, so friends with the same name, game and server id count as
  // one entry; a value that is not an object gives an empty identity.
  return parseTextForKey(friendObject, "name").value_or("") + '\n' + parseTextForKey(friendObject, "game").value_or("") +
         '\n' + parseTextForKey(friendObject, "serverid").value_or("");
}

}  // namespace

TVQGameChatManager::TVQGameChatManager()
    : gameCache_(store::ObjectCache::named(kCacheName)), alive_(std::make_shared<bool>(true)) {
  // The pushed friends and the current role are read as models: without their classes a
  // push would be dropped without a word, so the session never depends on who ran first.
  registerCoreModels();
}

TVQGameChatManager::~TVQGameChatManager() {
  *alive_ = false;
  // Waiting requests are forgotten without a call, since alive_ is already false for the blocks
  // that check it.
  if (chatClient_) chatClient_->close(false);
}

std::shared_ptr<TVQGameChatManager> TVQGameChatManager::manager() {
  static base::SingletonSlot<TVQGameChatManager> slot;
  return slot.get();
}

void TVQGameChatManager::loginServer() {
  // A socket that is still connecting counts as busy, so calling again while the last login's
  // socket opens starts no second login.
  const bool opening = chatClient_ && chatClient_->webSocket() &&
                       chatClient_->webSocket()->readyState() == net::WebSocket::Connecting;
  // loggingIn_ blocks duplicate logins while the HTTP request is in flight; it is cleared only
  // when the reply reaches a living manager.
  if (isConnected() || loggingIn_ || opening) return;
  loggingIn_ = true;
  std::weak_ptr<bool> alive = alive_;
  TVQGameChatAPI::requestLoginServerWithParam(nullptr, [this, alive](const std::optional<json>& reply,
                                                                     const std::optional<base::Error>& error) {
    auto living = alive.lock();
    // The manager may be destroyed before the HTTP reply arrives; the weak flag then expires or
    // reads false, and the reply is dropped.
    if (!living || !*living) return;
    loggingIn_ = false;
    handleLoginReply(reply, error);
  });
}

void TVQGameChatManager::handleLoginReply(const std::optional<json>& reply, const std::optional<base::Error>& error) {
  // The login's failures are said here: the acts waiting hear them as said (a refusal).
  if (error) {
    // A transfer or parse error ends every waiter with code -1, while a refusal by the server uses
    // code 0.
    showTextNoticeOnKeyWindow(kLoginFailedText);
    return sessionOpened(base::Error(kTVQResponseErrorDomain, -1, kLoginFailedText));
  }
  // A "ret" other than "ok", for example "ret": "busy", is shown as it stands and fails the
  // waiters with that text; a missing "ret" uses the login-failed text instead.
  std::string ret = reply && reply->is_object() ? parseTextForKey(*reply, "ret").value_or("") : "";
  if (ret == "ok") {
    const json data = reply->value("data", json::object());
    host_ = chatSessionScheme() + parseTextForKey(data, "szHost").value_or("");
    port_ = parseTextForKey(data, "nPort").value_or("");
    guid_ = parseTextForKey(data, "guid").value_or("");
    connetServer();
    return;
  }
  // Refused: its words, or that the login failed when it has none.
  showTextNoticeOnKeyWindow(ret.empty() ? std::string(kLoginFailedText) : ret);
  sessionOpened(base::Error(kTVQResponseErrorDomain, 0, ret.empty() ? std::string(kLoginFailedText) : ret));
}

void TVQGameChatManager::openSession(SessionDone done) {
  // An open session is answered at once, synchronously, without joining the waiters.
  if (isConnected()) {
    if (done) done(std::nullopt);
    return;
  }
  // The session's opening answers its waiters as the replies of the code that asked.
  sessionWaiters_.push_back(base::ReplyScope::asReply(std::move(done)));
  // Not opened in time: the acts waiting hear, whatever the login and the websocket do after.
  std::weak_ptr<bool> alive = alive_;
  // The timer captures the current attempt number. Every sessionOpened call in between increments
  // sessionAttempt_, so a timer captured at 4 sees 5 after the socket opens and returns without
  // doing anything.
  base::RunLoop::main().after(TVQGameChatClient::kReplyDeadline, [this, alive, attempt = sessionAttempt_] {
    auto living = alive.lock();
    if (!living || !*living || attempt != sessionAttempt_) return;
    sessionOpened(net::makeError(net::kErrorTimedOut, sessionUrlString()));
  });
  // Called after the waiter is queued: when a login or socket is already under way, loginServer
  // returns at once, and that attempt answers the waiter.
  loginServer();
}

void TVQGameChatManager::openMemberSession(SessionDone done) {
  std::weak_ptr<bool> alive = alive_;
  openSession([this, alive, done = std::move(done)](const std::optional<base::Error>& error) {
    auto living = alive.lock();
    if (!living || !*living) return;
    // The member step is skipped when the member login already succeeded on the current socket;
    // memberClient_ goes back to null whenever that socket ends.
    if (error || (chatClient_ && memberClient_ == chatClient_.get())) {
      if (done) done(error);
      return;
    }
    // LoginMemberWithAccount ignores its first and third arguments and always uses the configured
    // chat account and the guid from the latest login.
    LoginMemberWithAccount(TVQGameChatAPI::chatAccount(), kGameName, "",
                           [done](const std::string&, const json&, const std::optional<base::Error>& refused) {
                             if (done) done(refused);
                           });
  });
}

void TVQGameChatManager::sessionOpened(const std::optional<base::Error>& error) {
  // The attempt number is raised first, so the deadline timers armed for these waiters do nothing
  // when they fire.
  ++sessionAttempt_;
  // The waiters are moved out before any is called, so a waiter that asks for a session again
  // queues for the next attempt instead of being called in this loop.
  auto waiting = std::move(sessionWaiters_);
  sessionWaiters_.clear();
  for (auto& done : waiting) {
    if (done) done(error);
  }
}

std::string TVQGameChatManager::sessionUrlString() const { return host_ + ":" + port_; }

void TVQGameChatManager::connetServer() {
  // A new login replaces the session: the old socket is closed first, so the server never
  // sees two sessions of this player at once, and its waiting requests end with an error.
  if (chatClient_) chatClient_->close();
  chatClient_ = TVQGameChatClient::initWithUrlString(sessionUrlString());
  std::weak_ptr<bool> alive = alive_;
  // The raw client pointer is captured only for comparison, so events from a client that has since
  // been replaced are ignored.
  chatClient_->setSessionHandler([this, alive, client = chatClient_.get()](bool open) {
    auto living = alive.lock();
    if (!living || !*living || client != chatClient_.get()) return;
    if (!open) memberClient_ = nullptr;
    // A drop with no one waiting is not reported; a drop while waiters exist fails them with the
    // connection-lost error.
    if (open || !sessionWaiters_.empty()) {
      sessionOpened(open ? std::nullopt : std::optional(net::makeError(net::kErrorNetworkConnectionLost, sessionUrlString())));
    }
  });
  // Push handlers are registered again for each new client, since each client keeps its own
  // handler table.
  addFriendChangedObserver([this, alive](const std::string& action, const json& push) {
    if (auto living = alive.lock(); living && *living) handleAddFriend(action, push);
  });
  deleteFriendChangedObserver([this, alive](const std::string& action, const json& push) {
    if (auto living = alive.lock(); living && *living) handleDeleteFriend(action, push);
  });
  // The socket is opened only after its session and push handlers are in place.
  chatClient_->connectToServer();
}

bool TVQGameChatManager::isConnected() const { return chatClient_ && chatClient_->isOpened(); }

bool TVQGameChatManager::hasCurrentRole() const { return base::UserDefaults::standard()->contains(kCurrentRoleKey); }

std::shared_ptr<TVQGameRoleItem> TVQGameChatManager::currentRole() const {
  auto defaults = base::UserDefaults::standard();
  if (!defaults->contains(kCurrentRoleKey)) return nullptr;
  json stored = defaults->objectForKey(kCurrentRoleKey);
  auto role = std::make_shared<TVQGameRoleItem>();
  // A stored object goes through the model translator, and if translation fails an empty role is
  // returned; a stored string becomes the role name with no id.
  if (stored.is_object()) {
    if (auto made = TranslatorHelper::translateModelFromJSON<TVQGameRoleItem>(stored, "TVQGameRoleItem")) role = made;
  } else if (stored.is_string()) {
    role->roleName = ModelValue::fromJSON(stored);
  }
  return role;
}

void TVQGameChatManager::saveCurrentRole(const std::shared_ptr<TVQGameRoleItem>& role) {
  if (!role) return;
  json stored = json::object();
  // Only fields that are not nil are written, under "role_name" and "id"; currentRole reads the
  // object back through the translator.
  if (!role->roleName.isNil()) stored["role_name"] = role->roleName.toJSON();
  if (!role->roleId.isNil()) stored["id"] = role->roleId.toJSON();
  base::UserDefaults::standard()->setObject(kCurrentRoleKey, stored);
}

void TVQGameChatManager::sendRequest(const std::string& action, const json& data, Completion completion) {
  json envelope = {{"action", action}, {"data", data}};
  // Falls back to a compact dump when the helper gives nothing; for example, the envelope reads
  // {"action":"enable_app_sync","data":{...}}.
  std::string text = NSArrayAdditions::arrayToJson(envelope).value_or(envelope.dump());
  if (!chatClient_) {
    // No login has named a session yet: the request fails like one on a closed socket.
    if (completion) completion(action, json(), net::makeError(net::kErrorNetworkConnectionLost));
    return;
  }
  chatClient_->sendAction(action, text,
                          [completion](const std::string& name, const json& reply,
                                       const std::optional<base::Error>& error) {
                            if (completion) completion(name, reply, error);
                          });
}

void TVQGameChatManager::LoginMemberWithAccount(const std::string&, const std::string& game, const std::string&,
                                                Completion completion) {
  // The guid comes from the latest login reply, so this request is only meaningful after
  // handleLoginReply has stored one; the account argument is not used.
  json data = {{"game", game}, {"guid", guid_}, {"account", TVQGameChatAPI::chatAccount()}};
  std::weak_ptr<bool> alive = alive_;
  sendRequest("login_member", data,
              [this, alive, client = chatClient_.get(), completion](const std::string& name, const json& reply,
                                                                     const std::optional<base::Error>& error) {
                // The member is logged in on this websocket: its acts need no login again.
                if (auto living = alive.lock(); living && *living && !error && client == chatClient_.get()) {
                  // The client pointer captured at send time keeps a reply from an older socket
                  // from marking the current one as logged in.
                  memberClient_ = client;
                }
                if (completion) completion(name, reply, error);
              });
}

void TVQGameChatManager::setAccountNameWithRoleName(const std::string& roleName, const std::string& game,
                                                    const std::string& server, Completion completion) {
  json data = {{"game", game}, {"rolename", roleName}, {"serverid", server}};
  std::weak_ptr<bool> alive = alive_;
  sendRequest("set_account_name", data,
              [this, alive, completion](const std::string& name, const json& reply, const std::optional<base::Error>& error) {
                // The friends kept are the chosen role's: a role taken starts its list anew,
                // which the sync's pushes then fill.
                if (auto living = alive.lock(); living && *living && !error && gameCache_) {
                  // The cached friends are cleared only on success, so a failed role change keeps
                  // the old list.
                  gameCache_->removeObjectForKey(kFriendsKey);
                }
                if (completion) completion(name, reply, error);
              });
}

void TVQGameChatManager::enableAppsyncWithAccount(const std::string& account, const std::string&,
                                                  Completion completion) {
  // "enable" is always 1, and the second argument is not read.
  json data = {{"game", kGameName}, {"account", account}, {"enable", 1}};
  sendRequest("enable_app_sync", data, std::move(completion));
}

void TVQGameChatManager::addFriendChangedObserver(PushCallback handler) {
  if (chatClient_) chatClient_->onReceiveAction("add_friend", {}, std::move(handler));
}

void TVQGameChatManager::deleteFriendChangedObserver(PushCallback handler) {
  if (chatClient_) chatClient_->onReceiveAction("del_friend", {}, std::move(handler));
}

void TVQGameChatManager::handleAddFriend(const std::string& action, const json& push) {
  // A malformed push, or one the translator rejects, leaves the cache unchanged but still reaches
  // the callback and the notification.
  if (push.is_object() && push.contains("data") && push["data"].is_object()) {
    if (auto friendItem = TranslatorHelper::translateModelFromJSON<TVQGameFriendItem>(push["data"],
                                                                                      "TVQGameFriendItem")) {
      // A cache entry that is not an array is replaced by a fresh array rather than appended to.
      json friends = gameCache_ ? gameCache_->jsonForKey(kFriendsKey).value_or(json::array()) : json::array();
      if (!friends.is_array()) friends = json::array();
      // A friend pushed again (the sync pushes the whole list at every opening) takes its
      // place instead of a second row.
      const json& pushed = push["data"];
      auto same = std::find_if(friends.begin(), friends.end(), [&](const json& kept) {
        return chatFriendIdentity(kept) == chatFriendIdentity(pushed);
      });
      // A push for name A, game G and server 1 overwrites the stored entry with the same three
      // values, even when its other fields changed.
      if (same != friends.end()) {
        *same = pushed;
      } else {
        friends.push_back(pushed);
      }
      // The raw pushed JSON is stored, not the translated model; pushedFriends translates it again
      // on each read.
      if (gameCache_) gameCache_->setJSON(friends, kFriendsKey);
    }
  }
  if (auto callback = addFriendCallback) callback(action, push);
  base::NotificationCenter::defaultCenter().post(kFriendsChangedNotification);
}

// A delete push leaves the cached list as it is; only the callback and the notification receive
// it.
void TVQGameChatManager::handleDeleteFriend(const std::string& action, const json& push) {
  if (auto callback = deleteFriendCallback) callback(action, push);
  base::NotificationCenter::defaultCenter().post(kFriendsChangedNotification);
}

// Entries the translator rejects are skipped, so the result can be shorter than the stored array.
std::vector<std::shared_ptr<TVQGameFriendItem>> TVQGameChatManager::pushedFriends() const {
  std::vector<std::shared_ptr<TVQGameFriendItem>> friends;
  if (!gameCache_) return friends;
  auto stored = gameCache_->jsonForKey(kFriendsKey);
  if (!stored || !stored->is_array()) return friends;
  for (const auto& entry : *stored) {
    if (auto item = TranslatorHelper::translateModelFromJSON<TVQGameFriendItem>(entry, "TVQGameFriendItem")) {
      friends.push_back(item);
    }
  }
  return friends;
}
