// The websocket's state and delegate calls; the connection itself (Beast) is in
// web_socket_plain.cpp and web_socket_tls.cpp.
#include "platform/net/web_socket.h"

#include "platform/base/config.h"

#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/internal/web_socket_connection.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"

namespace net {

using Event = internal::WebSocketEvent;
using Outgoing = internal::WebSocketOutgoing;

// Friend of WebSocket that applies connection events to its private state and delegate; the event
// sinks reach the socket only through deliver.
struct WebSocketAccess {
  static void deliver(WebSocket& socket, const Event& event);
};

// Holds the connection, which only an open() that passed every check creates; otherwise impl_
// stays null.
struct WebSocket::Impl {
  std::unique_ptr<internal::WebSocketConnection> connection;
};

// Runs on the main queue. Each event is checked against the current state so late or repeated ones
// are dropped. Opened counts only from Connecting, messages only while Open, and pongs while Open
// or Closing. Failed and Closed each act at most once, leaving the socket Closed. The state
// changes before the delegate is called, so readyState already shows the new value.
void WebSocketAccess::deliver(WebSocket& socket, const Event& event) {
  auto delegate = socket.delegate_.lock();
  switch (event.kind) {
    case Event::Opened:
      if (socket.state_ != WebSocket::Connecting) return;
      socket.state_ = WebSocket::Open;
      if (delegate) delegate->webSocketDidOpen(socket);
      break;
    case Event::Message:
      if (socket.state_ != WebSocket::Open) return;
      if (delegate) delegate->webSocketDidReceiveMessage(socket, event.data, event.binary);
      break;
    case Event::Pong:
      if (socket.state_ != WebSocket::Open && socket.state_ != WebSocket::Closing) return;
      if (delegate) delegate->webSocketDidReceivePong(socket, event.data);
      break;
    case Event::Failed:
      if (socket.state_ == WebSocket::Closed) return;
      socket.state_ = WebSocket::Closed;
      if (delegate) delegate->webSocketDidFail(socket, event.error);
      break;
    case Event::Closed:
      if (socket.state_ == WebSocket::Closed) return;
      socket.state_ = WebSocket::Closed;
      if (delegate) delegate->webSocketDidClose(socket, event.code, event.data, event.clean);
      break;
  }
}

// The constructor is private, so make_shared cannot be used. A shared_ptr owner is needed for
// weak_from_this in open and close.
std::shared_ptr<WebSocket> WebSocket::create(const std::string& url, HeaderFields headers) {
  return std::shared_ptr<WebSocket>(new WebSocket(url, std::move(headers)));
}

WebSocket::WebSocket(std::string url, HeaderFields headers) : url_(std::move(url)), headers_(std::move(headers)) {}

WebSocket::~WebSocket() = default;

// opened_ makes any second call do nothing, even after a failure. Failures found here are posted
// to the main queue, so the delegate never hears of them from inside open(). They are skipped if
// the socket is gone by then.
void WebSocket::open() {
  if (opened_) return;
  opened_ = true;
  std::weak_ptr<WebSocket> weak = weak_from_this();
  auto failLater = [weak](base::Error error) {
    base::RunLoop::main().async([weak, error] {
      auto self = weak.lock();
      if (!self) return;
      Event event{Event::Failed};
      event.error = error;
      WebSocketAccess::deliver(*self, event);
    });
  };
  // The address goes through base::Config::currentAddress before parsing, and must have an
  // authority and a non-empty host.
  auto url = URL::parse(base::Config::currentAddress(url_));
  if (!url || !url->hasAuthority || url->host.empty()) return failLater(makeError(kErrorBadURL, url_));
  bool secure;
  // http and https are taken as ws and wss; any other scheme fails with kErrorUnsupportedURL.
  if (url->scheme == "ws" || url->scheme == "http") {
    secure = false;
  } else if (url->scheme == "wss" || url->scheme == "https") {
    secure = true;
  } else {
    return failLater(makeError(kErrorUnsupportedURL, url_));
  }
  // Only a forced NotReachable status fails here.
  if (Reachability::forcedStatus() == ReachabilityStatus::NotReachable) {
    return failLater(makeError(kErrorNotConnectedToInternet, url_));
  }
  // Events cross to the main queue and reach the socket only while it lives.
  auto sink = [weak](Event event) {
    base::RunLoop::main().async([weak, event = std::move(event)] {
      if (auto socket = weak.lock()) WebSocketAccess::deliver(*socket, event);
    });
  };
  // After a failed check impl_ stays null and the state stays Connecting until the queued failure
  // arrives.
  impl_ = std::make_shared<Impl>();
  impl_->connection = secure ? internal::openSecureWebSocketConnection(*url, headers_, std::move(sink))
                             : internal::openPlainWebSocketConnection(*url, headers_, std::move(sink));
}

// From Connecting, the state becomes Closed at once so later events are ignored. The delegate then
// gets webSocketDidClose with the caller's code and reason and wasClean false. impl_ is null when
// open() never ran or failed its checks.
void WebSocket::close(int code, const std::string& reason) {
  int state = state_.load();
  if (state == Closing || state == Closed) return;
  if (state == Connecting) {
    // Nothing to hand-shake yet: give the connection up.
    state_ = Closed;
    if (impl_) impl_->connection->abort();
    std::weak_ptr<WebSocket> weak = weak_from_this();
    base::RunLoop::main().async([weak, code, reason] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock()) delegate->webSocketDidClose(*self, code, reason, false);
    });
    return;
  }
  // From Open, the Close frame is queued behind earlier frames; webSocketDidClose comes later with
  // the connection's Closed event.
  state_ = Closing;
  impl_->connection->enqueue(Outgoing{Outgoing::Close, reason, code});
}

bool WebSocket::send(const std::string& text) {
  // Open is set only by an Opened event from a connection, so impl_ is present here.
  if (state_ != Open) return false;
  impl_->connection->enqueue(Outgoing{Outgoing::Text, text});
  return true;
}

bool WebSocket::sendData(const std::string& bytes) {
  if (state_ != Open) return false;
  impl_->connection->enqueue(Outgoing{Outgoing::Binary, bytes});
  return true;
}

bool WebSocket::sendPing(const std::string& payload) {
  if (state_ != Open) return false;
  impl_->connection->enqueue(Outgoing{Outgoing::Ping, payload});
  return true;
}

}  // namespace net
