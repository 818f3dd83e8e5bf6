#pragma once
// The sockets of one service: an HTTP/1.1 (or HTTPS) listener with websocket upgrades, on
// its own thread. Requests go to the Service for their answer.
#include <memory>
#include <string>

#include "platform/base/error.h"

namespace services {

class Service;
struct TlsFiles;

class HttpServer {
 public:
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

  struct Impl;

 private:
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
