/*
 * Instantiates the shared websocket session template for the TLS stream, so the rest of the server
 * gets one plain function that forwards every argument unchanged.
 */
#include <boost/beast/websocket/ssl.hpp>

#include "services/core/http/websocket_session.h"

namespace services::http_internal {

net::awaitable<void> runWebSocket(SecureStream stream, HttpRequest upgrade, Request request,
                                  const WebSocketHandlers& handlers, Service& service, ConnectionSlot& slot) {
  return webSocketSession(std::move(stream), std::move(upgrade), std::move(request), handlers, service, slot);
}

}  // namespace services::http_internal
