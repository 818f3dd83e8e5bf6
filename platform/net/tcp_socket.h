#pragma once
// A plain TCP client: asynchronous connect, writes and reads with tags and time-outs, and
// a delegate that hears of each on the main queue. Reads and writes run in the order they
// were asked for. A failure or a closed connection ends the socket (one disconnect report).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/error.h"

namespace net {

class TCPSocket;

class TCPSocketDelegate {
 public:
  virtual ~TCPSocketDelegate() = default;
  virtual void socketDidConnect(TCPSocket&, const std::string& /*host*/, std::uint16_t /*port*/) {}
  virtual void socketDidWrite(TCPSocket&, long /*tag*/) {}
  // Whatever arrived for one read (at least one byte).
  virtual void socketDidRead(TCPSocket&, const std::string& /*data*/, long /*tag*/) {}
  // The connection ended: no error after disconnect() or when the peer closed it,
  // else the error (time-out, refused, reset...).
  virtual void socketDidDisconnect(TCPSocket&, const std::optional<base::Error>& /*error*/) {}
};

class TCPSocket : public std::enable_shared_from_this<TCPSocket> {
 public:
  // A negative time-out waits for ever.
  static constexpr double kNoTimeout = -1;

  static std::shared_ptr<TCPSocket> create();
  ~TCPSocket();

  void setDelegate(std::weak_ptr<TCPSocketDelegate> delegate) { delegate_ = std::move(delegate); }

  // Starts connecting. False (and the error) when already connected or connecting.
  bool connect(const std::string& host, std::uint16_t port, double timeout = kNoTimeout, base::Error* error = nullptr);
  // Queue a write or a read; each reports once (or the socket disconnects).
  void write(const std::string& data, double timeout, long tag);
  void read(double timeout, long tag);
  // Closes at once; queued reads and writes are dropped. The delegate hears of it with no error.
  void disconnect();

  bool isConnected() const { return connected_; }
  bool isDisconnected() const { return !connected_ && !connecting_; }

 private:
  friend struct TCPSocketAccess;
  struct Impl;
  TCPSocket() = default;

  std::weak_ptr<TCPSocketDelegate> delegate_;
  bool connecting_ = false;
  bool connected_ = false;
  bool ended_ = false;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
