/*
 * Serves one TLS connection: a connection slot whose close callback shuts the raw socket, a
 * handshake under its own deadline, then the shared request loop. Unless the connection became a
 * websocket, it ends with a TLS shutdown bounded to two seconds.
 */
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "services/core/http/exchange.h"

namespace services::http_internal {

net::awaitable<void> serveSecure(tcp::socket socket, tcp::endpoint remote, Shared& shared) {
  SecureStream stream(std::move(socket), *shared.tls);
  ConnectionSlot slot(shared, remote, [&stream] {
    error_code ignored;
    beast::get_lowest_layer(stream).socket().close(ignored);
  });
  // Marked waiting, a slow handshake is one the server may close to make room.
  slot.waiting(true);
  beast::get_lowest_layer(stream).expires_after(kHandshakeTimeout);
  error_code ec;
  co_await stream.async_handshake(net::ssl::stream_base::server, awaitable(ec));
  if (ec) co_return;
  if (co_await exchange(stream, remote, shared, slot)) co_return;
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(2));
  co_await stream.async_shutdown(awaitable(ec));
}

}  // namespace services::http_internal
