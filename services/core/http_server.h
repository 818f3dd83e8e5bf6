#pragma once
// The sockets of one service: an HTTP/1.1 (or HTTPS) listener with websocket upgrades, on
// its own thread. Requests go to the Service for their answer, through the limits every
// service shares (services/core/http/exchange.h): per-route header and body caps, a cap on
// open connections, a process-wide budget for bodies in memory. When descriptors run out the
// accept loop backs off instead of spinning. Boost.Asio/Beast stay inside services/core/http/.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/error.h"

namespace services {

class Service;
struct TlsFiles;

class HttpServer {
 public:
  // Connections one service keeps open at once; further clients wait in the listen backlog.
  static constexpr int kMaxConnections = 128;
  // Bytes of request bodies all services together hold in memory at once. A request whose
  // body would pass it is answered 503 with Retry-After, so a burst of large uploads cannot
  // grow the process without bound.
  static constexpr std::uint64_t kBodyBudget = 192ull * 1024 * 1024;

  // Listens on host:port (0: a free port) and serves until stop(). `tls` is required when
  // the service speaks TLS. The service must outlive the server.
  static std::unique_ptr<HttpServer> start(Service& service, const std::string& host, unsigned short port,
                                           const TlsFiles* tls, base::Error* error = nullptr);
  ~HttpServer();
  // Closes the listener and every connection, and joins the thread.
  void stop();

  unsigned short port() const;
  // "https://127.0.0.1:41234/"
  std::string baseAddress() const;

  // Accepts that failed since the start (out of descriptors or memory), each followed by a
  // pause; and a wait (real time, at most `seconds`) until there were `count` of them.
  std::uint64_t acceptFailures() const;
  bool waitForAcceptFailures(std::uint64_t count, double seconds) const;

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
