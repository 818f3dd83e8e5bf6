#pragma once
// The sockets of one service: an HTTP/1.1 (or HTTPS) listener with websocket upgrades, on
// its own thread. Requests go to the Service for their answer, through the limits every
// service shares (services/core/http/exchange.h): per-route header and body caps, deadlines
// for a handshake, a header and an idle keep-alive connection, a connection budget with a cap
// per client address, a process-wide budget for bodies and replies in memory, and a cap on
// what waits to be written to each websocket (a reader that falls behind is closed). When the
// budget or an address's share is spent, the connection that has waited longest for its
// handshake or header, or the websocket idle longest, makes room for the newcomer, so idle
// and slow clients cannot keep others out. When descriptors run out the accept loop backs off
// instead of spinning. Boost.Asio/Beast stay inside services/core/http/.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "services/core/memory_budget.h"

namespace services {

class Service;
struct TlsFiles;

class HttpServer {
 public:
  // Bytes of request bodies (each copy a body makes), replies and handlers' large work
  // (services/core/memory_budget.h) all services together hold in memory at once. A request
  // whose body would pass it is answered 503 with Retry-After, and so is one whose reply would,
  // so a burst of large uploads or answers cannot grow the process without bound.
  static constexpr std::uint64_t kBodyBudget = MemoryReservation::kBudget;
  // No reply is larger; a handler's longer answer becomes a 500.
  static constexpr std::uint64_t kLargestReply = 64ull * 1024 * 1024;
  // Connections one client address holds on one service; a newcomer beyond them takes the
  // place of that address's connection waiting or idle longest.
  static constexpr int kConnectionsPerAddress = 128;
  // Bytes that may wait to be written to one websocket; past them its reader has fallen
  // behind and the connection is closed.
  static constexpr std::uint64_t kMostQueuedWebSocketBytes = 4ull * 1024 * 1024;
  // Descriptors the process keeps for itself (files, the store, listeners, the log).
  static constexpr long kReservedDescriptors = 256;
  // The connection budget of each of `servers` servers in a process that may open
  // `descriptors` descriptors: an equal share of what the reserve leaves, at least 16.
  static int connectionBudget(long descriptors, int servers);
  // The same for this process's descriptor limit.
  static int connectionBudget(int servers);

  // Listens on host:port (0: a free port) and serves until stop(). `tls` is required when
  // the service speaks TLS. The service must outlive the server. `budget`: the connections it
  // holds at once (0: the whole process's share, as for a single server).
  static std::unique_ptr<HttpServer> start(Service& service, const std::string& host, unsigned short port,
                                           const TlsFiles* tls, base::Error* error = nullptr, int budget = 0);
  ~HttpServer();
  // Closes the listener and every connection, and joins the thread.
  void stop();

  unsigned short port() const;
  int connectionBudget() const;
  // "https://127.0.0.1:41234/"
  std::string baseAddress() const;

  // Accepts that failed since the start (out of descriptors or memory), each followed by a
  // pause; and a wait (real time, at most `seconds`) until there were `count` of them.
  std::uint64_t acceptFailures() const;
  bool waitForAcceptFailures(std::uint64_t count, double seconds) const;

  // One connection served in memory, without a socket: `request`, then `afterwards`, is what
  // the client sends (read `piece` bytes at a time, no read taking bytes of both, then the end
  // of the stream), through the same request loop and limits as a connection of the listener,
  // and an upgrade to a websocket through the same websocket session (`afterwards` then holds
  // the client's frames); answers every byte the server wrote. For the fuzz targets and tests.
  static std::string serveInMemory(Service& service, std::string_view request, std::size_t piece = 4096,
                                   std::string_view afterwards = {});

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
