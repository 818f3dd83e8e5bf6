#pragma once
// The chat server's websocket and its JSON actions.
//
// The app sends {"action": name, "data": {...}} as compact JSON in one binary message. The
// server sends text messages, each a JSON object {"code", "msg", "action", "data"}: "code" 0
// (or absent) is success; "action" is "result_" + the request's action for a reply, or the
// name of a push ("add_friend", "del_friend").
//
// Replies are matched to requests in the order they were sent, per action: each reply goes
// to the oldest request of its action still waiting. A reply whose "code" is not 0 shows its
// "msg" ("网络不给力" without one) as a text notice on the key window and goes to that request's callback with the
// error (domain kTVQResponseErrorDomain, the reply's code, the "msg" as description). A push goes to
// the handler registered under its name, which stays until replaced. Binary messages, text
// that is no JSON object, and replies nobody waits for are ignored.
//
// Every event arrives on the main queue. A request whose reply has not come within
// kReplyDeadline gets the "timed out" network error (its reply, should it come later, is
// dropped); when the websocket closes or fails, or close() is called, every request still
// waiting gets the "connection lost" network error, so that nobody waits for a reply that
// cannot come.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"
#include "platform/net/web_socket.h"

class TVQGameChatClient : public std::enable_shared_from_this<TVQGameChatClient> {
 public:
  static constexpr const char* kReplyPrefix = "result_";
  // Seconds a request waits for its reply: as long as the chat's HTTP requests wait.
  static constexpr double kReplyDeadline = 10;

  // A request's callback: (the action without "result_", the whole reply, the error of a
  // reply whose code is not 0).
  using Callback = std::function<void(const std::string& action, const nlohmann::json& reply,
                                      const std::optional<base::Error>& error)>;
  // A push's handler: (the push's action, the whole push).
  using Handler = std::function<void(const std::string& action, const nlohmann::json& push)>;

  // A client for the address (an http address means an unencrypted websocket, https a TLS
  // one); not yet open.
  static std::shared_ptr<TVQGameChatClient> initWithUrlString(const std::string& url);
  ~TVQGameChatClient();

  void connectToServer();
  // Closes the websocket; the requests waiting for replies get the "connection lost" error
  // (or, with `answerWaiting` off, are forgotten without a call); the session handler hears
  // nothing of it.
  void close(bool answerWaiting = true);
  // The websocket is open.
  bool isOpened() const;
  const std::shared_ptr<net::WebSocket>& webSocket() const { return webSocket_; }
  const std::string& urlString() const { return urlString_; }

  // Queues the callback (may be empty) behind the action's waiting requests, then sends the
  // serialised envelope. When the websocket is not open nothing is sent: the callback gets
  // the "connection lost" network error at once and the answer is false.
  bool sendAction(const std::string& action, const std::string& data, Callback callback);
  // Registers the handler of a push, replacing an earlier one. `data` is not read.
  void onReceiveAction(const std::string& action, const std::string& data, Handler handler);
  // Hears once the websocket opened (true), and once it failed or closed (false).
  void setSessionHandler(std::function<void(bool open)> handler) { sessionHandler_ = std::move(handler); }
  // Sends bytes as they are; false when the websocket is not open.
  bool sendData(const std::string& data);

  // One message from the server (public for the tests of its forms).
  void receiveMessage(const std::string& message, bool binary);
  // Dispatches a reply or a push whose code is 0 (public for the tests).
  void parseAction(const std::string& action, const nlohmann::json& dataDic);
  // Requests of the action still waiting for their replies (those timed out included: their
  // replies are still owed).
  size_t waitingCount(const std::string& action) const;

 private:
  struct Listener;
  explicit TVQGameChatClient(std::string url);
  void deliverFailure(const std::string& action, const nlohmann::json& reply, long code, const std::string& msg);
  // Ends every waiting request with the "connection lost" error, oldest action first.
  void failWaiting();
  // The websocket failed or closed: the waiting requests end, and the session handler hears.
  void sessionEnded();

  std::string urlString_;
  std::shared_ptr<net::WebSocket> webSocket_;
  std::shared_ptr<Listener> listener_;
  // Per action, the callbacks of the requests in the order sent; one emptied when its request
  // timed out or was answered otherwise.
  std::map<std::string, std::deque<std::shared_ptr<Callback>>> waiting_;
  std::map<std::string, Handler> handlers_;
  std::function<void(bool)> sessionHandler_;
};

// A second, flat-message client that no screen creates: {"action": name, ...params}.
class BHChatKitClientDelegate {
 public:
  virtual ~BHChatKitClientDelegate() = default;
  virtual void didConnectSuccess() = 0;
  virtual void didReceiveMsg(const nlohmann::json& message) = 0;
};

class BHChatKitClient {
 public:
  BHChatKitClient(std::string host, unsigned short port) : host_(std::move(host)), port_(port) {}
  static std::shared_ptr<BHChatKitClient> initWithHost(const std::string& host, unsigned short port);

  std::weak_ptr<BHChatKitClientDelegate> delegate;
  const std::string& host() const { return host_; }
  unsigned short port() const { return port_; }
  const std::shared_ptr<net::WebSocket>& webSocket() const { return webSocket_; }

  // Whether the websocket is open (false before socketConnectHost).
  bool isConnected() const;
  // Creates the websocket for "ws://host:port" and opens it.
  void socketConnectHost();
  // Closes the websocket.
  void cutOffSocket();
  // The parameters with "action" set, as compact JSON in one binary message; false when not
  // open.
  bool sendAction(const std::string& action, const nlohmann::json& param);
  // The flat message sendAction sends.
  static std::string flatMessage(const std::string& action, const nlohmann::json& param);

 private:
  std::string host_;
  unsigned short port_ = 0;
  std::shared_ptr<net::WebSocket> webSocket_;
};
