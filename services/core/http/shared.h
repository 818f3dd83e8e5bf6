#pragma once
// Inside the HTTP server only (services/core/http/ and http_server.cpp include it; nothing
// else may): what the accept loop, the HTTP exchanges and the websockets share, and the entry
// points of the translation units that serve plain and TLS connections.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "services/core/memory_budget.h"

namespace services {

class Service;

namespace http_internal {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

// A share of the body budget (HttpServer::kBodyBudget), given back when destroyed. Empty (false) when the budget is spent.
using BodyReservation = MemoryReservation;

// One open connection, as the accept loop sees it (on the io thread only).
struct ConnectionEntry {
  std::string address;
  // Waiting since `since` for a TLS handshake or a request header, or an open websocket idle
  // since its last exchange (a reader that has fallen behind stays idle since it was last
  // caught up): a connection the server may close to make room.
  bool waiting = false;
  std::chrono::steady_clock::time_point since;
  std::function<void()> close;  // closes the socket; the connection then ends by itself
};

// What every connection of one server reaches.
struct Shared {
  explicit Shared(Service& service) : service(service) {}
  Service& service;
  net::ssl::context* tls = nullptr;  // set for a TLS service
  int budget = 0;                    // connections held at once
  std::atomic<int> openConnections{0};

  // The open connections and how many each address holds; touched on the io thread only.
  std::list<ConnectionEntry> connections;
  std::map<std::string, int> perAddress;
  // Closes the connection that has waited or idled longest, of `address` when given; false
  // when none waits.
  bool evictLongestWaiting(const std::string* address = nullptr);

  // Accept failures, for the server's observers.
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t acceptFailures = 0;
  void countAcceptFailure();
};

// Holds one of the server's connection slots while a connection is served, on the io thread.
class ConnectionSlot {
 public:
  ConnectionSlot(Shared& shared, const tcp::endpoint& remote, std::function<void()> close);
  ~ConnectionSlot();
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  // Marks the connection as waiting for a handshake or header (the server may close it for
  // room), or as busy with a request.
  void waiting(bool waiting);
  // The connection is a websocket from now on, closed by `close`; idle as of now.
  void becameWebSocket(std::function<void()> close);

 private:
  Shared& shared_;
  std::list<ConnectionEntry>::iterator entry_;
};

// The completion of a detached coroutine: an exception that left it is logged and goes no
// further, so one connection's failure never reaches the io thread (and ends the process).
struct ContainFailure {
  std::string what;  // "<service> connection", for the log
  void operator()(std::exception_ptr failure) const;
};

// Serve one accepted connection until it closes (http_plain.cpp, http_tls.cpp).
net::awaitable<void> servePlain(tcp::socket socket, tcp::endpoint remote, Shared& shared);
net::awaitable<void> serveSecure(tcp::socket socket, tcp::endpoint remote, Shared& shared);

}  // namespace http_internal
}  // namespace services
