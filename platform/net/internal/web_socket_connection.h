#pragma once
// The connection under a net::WebSocket, kept apart so that web_socket.cpp never sees Beast:
// the plain (ws) and secure (wss) connections are compiled in web_socket_plain.cpp and
// web_socket_tls.cpp. Included only by the websocket sources.
#include <functional>
#include <memory>
#include <string>

#include "platform/base/error.h"
#include "platform/net/request.h"
#include "platform/net/url.h"

namespace net::internal {

// What the connection reports; delivered on its own thread to the sink it was opened with.
struct WebSocketEvent {
  enum Kind { Opened, Message, Failed, Closed, Pong } kind;
  explicit WebSocketEvent(Kind kind, std::string data = {}) : kind(kind), data(std::move(data)) {}
  std::string data;
  bool binary = false;
  int code = 0;
  bool clean = false;
  base::Error error;
};

struct WebSocketOutgoing {
  enum Kind { Text, Binary, Ping, Close } kind;
  std::string data;
  int code = 0;
};

using WebSocketEventSink = std::function<void(WebSocketEvent)>;

// Connects, hand-shakes and then reads and writes on a thread of its own. Dropping it stops
// the thread; whatever is still pending (a close handshake, a timer) is dropped with it.
class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  // Queues a frame; frames go out in order once the socket is open.
  virtual void enqueue(WebSocketOutgoing item) = 0;
  // Gives the connection up without a close handshake; nothing more is reported.
  virtual void abort() = 0;
};

std::unique_ptr<WebSocketConnection> openPlainWebSocketConnection(const URL& url, const HeaderFields& headers,
                                                                  WebSocketEventSink sink);
std::unique_ptr<WebSocketConnection> openSecureWebSocketConnection(const URL& url, const HeaderFields& headers,
                                                                   WebSocketEventSink sink);

}  // namespace net::internal
