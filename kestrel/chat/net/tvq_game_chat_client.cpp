/*
 * Drives one chat websocket. Requests go out through sendAction and wait in first-in-first-out
 * queues per action. receiveMessage parses each incoming text message and routes it by "code" and
 * "action", either to the oldest waiting callback or to a registered push handler. The Listener
 * holds the client only weakly and ignores events from any socket but the client's own. Each
 * queued callback is a shared slot that is emptied or dropped when used, so a timeout, a reply and
 * the end of a session fire a request at most once between them. BHChatKitClient is a separate,
 * simpler client that only opens, closes and sends flat messages.
 */
#include "kestrel/chat/net/tvq_game_chat_client.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/network/error_domains.h"
#include "kestrel/core/views/text_notice.h"
#include "platform/base/log.h"
#include "platform/base/reply_scope.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"

namespace {

using NSDictionaryTVQUtilities::parseTextForKey;

using nlohmann::json;

// "code" as an integer: a number or a text holding one; absent (or unreadable) counts as 0.
long chatReplyCode(const json& reply) {
  // Reading through ModelValue makes both "code": "5" and "code": 5 come out as 5; a missing key
  // gives 0, which means success.
  auto it = reply.find("code");
  return it == reply.end() ? 0 : static_cast<long>(ModelValue::fromJSON(*it).longLongValue());
}

}  // namespace

// The delegate set on the websocket; it locks the weak client for each event, so an event that
// arrives after the client is gone is dropped.
struct TVQGameChatClient::Listener : net::WebSocketDelegate {
  std::weak_ptr<TVQGameChatClient> client;
  void webSocketDidOpen(net::WebSocket& socket) override {
    auto strong = client.lock();
    if (strong && &socket == strong->webSocket_.get() && strong->sessionHandler_) strong->sessionHandler_(true);
  }
  void webSocketDidReceiveMessage(net::WebSocket& socket, const std::string& message, bool binary) override {
    auto strong = client.lock();
    if (strong && &socket == strong->webSocket_.get()) strong->receiveMessage(message, binary);
  }
  void webSocketDidFail(net::WebSocket& socket, const base::Error& error) override {
    base::log::info("chat", "chat session failed: " + error.debugDescription());
    // A failure and a close end the session the same way; the first of them takes the session
    // handler, so the second finds it empty and calls no handler.
    if (auto strong = client.lock(); strong && &socket == strong->webSocket_.get()) strong->sessionEnded();
  }
  void webSocketDidClose(net::WebSocket& socket, int code, const std::string&, bool) override {
    base::log::info("chat", "chat session closed (" + std::to_string(code) + ")");
    if (auto strong = client.lock(); strong && &socket == strong->webSocket_.get()) strong->sessionEnded();
  }
};

TVQGameChatClient::TVQGameChatClient(std::string url) : urlString_(std::move(url)) {}

// The delegate is cleared before closing, so the close this starts reports to no listener while
// the client is being destroyed.
TVQGameChatClient::~TVQGameChatClient() {
  if (webSocket_) {
    webSocket_->setDelegate({});
    webSocket_->close();
  }
}

std::shared_ptr<TVQGameChatClient> TVQGameChatClient::initWithUrlString(const std::string& url) {
  // Built with new because the constructor is private, which make_shared cannot reach.
  auto client = std::shared_ptr<TVQGameChatClient>(new TVQGameChatClient(url));
  client->listener_ = std::make_shared<Listener>();
  // The listener needs the client's shared_ptr, so it is wired up after construction; it keeps
  // only a weak reference and therefore does not keep the client alive.
  client->listener_->client = client;
  client->webSocket_ = net::WebSocket::create(url);
  client->webSocket_->setDelegate(client->listener_);
  return client;
}

void TVQGameChatClient::connectToServer() {
  // Opens only a socket still in its initial Connecting state; calling again while the socket is
  // open or after it has closed does nothing.
  if (webSocket_ && webSocket_->readyState() == net::WebSocket::Connecting) webSocket_->open();
}

void TVQGameChatClient::close(bool answerWaiting) {
  // Whoever closes knows: the session handler hears nothing of it.
  sessionHandler_ = nullptr;
  // Closed first, so that a callback sending again is refused here at once.
  if (webSocket_) webSocket_->close();
  // With answerWaiting false, the callbacks are dropped without being called; the manager's
  // destructor uses this form.
  if (answerWaiting) {
    failWaiting();
  } else {
    waiting_.clear();
  }
}

void TVQGameChatClient::sessionEnded() {
  auto keep = weak_from_this().lock();  // a handler may let the last owner go
  failWaiting();
  // Moving the handler out before calling it makes it fire once per session.
  if (auto handler = std::move(sessionHandler_)) handler(false);
}

void TVQGameChatClient::failWaiting() {
  // Taken out first: a callback may send again (on another client) or close this one.
  auto waiting = std::move(waiting_);
  // A moved-from map is only guaranteed to be valid, so clear() puts waiting_ into a known empty
  // state.
  waiting_.clear();
  auto keep = weak_from_this().lock();  // a callback may let the last owner go
  for (auto& [action, callbacks] : waiting) {
    for (auto& callback : callbacks) {
      if (!callback || !*callback) continue;
      auto call = std::move(*callback);
      *callback = nullptr;
      // The error carries the client's URL string, so callers can see which session was lost.
      call(action, json(), net::makeError(net::kErrorNetworkConnectionLost, urlString_));
    }
  }
}

bool TVQGameChatClient::isOpened() const { return webSocket_ && webSocket_->readyState() == net::WebSocket::Open; }

bool TVQGameChatClient::sendAction(const std::string& action, const std::string& data, Callback callback) {
  // A request on a socket that is not open fails at once and is never queued, so it takes no reply
  // slot.
  if (!isOpened()) {
    if (callback) callback(action, json(), net::makeError(net::kErrorNetworkConnectionLost, urlString_));
    return false;
  }
  // Its answer runs as the reply of the code that sent it, as an HTTP request's does.
  auto waiting = std::make_shared<Callback>(base::ReplyScope::asReply(std::move(callback)));
  waiting_[action].push_back(waiting);
  // A reply that does not come in time fails the request; its place in the line stays, so that
  // the late reply, if it comes, goes nowhere instead of to the next request of the action.
  std::weak_ptr<Callback> pending = waiting;
  base::RunLoop::main().after(kReplyDeadline, [pending, action, url = urlString_] {
    auto expired = pending.lock();
    // The lock fails once the request has left its queue (answered, failed or forgotten); an
    // emptied slot is skipped too, so the timeout never calls a request a second time.
    if (!expired || !*expired) return;
    auto call = std::move(*expired);
    *expired = nullptr;
    call(action, json(), net::makeError(net::kErrorTimedOut, url));
  });
  // The callback is queued before sending, so a reply that arrives at once still finds it. If the
  // send is refused, the result is false and the queued request is left to time out.
  return webSocket_->sendData(data);
}

void TVQGameChatClient::onReceiveAction(const std::string& action, const std::string&, Handler handler) {
  handlers_[action] = std::move(handler);
}

bool TVQGameChatClient::sendData(const std::string& data) { return isOpened() && webSocket_->sendData(data); }

size_t TVQGameChatClient::waitingCount(const std::string& action) const {
  auto it = waiting_.find(action);
  return it == waiting_.end() ? 0 : it->second.size();
}

void TVQGameChatClient::receiveMessage(const std::string& message, bool binary) {
  // Binary frames are dropped; only text frames are parsed.
  if (binary) return;
  auto parsed = NSDictionaryTVQUtilities::dictionaryWithJSONString(message);
  if (!parsed || !parsed->is_object()) return;
  const json& reply = *parsed;
  long code = chatReplyCode(reply);
  std::string action = parseTextForKey(reply, "action").value_or("");
  // Code 0 goes to normal dispatch. Any other code, whether or not the action has the "result_"
  // prefix, takes the failure path, which first shows a notice.
  if (code == 0) {
    parseAction(action, reply);
    return;
  }
  deliverFailure(action, reply, code, parseTextForKey(reply, "msg").value_or(""));
}

void TVQGameChatClient::deliverFailure(const std::string& action, const json& reply, long code,
                                       const std::string& msg) {
  // A refusal always says so: its own words, or the app's sentence without them.
  showTextNoticeOnKeyWindow(failureText(msg));
  // Only replies carry the prefix, so a failed push is shown but delivered to no one. For example,
  // "result_login_member" pops the oldest waiting "login_member" callback.
  if (action.rfind(kReplyPrefix, 0) != 0) return;
  std::string name = action.substr(std::char_traits<char>::length(kReplyPrefix));
  auto it = waiting_.find(name);
  if (it == waiting_.end() || it->second.empty()) return;
  auto callback = std::move(it->second.front());
  it->second.pop_front();
  // The slot is not emptied here because it has already left the queue; the timeout's weak pointer
  // expires once this local copy goes away.
  if (callback && *callback) (*callback)(name, reply, base::Error(kTVQResponseErrorDomain, code, msg));
}

void TVQGameChatClient::parseAction(const std::string& action, const json& dataDic) {
  // rfind from position 0 works as a prefix test: it can match only at the start.
  if (action.rfind(kReplyPrefix, 0) == 0) {
    std::string name = action.substr(std::char_traits<char>::length(kReplyPrefix));
    auto it = waiting_.find(name);
    if (it == waiting_.end() || it->second.empty()) return;
    auto callback = std::move(it->second.front());
    it->second.pop_front();
    if (callback && *callback) (*callback)(name, dataDic, std::nullopt);
    return;
  }
  auto it = handlers_.find(action);
  if (it == handlers_.end() || !it->second) return;
  auto handler = it->second;  // a handler may replace itself
  handler(action, dataDic);
}

std::shared_ptr<BHChatKitClient> BHChatKitClient::initWithHost(const std::string& host, unsigned short port) {
  return std::make_shared<BHChatKitClient>(host, port);
}

bool BHChatKitClient::isConnected() const {
  return webSocket_ && webSocket_->readyState() == net::WebSocket::Open;
}

void BHChatKitClient::socketConnectHost() {
  cutOffSocket();
  // Any earlier socket is closed and replaced, so a repeated call starts a fresh connection.
  webSocket_ = net::WebSocket::create("ws://" + host_ + ":" + std::to_string(port_));
  webSocket_->open();
}

void BHChatKitClient::cutOffSocket() {
  if (webSocket_) webSocket_->close();
}

std::string BHChatKitClient::flatMessage(const std::string& action, const json& param) {
  // A non-object parameter is dropped, and "action" overwrites a parameter of the same name:
  // {"x":1} with action "ping" becomes {"action":"ping","x":1}.
  json message = param.is_object() ? param : json::object();
  message["action"] = action;
  return message.dump();
}

bool BHChatKitClient::sendAction(const std::string& action, const json& param) {
  return isConnected() && webSocket_->sendData(flatMessage(action, param));
}
