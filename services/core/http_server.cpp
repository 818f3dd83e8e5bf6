#include "services/core/http_server.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/base/log.h"
#include "services/core/certificates.h"
#include "services/core/request.h"
#include "services/core/service.h"

namespace services {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr auto kIdleTimeout = std::chrono::seconds(60);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
constexpr std::uint64_t kBodyLimit = 64ull * 1024 * 1024;
constexpr std::uint32_t kHeaderLimit = 64 * 1024;

auto awaitable(error_code& ec) { return net::redirect_error(net::use_awaitable, ec); }

template <class Stream>
constexpr bool isSecure = !std::is_same_v<Stream, beast::tcp_stream>;

Request makeRequest(const http::request<http::string_body>& message, const std::string& service,
                    const tcp::endpoint& remote) {
  Request request;
  request.service = service;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  auto question = request.target.find('?');
  request.path = percentDecode(std::string_view(request.target).substr(0, question), false);
  if (question != std::string::npos) {
    request.rawQuery = request.target.substr(question + 1);
    request.query = parseQuery(request.rawQuery);
  }
  for (const auto& field : message) {
    auto rawName = field.name_string();
    std::string name = lowercase(std::string_view(rawName.data(), rawName.size()));
    auto& value = request.headers[name];
    value += (value.empty() ? "" : ", ") + std::string(field.value());
  }
  request.body = message.body();
  request.remoteAddress = remote.address().to_string();
  request.fromLoopback = remote.address().is_loopback();
  return request;
}

http::response<http::string_body> makeResponse(const Reply& reply, unsigned version, bool keepAlive,
                                               bool head) {
  http::response<http::string_body> response;
  response.version(version);
  response.result(static_cast<unsigned>(reply.status >= 100 && reply.status <= 999 ? reply.status : 500));
  response.set(http::field::server, "kestrel-services");
  if (!reply.contentType.empty()) response.set(http::field::content_type, reply.contentType);
  for (const auto& [name, value] : reply.headers) response.insert(name, value);
  response.keep_alive(keepAlive);
  if (head || reply.declaredLength) {
    response.content_length(reply.declaredLength.value_or(reply.body.size()));
  } else {
    response.body() = reply.body;
    response.prepare_payload();
  }
  return response;
}

net::awaitable<void> wait(double seconds) {
  if (seconds <= 0) co_return;
  net::steady_timer timer(co_await net::this_coro::executor);
  timer.expires_after(std::chrono::duration_cast<net::steady_timer::duration>(std::chrono::duration<double>(seconds)));
  error_code ec;
  co_await timer.async_wait(awaitable(ec));
}

// The connection-side of an open websocket, on the server's thread.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  struct Outgoing {
    enum Kind { Text, Binary, Close } kind;
    std::string data;
    int code = 1000;
  };
  virtual ~Connection() = default;
  virtual void enqueue(Outgoing item) = 0;
  virtual net::any_io_executor executor() = 0;
};

// What handlers hold: sends from any thread are posted to the connection's thread; after the
// connection is gone they do nothing.
class Handle final : public WebSocket {
 public:
  Handle(std::weak_ptr<Connection> connection, Request request)
      : connection_(std::move(connection)), request_(std::move(request)) {}
  const Request& request() const override { return request_; }
  void sendText(std::string text) override { post({Connection::Outgoing::Text, std::move(text)}); }
  void sendBinary(std::string data) override { post({Connection::Outgoing::Binary, std::move(data)}); }
  void close(int code, std::string reason) override {
    post({Connection::Outgoing::Close, std::move(reason), code});
  }

 private:
  void post(Connection::Outgoing item) {
    if (auto connection = connection_.lock()) {
      net::post(connection->executor(), [connection, item = std::move(item)]() mutable {
        connection->enqueue(std::move(item));
      });
    }
  }
  std::weak_ptr<Connection> connection_;
  Request request_;
};

template <class Stream>
class SocketConnection final : public Connection {
 public:
  SocketConnection(Stream stream, Service& service) : ws(std::move(stream)), service_(service) {}

  websocket::stream<Stream> ws;
  bool closed = false;

  net::any_io_executor executor() override { return ws.get_executor(); }

  void enqueue(Outgoing item) override {
    if (closed || closeQueued_) return;
    if (item.kind != Outgoing::Close) {
      if (auto code = service_.takeWebSocketClose()) item = Outgoing{Outgoing::Close, "fault injected", *code};
    }
    if (item.kind == Outgoing::Close) closeQueued_ = true;
    queue_.push_back(std::move(item));
    if (!writing_) {
      writing_ = true;
      net::co_spawn(ws.get_executor(), drain(std::static_pointer_cast<SocketConnection>(shared_from_this())),
                    net::detached);
    }
  }

 private:
  static net::awaitable<void> drain(std::shared_ptr<SocketConnection> self) {
    while (!self->queue_.empty() && !self->closed) {
      Outgoing item = std::move(self->queue_.front());
      self->queue_.pop_front();
      error_code ec;
      if (item.kind == Outgoing::Close) {
        websocket::close_reason reason(static_cast<websocket::close_code>(item.code), item.data);
        co_await self->ws.async_close(reason, awaitable(ec));
        break;
      }
      self->ws.binary(item.kind == Outgoing::Binary);
      co_await self->ws.async_write(net::buffer(item.data), awaitable(ec));
      if (ec) break;
    }
    self->writing_ = false;
  }

  Service& service_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool closeQueued_ = false;
};

}  // namespace

struct HttpServer::Impl {
  Impl(Service& service) : service(service) {}

  Service& service;
  std::unique_ptr<ssl::context> tls;  // declared before the io_context, so that it outlives the streams
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::string host;
  unsigned short port = 0;
  std::atomic<bool> stopped{false};

  net::awaitable<void> acceptLoop();
  net::awaitable<void> serveSecure(tcp::socket socket, tcp::endpoint remote);
  template <class Stream>
  net::awaitable<void> serve(Stream stream, tcp::endpoint remote);
  template <class Stream>
  net::awaitable<void> runWebSocket(Stream stream, http::request<http::string_body> upgrade, Request request,
                                    const WebSocketHandlers& handlers);
};

net::awaitable<void> HttpServer::Impl::acceptLoop() {
  for (;;) {
    error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(awaitable(ec));
    if (ec) {
      if (ec == net::error::operation_aborted || !acceptor.is_open()) co_return;
      continue;
    }
    error_code ignored;
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    if (tls) {
      net::co_spawn(ioc, serveSecure(std::move(socket), remote), net::detached);
    } else {
      net::co_spawn(ioc, serve(beast::tcp_stream(std::move(socket)), remote), net::detached);
    }
  }
}

net::awaitable<void> HttpServer::Impl::serveSecure(tcp::socket socket, tcp::endpoint remote) {
  beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), *tls);
  beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
  error_code ec;
  co_await stream.async_handshake(ssl::stream_base::server, awaitable(ec));
  if (ec) co_return;
  co_await serve(std::move(stream), remote);
}

template <class Stream>
net::awaitable<void> HttpServer::Impl::serve(Stream stream, tcp::endpoint remote) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kBodyLimit);
    parser.header_limit(kHeaderLimit);
    beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
    error_code ec;
    co_await http::async_read_header(stream, buffer, parser, awaitable(ec));
    if (ec) break;
    // Clients that wait for leave to send a large body (curl does) get it at once.
    if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
      http::response<http::empty_body> proceed(http::status::continue_, parser.get().version());
      co_await http::async_write(stream, proceed, awaitable(ec));
      if (ec) break;
    }
    if (!parser.is_done()) {
      beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
      co_await http::async_read(stream, buffer, parser, awaitable(ec));
      if (ec) break;
    }
    http::request<http::string_body> message = parser.release();
    Request request = makeRequest(message, service.name(), remote);

    if (websocket::is_upgrade(message)) {
      if (const WebSocketHandlers* handlers = service.webSocket(request)) {
        co_await runWebSocket(std::move(stream), std::move(message), std::move(request), *handlers);
        co_return;
      }
    }

    Service::Answer answer = service.respond(request);
    co_await wait(answer.reply.delaySeconds);
    const bool head = message.method() == http::verb::head;
    auto response = makeResponse(answer.reply, message.version(), message.keep_alive() && !answer.truncate, head);
    if (answer.truncate) {
      // The full length is declared but half the body goes out, then the connection drops.
      if (answer.reply.body.empty()) response.content_length(1);
      response.body().resize(answer.reply.body.size() / 2);
    }
    beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
    co_await http::async_write(stream, response, awaitable(ec));
    if (ec) co_return;
    if (answer.truncate) {
      beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ec);
      co_return;
    }
    if (!response.keep_alive()) break;
  }
  error_code ec;
  if constexpr (isSecure<Stream>) {
    beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(5));
    co_await stream.async_shutdown(awaitable(ec));
  } else {
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  }
}

template <class Stream>
net::awaitable<void> HttpServer::Impl::runWebSocket(Stream stream, http::request<http::string_body> upgrade,
                                                    Request request, const WebSocketHandlers& handlers) {
  beast::get_lowest_layer(stream).expires_never();
  auto connection = std::make_shared<SocketConnection<Stream>>(std::move(stream), service);
  connection->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  connection->ws.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "kestrel-services"); }));
  error_code ec;
  co_await connection->ws.async_accept(upgrade, awaitable(ec));
  if (ec) co_return;
  base::log::info("kestrel-services", service.name() + " websocket " + request.path + " opened");
  std::shared_ptr<WebSocket> handle = std::make_shared<Handle>(connection, std::move(request));

  auto call = [&](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      base::log::error("kestrel-services", service.name() + " websocket handler failed: " + e.what());
    } catch (...) {
    }
  };
  if (handlers.onOpen) call([&] { handlers.onOpen(handle); });
  for (;;) {
    beast::flat_buffer buffer;
    co_await connection->ws.async_read(buffer, awaitable(ec));
    if (ec) break;
    if (handlers.onMessage) {
      std::string data = beast::buffers_to_string(buffer.data());
      bool binary = connection->ws.got_binary();
      call([&] { handlers.onMessage(handle, data, binary); });
    }
  }
  connection->closed = true;
  if (handlers.onClose) call([&] { handlers.onClose(handle); });
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() { stop(); }

std::unique_ptr<HttpServer> HttpServer::start(Service& service, const std::string& host, unsigned short port,
                                              const TlsFiles* tls, base::Error* error) {
  auto impl = std::make_unique<Impl>(service);
  auto fail = [&](const std::string& message) -> std::unique_ptr<HttpServer> {
    if (error) *error = base::Error("kestrel-services.server", 1, service.name() + ": " + message);
    return nullptr;
  };
  if (service.tls()) {
    if (!tls) return fail("no certificate");
    impl->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    error_code ec;
    impl->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                           ec);
    impl->tls->use_certificate_chain_file(tls->serverCertificate, ec);
    if (!ec) impl->tls->use_private_key_file(tls->serverKey, ssl::context::pem, ec);
    if (ec) return fail("cannot load the certificate: " + ec.message());
  }
  error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) return fail("bad address " + host);
  tcp::endpoint endpoint(address, port);
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  impl->host = host;
  impl->port = impl->acceptor.local_endpoint().port();
  Impl* raw = impl.get();
  net::co_spawn(impl->ioc, raw->acceptLoop(), net::detached);
  impl->thread = std::thread([raw] { raw->ioc.run(); });
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

void HttpServer::stop() {
  if (!impl_ || impl_->stopped.exchange(true)) return;
  impl_->ioc.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  error_code ec;
  impl_->acceptor.close(ec);
}

unsigned short HttpServer::port() const { return impl_->port; }

std::string HttpServer::baseAddress() const {
  std::string host = impl_->host.find(':') != std::string::npos ? "[" + impl_->host + "]" : impl_->host;
  return std::string(impl_->service.tls() ? "https" : "http") + "://" + host + ":" + std::to_string(impl_->port) + "/";
}

}  // namespace services
