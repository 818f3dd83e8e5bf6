#pragma once
// A websocket client (ws and wss; an http or https address means the same). TLS peers are
// verified like every other connection of the platform. The delegate hears of the opening,
// each message, a failure, the close and pongs, on the main queue. Nothing reconnects by
// itself: a closed socket stays closed, and a new connection is a new WebSocket.
#include <atomic>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/net/request.h"

namespace net {

class WebSocket;

class WebSocketDelegate {
 public:
  virtual ~WebSocketDelegate() = default;
  virtual void webSocketDidOpen(WebSocket&) {}
  // A text message (UTF-8) or, with `binary`, a data message.
  virtual void webSocketDidReceiveMessage(WebSocket&, const std::string& /*message*/, bool /*binary*/) {}
  // The connection could not be made or broke; the socket is closed.
  virtual void webSocketDidFail(WebSocket&, const base::Error&) {}
  // The close handshake ended (`wasClean`), started by either side.
  virtual void webSocketDidClose(WebSocket&, int /*code*/, const std::string& /*reason*/, bool /*wasClean*/) {}
  virtual void webSocketDidReceivePong(WebSocket&, const std::string& /*payload*/) {}
};

class WebSocket : public std::enable_shared_from_this<WebSocket> {
 public:
  enum ReadyState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
  // The code sent by close() when the caller gives none.
  static constexpr int kNormalClosure = 1000;

  // A socket for the address, not yet open (Connecting). `headers` go with the handshake.
  static std::shared_ptr<WebSocket> create(const std::string& url, HeaderFields headers = {});
  ~WebSocket();

  void setDelegate(std::weak_ptr<WebSocketDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& url() const { return url_; }
  ReadyState readyState() const { return static_cast<ReadyState>(state_.load()); }

  // Connects and makes the handshake. Once only.
  void open();
  // Starts the close handshake (or abandons a connection still being made). Messages sent
  // before go out first.
  void close(int code = kNormalClosure, const std::string& reason = {});
  // Queue a text, data or ping frame; false (nothing sent) unless the socket is open.
  bool send(const std::string& text);
  bool sendData(const std::string& bytes);
  bool sendPing(const std::string& payload = {});

 private:
  friend struct WebSocketAccess;
  struct Impl;
  explicit WebSocket(std::string url, HeaderFields headers);

  std::string url_;
  HeaderFields headers_;
  std::weak_ptr<WebSocketDelegate> delegate_;
  std::atomic<int> state_{Connecting};
  bool opened_ = false;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
