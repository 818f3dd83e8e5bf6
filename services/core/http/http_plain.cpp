#include <boost/beast/core/tcp_stream.hpp>

#include "services/core/http/exchange.h"

namespace services::http_internal {

net::awaitable<void> servePlain(tcp::socket socket, tcp::endpoint remote, Shared& shared) {
  PlainStream stream(std::move(socket));
  ConnectionSlot slot(shared, remote, [&stream] {
    error_code ignored;
    stream.socket().close(ignored);
  });
  if (co_await exchange(stream, remote, shared, slot)) co_return;
  // Half-close, then read what the peer still sends (briefly), so that a refusal sent before
  // its body was read is not lost to a reset.
  error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream.expires_after(std::chrono::seconds(2));
  char sink[16 * 1024];
  for (std::size_t drained = 0; !ec && drained < 1024 * 1024;) {
    drained += co_await stream.async_read_some(net::buffer(sink), awaitable(ec));
  }
}

}  // namespace services::http_internal
