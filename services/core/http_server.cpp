/*
 * Runs one service's listener: start() sets up TLS and the acceptor, spawns the accept loop on a
 * single-threaded io_context and gives that context to a server thread, and stop() halts and joins
 * it. The accept loop holds new clients back while the shared connection budget is spent, evicts
 * the connection that has waited longest to make room, and backs off when descriptors or memory
 * run out. Each connection registers a ConnectionSlot in the shared table, whose waiting flags and
 * timestamps drive that eviction, and removes it again when destroyed. Accept failures are counted
 * under a mutex so that callers can wait for them.
 */
#include "services/core/http_server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/base/log.h"
#include "services/core/certificates.h"
#include "services/core/http/shared.h"
#include "services/core/server_thread.h"
#include "services/core/service.h"

namespace services {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace http_internal {
// Serves as the completion handler of co_spawn. A null exception_ptr means the coroutine ended
// normally, so nothing is logged. Rethrowing is how the message is recovered, and exceptions not
// derived from std::exception are logged without detail.
void ContainFailure::operator()(std::exception_ptr failure) const {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    base::log::error("kestrel-services", what + " failed: " + e.what());
  } catch (...) {
    base::log::error("kestrel-services", what + " failed");
  }
}

// Scans every entry and keeps the waiting one with the earliest `since`, limited to one address
// when `address` is given (null means any address). For example, if A has waited since t=10s and B
// since t=5s, B is closed. It returns false when nothing is waiting, so the caller can refuse the
// newcomer.
bool Shared::evictLongestWaiting(const std::string* address) {
  auto oldest = connections.end();
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if (!it->waiting || (address && it->address != *address)) continue;
    if (oldest == connections.end() || it->since < oldest->since) oldest = it;
  }
  if (oldest == connections.end()) return false;
  // The entry stays in the table until its slot is destroyed, so without this a second eviction
  // before the connection unwinds could pick it again.
  oldest->waiting = false;  // closed once
  oldest->close();
  return true;
}

// Counts the connection in the total and under its address, then appends a non-waiting entry. The
// slot keeps the returned iterator so that it can update and erase its own entry later.
ConnectionSlot::ConnectionSlot(Shared& shared, const tcp::endpoint& remote, std::function<void()> close)
    : shared_(shared) {
  ++shared_.openConnections;
  std::string address = remote.address().to_string();
  ++shared_.perAddress[address];
  entry_ = shared_.connections.insert(shared_.connections.end(),
                                      ConnectionEntry{std::move(address), false, {}, std::move(close)});
}

// Undoes the constructor. An address is erased once its count reaches zero, so the map only holds
// addresses that still have open connections.
ConnectionSlot::~ConnectionSlot() {
  auto count = shared_.perAddress.find(entry_->address);
  if (count != shared_.perAddress.end() && --count->second <= 0) shared_.perAddress.erase(count);
  shared_.connections.erase(entry_);
  --shared_.openConnections;
}

// Every change restarts `since`, so eviction compares how long the current waiting or idle stretch
// has lasted, not how old the connection is.
void ConnectionSlot::waiting(bool waiting) {
  entry_->waiting = waiting;
  entry_->since = std::chrono::steady_clock::now();
}

// After the upgrade, eviction calls the websocket's close instead of the original callback, and
// the connection counts as waiting from that moment.
void ConnectionSlot::becameWebSocket(std::function<void()> close) {
  entry_->close = std::move(close);
  waiting(true);
}

// The count is raised under the mutex and the notification is sent after the lock is released, so
// waiters in waitForAcceptFailures see the new count when they wake.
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
  // Only system-category errors are compared with errno values, because the same number in another
  // category means something else.
  if (ec.category() != boost::system::system_category()) return false;
  int value = ec.value();
  return value == EMFILE || value == ENFILE || value == ENOBUFS || value == ENOMEM;
}

// Exhaustion pauses go 50, 100, 200, 400, 800 ms, then stay at 1000 ms; kFullPoll is how often a
// full server checks again whether room has appeared.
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
  // The concurrency hint of 1 matches the single server thread, which is the only thread that
  // touches the connection table and the per-address counts.
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::string host;
  unsigned short port = 0;
  // Makes stop() run once, since the destructor calls it again after an explicit stop.
  std::atomic<bool> stopped{false};

  net::awaitable<void> acceptLoop();
};

// Accepts forever, one client at a time: it waits for room, accepts, handles failures, enforces
// the per-address and total shares, then spawns the connection's coroutine.
net::awaitable<void> HttpServer::Impl::acceptLoop() {
  net::steady_timer pause(ioc);
  auto backOff = kFirstBackOff;
  for (;;) {
    error_code ec;
    // With the budget spent and nobody waiting to make room, further clients wait in the
    // backlog until one leaves.
    while (shared.openConnections.load() >= shared.budget && acceptor.is_open() &&
           std::none_of(shared.connections.begin(), shared.connections.end(),
                        [](const http_internal::ConnectionEntry& entry) { return entry.waiting; })) {
      // Polls instead of waiting for a signal. A closed connection or one that starts waiting ends
      // the loop, and a closed acceptor ends it too, so the accept below fails and the loop
      // returns.
      pause.expires_after(kFullPoll);
      co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
    }
    tcp::socket socket = co_await acceptor.async_accept(net::redirect_error(net::use_awaitable, ec));
    if (ec) {
      // The acceptor was closed or cancelled, meaning the server is stopping.
      if (ec == net::error::operation_aborted || !acceptor.is_open()) co_return;
      if (!isExhaustion(ec)) continue;  // that one connection failed; the next may not
      shared.countAcceptFailure();
      base::log::error("kestrel-services", service.name() + " cannot accept: " + ec.message() + "; pausing");
      // Out of descriptors or memory: retrying at once would fail again, so the loop pauses for a
      // delay that doubles on each consecutive failure.
      pause.expires_after(backOff);
      co_await pause.async_wait(net::redirect_error(net::use_awaitable, ec));
      backOff = std::min(backOff * 2, kLongestBackOff);
      continue;
    }
    // A success resets the delay, so the next exhaustion starts again at 50 ms.
    backOff = kFirstBackOff;
    keepFromChildren(socket.native_handle());
    error_code ignored;
    tcp::endpoint remote = socket.remote_endpoint(ignored);
    if (ignored) continue;  // gone already
    // A client address, or the whole server, at its share makes room for the newcomer: its
    // connection that has waited or idled longest gives way. Only when every connection of that
    // address is busy with a request is the newcomer closed unanswered.
    const std::string address = remote.address().to_string();
    // For example, when an address already holds 128 connections, its own longest-waiting
    // connection is closed; if none of them is waiting, the newcomer is dropped. Otherwise, at the
    // total budget, any waiting connection gives way.
    auto held = shared.perAddress.find(address);
    if (held != shared.perAddress.end() && held->second >= kConnectionsPerAddress) {
      if (!shared.evictLongestWaiting(&address)) {
        socket.close(ignored);
        continue;
      }
    } else if (shared.openConnections.load() >= shared.budget) {
      // The result is not checked: the wait loop above let this accept through only while some
      // entry was waiting.
      shared.evictLongestWaiting();
    }
    // Disables Nagle's algorithm so that small replies and frames are sent without being held
    // back.
    socket.set_option(tcp::no_delay(true), ignored);
    http_internal::ContainFailure contain{service.name() + " connection"};
    if (tls) {
      net::co_spawn(ioc, http_internal::serveSecure(std::move(socket), remote, shared), contain);
    } else {
      net::co_spawn(ioc, http_internal::servePlain(std::move(socket), remote, shared), contain);
    }
    // Let the connection take its slot (its address's count, its place among those waiting)
    // before the next one is accepted.
    co_await net::post(ioc, net::use_awaitable);
  }
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() { stop(); }

// For example, 1024 descriptors and 2 servers give (1024 - 256) / 2 = 384. A limit below the
// reserve gives a negative share, which the clamp raises to 16. A server count below one is
// treated as one.
int HttpServer::connectionBudget(long descriptors, int servers) {
  long share = (descriptors - kReservedDescriptors) / std::max(servers, 1);
  return static_cast<int>(std::clamp(share, 16L, 1L << 20));
}

int HttpServer::connectionBudget(int servers) {
  rlimit limit{};
  // If the limit cannot be read or is unlimited, 65536 descriptors are assumed; larger finite
  // limits are capped at 2^30 before the conversion to long.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return connectionBudget(1L << 16, servers);
  return connectionBudget(static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30)), servers);
}

// Steps run in order (allocator setting, budget, TLS context, bind and listen, accept loop,
// thread). Any failure returns nullptr and fills `error` when it is given, and the partly built
// Impl is destroyed.
std::unique_ptr<HttpServer> HttpServer::start(Service& service, const std::string& host, unsigned short port,
                                              const TlsFiles* tls, base::Error* error, int budget) {
#ifdef __GLIBC__
  // Bodies and replies are large and short-lived: from a megabyte up, memory comes straight from
  // the system and goes back when freed, instead of staying in the allocator's heaps (one per
  // server thread) after a burst of uploads.
  static std::once_flag allocatorSet;
  // mallopt changes a process-wide setting, so call_once applies it once however many servers
  // start.
  std::call_once(allocatorSet, [] { ::mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
  auto impl = std::make_unique<Impl>(service);
  // A budget of zero or less means this process's whole share, as if it ran a single server.
  impl->shared.budget = budget > 0 ? budget : connectionBudget(1);
  auto fail = [&](const std::string& message) -> std::unique_ptr<HttpServer> {
    if (error) *error = base::Error("kestrel-services.server", 1, service.name() + ": " + message);
    return nullptr;
  };
  if (service.tls()) {
    if (!tls) return fail("no certificate");
    // SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are refused. The key is loaded only if the chain loaded,
    // so the error reported is the first one that occurred.
    impl->tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    error_code ec;
    impl->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1,
                           ec);
    impl->tls->use_certificate_chain_file(tls->serverCertificate, ec);
    if (!ec) impl->tls->use_private_key_file(tls->serverKey, ssl::context::pem, ec);
    if (ec) return fail("cannot load the certificate: " + ec.message());
    // Connections reach the context through this pointer; it stays valid because tls is declared
    // before the io_context.
    impl->shared.tls = impl->tls.get();
  }
  error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) return fail("bad address " + host);
  tcp::endpoint endpoint(address, port);
  // Each step runs only if the previous one succeeded. reuse_address lets a restarted server bind
  // a port that still has connections in TIME_WAIT.
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) keepFromChildren(impl->acceptor.native_handle());
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  impl->host = host;
  // Read back from the acceptor, so a requested port of 0 reports the port the system chose.
  impl->port = impl->acceptor.local_endpoint().port();
  // The coroutine refers to Impl through this pointer. Moving the unique_ptr into HttpServer later
  // does not move the heap object.
  Impl* raw = impl.get();
  net::co_spawn(impl->ioc, raw->acceptLoop(), http_internal::ContainFailure{service.name() + " accept loop"});
  // The loop is queued before the thread starts, so it is the first work the thread runs.
  impl->thread = serveOnThread(impl->ioc, service.name());
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

// The io_context is stopped and the thread joined before the acceptor is closed, so the acceptor
// is never touched by two threads at once.
void HttpServer::stop() {
  if (!impl_ || impl_->stopped.exchange(true)) return;
  impl_->ioc.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  error_code ec;
  impl_->acceptor.close(ec);
}

unsigned short HttpServer::port() const { return impl_->port; }

int HttpServer::connectionBudget() const { return impl_->shared.budget; }

std::string HttpServer::baseAddress() const {
  std::string host = impl_->host.find(':') != std::string::npos ? "[" + impl_->host + "]" : impl_->host;
  return std::string(impl_->service.tls() ? "https" : "http") + "://" + host + ":" + std::to_string(impl_->port) + "/";
}

std::uint64_t HttpServer::acceptFailures() const {
  std::lock_guard lock(impl_->shared.mutex);
  return impl_->shared.acceptFailures;
}

// The predicate is checked before waiting, so a count that is already reached returns true at
// once; a timeout returns false.
bool HttpServer::waitForAcceptFailures(std::uint64_t count, double seconds) const {
  std::unique_lock lock(impl_->shared.mutex);
  return impl_->shared.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                        [&] { return impl_->shared.acceptFailures >= count; });
}

}  // namespace services
