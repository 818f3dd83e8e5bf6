// One connection of the request loop (exchange.h) over bytes in memory, and the websocket it
// may become (websocket_session.h): HttpServer::serveInMemory.
#include <algorithm>
#include <utility>
#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include "services/core/http/exchange.h"
#include "services/core/http/websocket_session.h"

namespace services::http_internal {

// A stream whose reads give its parts in order, a piece at a time (no read takes bytes of two
// parts), then the end of the stream, and whose writes are kept. It is its own lowest layer:
// deadlines, shutdowns and closes do nothing.
class MemoryStream {
 public:
  using executor_type = net::any_io_executor;

  struct Socket {
    void shutdown(tcp::socket::shutdown_type, error_code&) {}
    void close(error_code&) {}
  };

  // `timeOnly` turns true once a read met the end of the stream (set by runWebSocket too).
  MemoryStream(executor_type executor, std::vector<std::string_view> parts, std::size_t piece, std::string& output,
               bool& timeOnly)
      : executor_(std::move(executor)), parts_(std::move(parts)), piece_(std::max<std::size_t>(piece, 1)),
        output_(&output), timeOnly_(&timeOnly) {}

  executor_type get_executor() { return executor_; }
  // From now on the connection waits only for time when nothing is ready to run.
  void waitsOnlyForTime() { *timeOnly_ = true; }
  template <class Duration>
  void expires_after(Duration) {}
  void expires_never() {}
  Socket& socket() { return socket_; }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return net::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const MutableBuffers& into) {
          error_code ec;
          std::size_t count = 0;
          while (!parts_.empty() && parts_.front().empty()) parts_.erase(parts_.begin());
          if (parts_.empty()) {
            ec = net::error::eof;
            *timeOnly_ = true;
          } else {
            std::string_view& part = parts_.front();
            count = net::buffer_copy(into, net::buffer(part.data(), std::min(piece_, part.size())));
            part.remove_prefix(count);
          }
          net::post(executor_, beast::bind_front_handler(std::move(handler), ec, count));
        },
        token, buffers);
  }

  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return net::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const ConstBuffers& from) {
          std::size_t count = 0;
          for (auto buffer : beast::buffers_range_ref(from)) {
            output_->append(static_cast<const char*>(buffer.data()), buffer.size());
            count += buffer.size();
          }
          net::post(executor_, beast::bind_front_handler(std::move(handler), error_code(), count));
        },
        token, buffers);
  }

 private:
  executor_type executor_;
  std::vector<std::string_view> parts_;
  std::size_t piece_;
  std::string* output_;
  bool* timeOnly_;
  Socket socket_;
};

// Closing the websocket's stream does nothing: the stream ends with its parts.
void beast_close_socket(MemoryStream&) {}

// Tearing the websocket down takes nothing more: the stream ends with its parts.
void teardown(beast::role_type, MemoryStream&, error_code& ec) { ec = {}; }

template <class Handler>
void async_teardown(beast::role_type, MemoryStream& stream, Handler&& handler) {
  net::post(stream.get_executor(), beast::bind_front_handler(std::forward<Handler>(handler), error_code()));
}

// A websocket's reads and writes over memory never wait: what waits is one of its time-outs.
net::awaitable<void> runWebSocket(MemoryStream stream, HttpRequest upgrade, Request request,
                                  const WebSocketHandlers& handlers, Service& service, ConnectionSlot& slot) {
  stream.waitsOnlyForTime();
  return webSocketSession(std::move(stream), std::move(upgrade), std::move(request), handlers, service, slot);
}

}  // namespace services::http_internal

namespace services {

std::string HttpServer::serveInMemory(Service& service, std::string_view request, std::size_t piece,
                                      std::string_view afterwards) {
  namespace internal = http_internal;
  std::string output;
  internal::Shared shared(service);
  shared.budget = 1;
  const internal::tcp::endpoint remote(internal::net::ip::make_address("127.0.0.1"), 40000);
  bool timeOnly = false;
  {
    // Declared after what the connection uses: what is still waiting when the loop below
    // stops is destroyed with it, first.
    internal::net::io_context ioc;
    internal::net::co_spawn(
        ioc,
        [&]() -> internal::net::awaitable<void> {
          internal::MemoryStream stream(ioc.get_executor(), {request, afterwards}, piece, output, timeOnly);
          internal::ConnectionSlot slot(shared, remote, [] {});
          co_await internal::exchange(stream, remote, shared, slot);
        },
        internal::ContainFailure{service.name() + " in-memory connection"});
    // Once the client's bytes have ended, or the connection became a websocket, nothing
    // waits but for time: with nothing ready to run, what still waits is a time-out (of the
    // websocket's closing handshake, its idle time, a header), and the connection is over.
    // Before that, a reply's deliberate delay is waited for.
    while (!ioc.stopped()) {
      if (ioc.poll() > 0) continue;
      if (timeOnly || ioc.run_one() == 0) break;
    }
  }
  return output;
}

}  // namespace services
