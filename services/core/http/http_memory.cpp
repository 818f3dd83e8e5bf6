// One connection of the request loop (exchange.h) over bytes in memory: HttpServer::serveInMemory.
#include <algorithm>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include "services/core/http/exchange.h"

namespace services::http_internal {

// A stream whose reads give the request a piece at a time, then the end of the stream, and
// whose writes are kept. It is its own lowest layer: deadlines and shutdowns do nothing.
class MemoryStream {
 public:
  using executor_type = net::any_io_executor;

  struct Socket {
    void shutdown(tcp::socket::shutdown_type, error_code&) {}
  };

  MemoryStream(executor_type executor, std::string_view input, std::size_t piece, std::string& output)
      : executor_(std::move(executor)), input_(input), piece_(std::max<std::size_t>(piece, 1)), output_(&output) {}

  executor_type get_executor() { return executor_; }
  template <class Duration>
  void expires_after(Duration) {}
  Socket& socket() { return socket_; }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return net::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const MutableBuffers& into) {
          error_code ec;
          std::size_t count = 0;
          if (input_.empty()) {
            ec = net::error::eof;
          } else {
            count = net::buffer_copy(into, net::buffer(input_.data(), std::min(piece_, input_.size())));
            input_.remove_prefix(count);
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
  std::string_view input_;
  std::size_t piece_;
  std::string* output_;
  Socket socket_;
};

// A websocket over memory is not served: the upgrade ends the connection.
net::awaitable<void> runWebSocket(MemoryStream, HttpRequest, Request, const WebSocketHandlers&, Service&,
                                  ConnectionSlot&) {
  co_return;
}

}  // namespace services::http_internal

namespace services {

std::string HttpServer::serveInMemory(Service& service, std::string_view request, std::size_t piece) {
  namespace internal = http_internal;
  internal::net::io_context ioc;
  std::string output;
  internal::Shared shared(service);
  shared.budget = 1;
  const internal::tcp::endpoint remote(internal::net::ip::make_address("127.0.0.1"), 40000);
  internal::net::co_spawn(
      ioc,
      [&]() -> internal::net::awaitable<void> {
        internal::MemoryStream stream(ioc.get_executor(), request, piece, output);
        internal::ConnectionSlot slot(shared, remote, [] {});
        co_await internal::exchange(stream, remote, shared, slot);
      },
      internal::ContainFailure{service.name() + " in-memory connection"});
  ioc.run();
  return output;
}

}  // namespace services
