#pragma once
// Inside the HTTP server only: the websocket session over either stream; websocket_plain.cpp
// and websocket_tls.cpp each instantiate it once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/base/log.h"
#include "services/core/context.h"
#include "services/core/http/fault_wait.h"
#include "services/core/http/shared.h"
#include "services/core/http/websocket.h"
#include "services/core/http_server.h"
#include "services/core/service.h"

namespace services::http_internal {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using boost::system::error_code;

// The connection-side of an open websocket. Frames handlers send from any thread are counted
// as they are sent (`queuedBytes`) and written in order on the server's thread; when more than
// HttpServer::kMostQueuedWebSocketBytes wait, the reader has fallen behind: nothing more is
// taken and the connection is closed at once.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  struct Outgoing {
    enum Kind { Text, Binary, Close } kind;
    std::string data;
    int code = 1000;
    std::uint64_t counted = 0;  // bytes added to queuedBytes for it
    double delay = 0;           // seconds it waits before it goes (an injected fault)
    std::uint64_t releases = 0;  // the faults' release count when the delay was given to it
  };
  virtual ~Connection() = default;
  virtual void enqueue(Outgoing item) = 0;
  virtual net::any_io_executor executor() = 0;
  // Closes the socket at once, on the server's thread.
  virtual void abandon() = 0;

  // Counts a frame about to be posted; false when it would pass the cap (the connection is
  // then abandoned, once).
  bool admit(Outgoing& item) {
    if (item.kind == Outgoing::Close) return true;
    const std::uint64_t size = item.data.size();
    if (queuedBytes.fetch_add(size) + size <= HttpServer::kMostQueuedWebSocketBytes) {
      item.counted = size;
      return true;
    }
    queuedBytes -= size;
    if (!fellBehind.exchange(true)) {
      net::post(executor(), [self = shared_from_this()] { self->abandon(); });
    }
    return false;
  }
  // A frame has left the queue (written, or dropped with the connection).
  void done(const Outgoing& item) { queuedBytes -= item.counted; }

 private:
  std::atomic<std::uint64_t> queuedBytes{0};
  std::atomic<bool> fellBehind{false};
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
  void close(int code, std::string reason) override { post({Connection::Outgoing::Close, std::move(reason), code}); }

 private:
  void post(Connection::Outgoing item) {
    auto connection = connection_.lock();
    if (!connection || !connection->admit(item)) return;
    net::post(connection->executor(),
              [connection, item = std::move(item)]() mutable { connection->enqueue(std::move(item)); });
  }
  std::weak_ptr<Connection> connection_;
  Request request_;
};

template <class Stream>
class SocketConnection final : public Connection {
 public:
  SocketConnection(Stream stream, Service& service, ConnectionSlot& slot)
      : ws(std::move(stream)), service_(service), slot_(&slot) {}

  websocket::stream<Stream> ws;

  net::any_io_executor executor() override { return ws.get_executor(); }

  void enqueue(Outgoing item) override {
    if (closed_ || closeQueued_) return done(item);
    if (item.kind != Outgoing::Close) {
      if (auto code = service_.takeWebSocketClose()) {
        done(item);
        item = Outgoing{Outgoing::Close, "fault injected", *code};
      } else if (auto delay = service_.takeWebSocketDelay()) {
        item.delay = *delay;
        item.releases = service_.context().faults().releases();
      }
    }
    if (item.kind == Outgoing::Close) closeQueued_ = true;
    queue_.push_back(std::move(item));
    if (!writing_) {
      writing_ = true;
      net::co_spawn(ws.get_executor(), drain(std::static_pointer_cast<SocketConnection>(shared_from_this())),
                    ContainFailure{service_.name() + " websocket"});
    }
  }

  void abandon() override {
    if (closed_) return;
    base::log::warning("kestrel-services", service_.name() + " websocket reader fell behind; closing it");
    closeSocket();
  }

  void closeSocket() {
    error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
  }

  // A frame came from the client, or everything queued went out: the connection is idle as of
  // now (a reader that has fallen behind is not).
  void exchanged() {
    if (slot_ && queue_.empty()) slot_->waiting(true);
  }

  // The session has ended: nothing more is written, and the slot is no longer ours to touch.
  void ended() {
    closed_ = true;
    slot_ = nullptr;
    for (const auto& item : queue_) done(item);
    queue_.clear();
  }

 private:
  static net::awaitable<void> drain(std::shared_ptr<SocketConnection> self) {
    while (!self->queue_.empty() && !self->closed_) {
      Outgoing item = std::move(self->queue_.front());
      self->queue_.pop_front();
      error_code ec;
      if (item.delay > 0) {
        // The frames queued behind it wait too, so that they keep their order; a release of
        // the delays lets it go at once, as it does a held reply.
        co_await waitOutDelay(item.delay, self->service_.context().faults(), item.releases);
        if (self->closed_) {
          self->done(item);
          break;
        }
      }
      if (item.kind == Outgoing::Close) {
        websocket::close_reason reason(static_cast<websocket::close_code>(item.code), item.data);
        co_await self->ws.async_close(reason, net::redirect_error(net::use_awaitable, ec));
        break;
      }
      self->ws.binary(item.kind == Outgoing::Binary);
      co_await self->ws.async_write(net::buffer(item.data), net::redirect_error(net::use_awaitable, ec));
      self->done(item);  // counted until written
      if (ec) break;
    }
    self->writing_ = false;
    if (!self->closed_) self->exchanged();
  }

  Service& service_;
  ConnectionSlot* slot_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool closeQueued_ = false;
  bool closed_ = false;
};

// Frames a client may send: the same small default as a request body.
inline constexpr std::uint64_t kMaxFrameBytes = 1024 * 1024;

template <class Stream>
net::awaitable<void> webSocketSession(Stream stream, HttpRequest upgrade, Request request,
                                      const WebSocketHandlers& handlers, Service& service, ConnectionSlot& slot) {
  beast::get_lowest_layer(stream).expires_never();
  auto connection = std::make_shared<SocketConnection<Stream>>(std::move(stream), service, slot);
  connection->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  connection->ws.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "kestrel-services"); }));
  connection->ws.read_message_max(kMaxFrameBytes);
  error_code ec;
  co_await connection->ws.async_accept(upgrade, net::redirect_error(net::use_awaitable, ec));
  if (ec) {
    connection->ended();
    co_return;
  }
  // From now on an idle websocket may make room for a newcomer, like a connection waiting for
  // its request.
  slot.becameWebSocket([weak = std::weak_ptr(connection)] {
    if (auto open = weak.lock()) open->closeSocket();
  });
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
    co_await connection->ws.async_read(buffer, net::redirect_error(net::use_awaitable, ec));
    if (ec) break;
    connection->exchanged();
    if (handlers.onMessage) {
      std::string data = beast::buffers_to_string(buffer.data());
      bool binary = connection->ws.got_binary();
      call([&] { handlers.onMessage(handle, data, binary); });
    }
  }
  connection->ended();
  if (handlers.onClose) call([&] { handlers.onClose(handle); });
}

}  // namespace services::http_internal
