#pragma once
// Inside the HTTP server only (services/core/http/ and http_server.cpp include it; nothing
// else may): what the accept loop, the HTTP exchanges and the websockets share, and the entry
// points of the translation units that serve plain and TLS connections.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

namespace services {

class Service;

namespace http_internal {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// A share of the body budget (HttpServer::kBodyBudget), given back when destroyed. Empty (false) when the budget is spent.
class BodyReservation {
 public:
  BodyReservation() = default;
  explicit BodyReservation(std::uint64_t bytes);
  BodyReservation(BodyReservation&& other) noexcept : bytes_(std::exchange(other.bytes_, std::nullopt)) {}
  BodyReservation& operator=(BodyReservation&&) = delete;
  ~BodyReservation();
  explicit operator bool() const { return bytes_.has_value(); }

 private:
  std::optional<std::uint64_t> bytes_;
};

// What every connection of one server reaches.
struct Shared {
  explicit Shared(Service& service) : service(service) {}
  Service& service;
  net::ssl::context* tls = nullptr;  // set for a TLS service
  std::atomic<int> openConnections{0};

  // Accept failures, for the server's observers.
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t acceptFailures = 0;
  void countAcceptFailure();
};

// Holds one of the server's connection slots while a connection is served.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(Shared& shared) : shared_(shared) { ++shared_.openConnections; }
  ~ConnectionSlot() { --shared_.openConnections; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  Shared& shared_;
};

// Serve one accepted connection until it closes (http_plain.cpp, http_tls.cpp).
net::awaitable<void> servePlain(tcp::socket socket, tcp::endpoint remote, Shared& shared);
net::awaitable<void> serveSecure(tcp::socket socket, tcp::endpoint remote, Shared& shared);

}  // namespace http_internal
}  // namespace services
