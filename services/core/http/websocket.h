#pragma once
// Inside the HTTP server only: a websocket after its upgrade request, on the server's thread,
// until it closes (websocket_plain.cpp, websocket_tls.cpp).
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "services/core/http/messages.h"
#include "services/core/router.h"

namespace services {

class Service;

namespace http_internal {

class ConnectionSlot;

using PlainStream = boost::beast::tcp_stream;
using SecureStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// `slot` is the connection's place among the server's; it outlives the session.
boost::asio::awaitable<void> runWebSocket(PlainStream stream, HttpRequest upgrade, Request request,
                                          const WebSocketHandlers& handlers, Service& service, ConnectionSlot& slot);
boost::asio::awaitable<void> runWebSocket(SecureStream stream, HttpRequest upgrade, Request request,
                                          const WebSocketHandlers& handlers, Service& service, ConnectionSlot& slot);

}  // namespace http_internal
}  // namespace services
