// The plain (ws) websocket connection: Beast over a TCP stream.
#include "platform/net/internal/web_socket_session.h"

namespace net::internal {

std::unique_ptr<WebSocketConnection> openPlainWebSocketConnection(const URL& url, const HeaderFields& headers,
                                                                  WebSocketEventSink sink) {
  return std::make_unique<BeastWebSocketConnection<false>>(url, headers, std::move(sink), nullptr);
}

}  // namespace net::internal
