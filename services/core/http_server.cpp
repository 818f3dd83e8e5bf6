#include "services/core/http_server.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/base/log.h"
#include "services/core/certificates.h"
#include "services/core/http/shared.h"
#include "services/core/service.h"

namespace services {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace http_internal {
namespace {

std::atomic<std::uint64_t> bodyBytesHeld{0};

}  // namespace

BodyReservation::BodyReservation(std::uint64_t bytes) {
  std::uint64_t held = bodyBytesHeld.load();
  do {
    if (bytes > HttpServer::kBodyBudget - held) return;
  } while (!bodyBytesHeld.compare_exchange_weak(held, held + bytes));
  bytes_ = bytes;
}

BodyReservation::~BodyReservation() {
  if (bytes_) bodyBytesHeld -= *bytes_;
}

void Shared::countAcceptFailure() {
  {
    std::lock_guard lock(mutex);
    ++acceptFailures;
  }
  changed.notify_all();
}

}  // namespace http_internal

namespace {

// Failures that last until something else gives descriptors or memory back.
bool isExhaustion(const error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  int value = ec.value();
  return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

constexpr auto kFirstBackOff = std::chrono::milliseconds(50);
constexpr auto kLongestBackOff = std::chrono::milliseconds(1000);
constexpr auto kFullPoll = std::chrono::milliseconds(20);

}  // namespace

struct HttpServer::Impl {
  explicit Impl(Service& service) : service(service), shared(service) {}

  Service& service;
  // Declared before the io_context, so that they outlive the connections it holds.
  std::unique_ptr<ssl::context> tls;
  http_internal::Shared shared;
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::string host;
  unsigned short port = 0;
  std::atomic<bool> stopped{false};

  net::awaitable<void> acceptLoop();
};

net::awaitable<void> HttpServer::Impl::acceptLoop() {
  net::steady_timer pause(ioc);
  auto backOff = kFirstBackOff;
  for (;;) {
    error_code ec;
    // At the connection cap, further clients wait in the backlog until one leaves.
    while (shared.openConnections.load() >= kMaxConnections && acceptor.is_open()) {
      pause.expires_after(kFullPoll);
      co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
    }
    tcp::socket socket = co_await acceptor.async_accept(net::redirect_error(net::use_awaitable, ec));
    if (ec) {
      if (ec == net::error::operation_aborted || !acceptor.is_open()) co_return;
      if (!isExhaustion(ec)) continue;  // that one connection failed; the next may not
      shared.countAcceptFailure();
      base::log::error("kestrel-services", service.name() + " cannot accept: " + ec.message() + "; pausing");
      pause.expires_after(backOff);
      co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
      backOff = std::min(backOff * 2, kLongestBackOff);
      continue;
    }
    backOff = kFirstBackOff;
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    if (tls) {
      net::co_spawn(ioc, http_internal::serveSecure(std::move(socket), remote, shared), net::detached);
    } else {
      net::co_spawn(ioc, http_internal::servePlain(std::move(socket), remote, shared), net::detached);
    }
  }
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
    impl->shared.tls = impl->tls.get();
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

std::uint64_t HttpServer::acceptFailures() const {
  std::lock_guard lock(impl_->shared.mutex);
  return impl_->shared.acceptFailures;
}

bool HttpServer::waitForAcceptFailures(std::uint64_t count, double seconds) const {
  std::unique_lock lock(impl_->shared.mutex);
  return impl_->shared.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                        [&] { return impl_->shared.acceptFailures >= count; });
}

}  // namespace services
