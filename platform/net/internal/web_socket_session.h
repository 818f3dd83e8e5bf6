/*
 * Runs one websocket client connection on Boost.Beast. The session resolves the host, connects
 * over TCP (plus TLS in the secure variant), performs the upgrade handshake, then reads messages
 * in a loop while sending queued frames one at a time. BeastWebSocketConnection owns the
 * io_context and the single thread that runs it. Its enqueue and abort post onto that context, so
 * the session's queue and flags are only touched on the socket thread. Each asynchronous step
 * captures a shared_ptr to the session, which keeps it alive while handlers are pending. Results
 * reach the owner as WebSocketEvents through the sink, and done_ stops further reads, writes and
 * terminal reports once the session has failed, closed or been aborted.
 */
#pragma once
// The Beast websocket session behind internal::WebSocketConnection. Included only by
// web_socket_plain.cpp and web_socket_tls.cpp, each of which instantiates one kind of stream,
// so that neither pays for the other.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <thread>

#include "platform/net/errors.h"
#include "platform/net/internal/asio_errors.h"
#include "platform/net/internal/web_socket_connection.h"

namespace net::internal {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Deadline for the TCP connect. It stays armed through the TLS handshake too, because only
// handshake() lifts it.
constexpr auto kConnectTimeout = std::chrono::seconds(60);
// Largest incoming message accepted: 64 * 1024 * 1024 = 67,108,864 bytes. A bigger one ends the
// read with an error, and the session fails.
constexpr std::size_t kMessageLimit = 64 * 1024 * 1024;

using Event = WebSocketEvent;
using Outgoing = WebSocketOutgoing;

// True when the text parses as an IPv4 or IPv6 literal. A bracketed literal does not parse, so
// callers pass it through bareHost() first.
inline bool isNumericHost(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// Strips the brackets of an IPv6 literal, for example "[::1]" becomes "::1". The size check leaves
// "[]" unchanged.
inline std::string bareHost(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

// Runs on the socket's own thread; reports through the sink it was made with.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  SessionBase(asio::io_context& io, WebSocketEventSink sink, URL url, HeaderFields headers)
      : io_(io), sink_(std::move(sink)), url_(std::move(url)), headers_(std::move(headers)) {}
  virtual ~SessionBase() = default;

  virtual void start() = 0;
  // Hops onto the socket thread before touching queue_. An item queued after the session is done
  // is dropped. One queued before the socket opens waits, because pump() returns early until
  // opened_ is set.
  void enqueue(Outgoing item) {
    asio::post(io_, [self = shared_from_this(), item = std::move(item)]() mutable {
      if (self->done_) return;
      self->queue_.push_back(std::move(item));
      if (!self->writing_) self->pump();
    });
  }
  // Sets done_ before closing the socket. The handlers that the close completes with errors then
  // return without reporting, which keeps an abort silent.
  void abort() {
    asio::post(io_, [self = shared_from_this()] {
      self->done_ = true;
      self->closeLowest();
    });
  }

 protected:
  virtual void pump() = 0;
  virtual void closeLowest() = 0;

  // Hands the event straight to the sink, on the socket thread.
  void post(Event event) { sink_(std::move(event)); }
  // Reports at most one failure. The first error sets done_ and closes the socket, and the errors
  // that close causes in pending handlers then return early.
  void fail(const boost::system::error_code& ec) {
    if (done_) return;
    done_ = true;
    closeLowest();
    Event event{Event::Failed};
    event.error = internal::errorFromAsio(ec, url_.string());
    post(std::move(event));
  }

  asio::io_context& io_;
  WebSocketEventSink sink_;
  URL url_;
  HeaderFields headers_;
  // Frames waiting to go out. pump() takes them from the front, so they leave in enqueue order.
  std::deque<Outgoing> queue_;
  // True while a write, ping or close is outstanding. Beast allows only one at a time, so the next
  // pump() runs from that operation's handler.
  bool writing_ = false;
  bool closing_ = false;  // our close frame is on its way
  bool done_ = false;
};

// Secure layers an ssl_stream over the TCP stream; otherwise the websocket sits directly on TCP,
// and secure() compiles to nothing.
template <bool Secure>
class Session final : public SessionBase {
  using Lowest = beast::tcp_stream;
  using Next = std::conditional_t<Secure, beast::ssl_stream<Lowest>, Lowest>;

 public:
  Session(asio::io_context& io, WebSocketEventSink sink, URL url, HeaderFields headers,
          std::shared_ptr<asio::ssl::context> tls)
      : SessionBase(io, std::move(sink), std::move(url), std::move(headers)),
        tls_(std::move(tls)),
        resolver_(io),
        ws_(makeStream(io)) {}

  void start() override {
    // Resolves the bracket-free host with the effective port as the service, for example "[::1]"
    // on 8080 resolves "::1" and "8080".
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    resolver_.async_resolve(bareHost(url_.host), std::to_string(url_.effectivePort()),
                            [self](beast::error_code ec, tcp::resolver::results_type results) {
                              if (ec) return self->fail(ec);
                              self->connect(results);
                            });
  }

 private:
  // The ssl_stream needs the TLS context, so tls_ must already be set. It is, because tls_ is
  // declared before ws_.
  Next makeStream(asio::io_context& io) {
    if constexpr (Secure) {
      return Next(io, *tls_);
    } else {
      return Next(io);
    }
  }
  Lowest& lowest() { return beast::get_lowest_layer(ws_); }

  void connect(const tcp::resolver::results_type& results) {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    lowest().expires_after(kConnectTimeout);
    lowest().async_connect(results, [self](beast::error_code ec, const tcp::endpoint&) {
      if (ec) return self->fail(ec);
      if constexpr (Secure) {
        self->secure();
      } else {
        self->handshake();
      }
    });
  }

  // Configures what the certificate must match before the TLS handshake. An IP literal is checked
  // against the certificate's IP entries. A name is sent as SNI and checked as a host name.
  void secure() {
    if constexpr (Secure) {
      auto self = std::static_pointer_cast<Session>(shared_from_this());
      SSL* ssl = ws_.next_layer().native_handle();
      std::string host = bareHost(url_.host);
      X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
      if (isNumericHost(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
      } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
      }
      ws_.next_layer().async_handshake(asio::ssl::stream_base::client, [self](beast::error_code ec) {
        if (ec) return self->fail(ec);
        self->handshake();
      });
    }
  }

  void handshake() {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    // Drops the connect deadline. Beast's suggested client timeouts take over the websocket-level
    // timing.
    lowest().expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws_.read_message_max(kMessageLimit);
    // The decorator holds a copy of headers_. set() replaces a field of the same name, so for
    // duplicate names the last value is sent.
    ws_.set_option(websocket::stream_base::decorator([headers = headers_](websocket::request_type& request) {
      for (const auto& [name, value] : headers.entries()) request.set(name, value);
    }));
    // Holds a weak pointer because the stream, a member of the session, owns this callback; a
    // strong one would form a cycle. Only pongs are reported.
    ws_.control_callback([weak = std::weak_ptr<SessionBase>(self)](websocket::frame_type kind, beast::string_view payload) {
      auto session = weak.lock();
      if (!session || kind != websocket::frame_type::pong) return;
      static_cast<Session*>(session.get())->post(Event(Event::Pong, std::string(payload)));
    });
    int port = url_.effectivePort();
    // The Host header omits the port when none was given or when it is the scheme's default, for
    // example ws on 8080 sends "host:8080", while wss on 443 sends just "host".
    bool defaultPort = url_.port.empty() || port == (Secure ? 443 : 80);
    std::string host = defaultPort ? url_.host : url_.host + ":" + std::to_string(port);
    ws_.async_handshake(response_, host, url_.target(), [self](beast::error_code ec) {
      if (ec) {
        // A declined upgrade where an HTTP status was read becomes a bad-server-response error
        // that carries that status, for example "status 403". Other handshake errors go through
        // fail().
        if (ec == websocket::error::upgrade_declined && self->response_.result_int() != 0) {
          self->done_ = true;
          self->closeLowest();
          Event event{Event::Failed};
          long status = static_cast<long>(self->response_.result_int());
          event.error = makeError(kErrorBadServerResponse, self->url_.string(),
                                  {{base::kErrorStatusCodeKey, std::to_string(status)}},
                                  "The server refused the websocket (status " + std::to_string(status) + ").");
          self->post(std::move(event));
          return;
        }
        return self->fail(ec);
      }
      // read() sets opened_, so frames queued while connecting are flushed right after Opened is
      // reported.
      self->post(Event(Event::Opened));
      self->read();
      if (!self->queue_.empty() && !self->writing_) self->pump();
    });
  }

  // Reads one whole message into buffer_ and re-arms from its handler, so only one read is
  // outstanding at a time.
  void read() {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    opened_ = true;
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (self->done_) return;
      // The peer's close handshake ending the read is reported as Closed, not as a failure.
      if (ec == websocket::error::closed) return self->closed();
      // Our own close handshake ends the read; the close reports.
      if (ec == asio::error::operation_aborted && self->closing_) return;
      if (ec) return self->fail(ec);
      Event event{Event::Message};
      event.binary = self->ws_.got_binary();
      event.data = beast::buffers_to_string(self->buffer_.data());
      // Empties the buffer so the next message does not append to this one.
      self->buffer_.consume(self->buffer_.size());
      self->post(std::move(event));
      self->read();
    });
  }

  // The close handshake is over: report the peer's code and reason.
  void closed() {
    if (done_) return;
    done_ = true;
    Event event{Event::Closed};
    event.code = static_cast<int>(ws_.reason().code);
    event.data = std::string(ws_.reason().reason.c_str());
    // Reached either when the peer closed first or when the peer answered our close; both count as
    // clean.
    event.clean = true;
    post(std::move(event));
  }

  // Sends one queued item and chains to the next from its completion handler.
  void pump() override {
    if (queue_.empty() || !opened_ || done_) return;
    writing_ = true;
    Outgoing item = std::move(queue_.front());
    queue_.pop_front();
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    auto next = [self](beast::error_code ec, std::size_t = 0) {
      self->writing_ = false;
      if (ec) return self->fail(ec);
      self->pump();
    };
    // The payload lives in a shared string that the handler captures, so the buffer outlives the
    // asynchronous operation.
    auto keep = std::make_shared<std::string>(std::move(item.data));
    switch (item.kind) {
      case Outgoing::Text:
      case Outgoing::Binary:
        ws_.text(item.kind == Outgoing::Text);
        ws_.async_write(asio::buffer(*keep), [next, keep](beast::error_code ec, std::size_t n) { next(ec, n); });
        break;
      case Outgoing::Ping:
        // Ping payloads are cut to 125 bytes, the protocol's limit for control frames.
        ws_.async_ping(websocket::ping_data(keep->substr(0, 125).c_str()), [next, keep](beast::error_code ec) { next(ec); });
        break;
      case Outgoing::Close: {
        websocket::close_reason reason;
        reason.code = static_cast<std::uint16_t>(item.code);
        // The reason text is cut to 123 bytes because the two-byte code shares the 125-byte
        // control payload.
        reason.reason = keep->substr(0, 123);
        // Lets the read that our close aborts end quietly; the close handler reports instead.
        closing_ = true;
        // The queue is not pumped after a close, so items queued behind it are not sent.
        ws_.async_close(reason, [self, keep](beast::error_code ec) {
          self->writing_ = false;
          if (ec && ec != websocket::error::closed) return self->fail(ec);
          self->closed();
        });
        break;
      }
    }
  }

  // Closing the TCP socket under the TLS and websocket layers completes every outstanding
  // operation with an error. The error of the close itself is ignored.
  void closeLowest() override {
    beast::error_code ignored;
    resolver_.cancel();
    lowest().socket().close(ignored);
  }

  std::shared_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  websocket::stream<Next> ws_;
  websocket::response_type response_;
  beast::flat_buffer buffer_;
  bool opened_ = false;
};

// Owns the session's context and thread.
template <bool Secure>
class BeastWebSocketConnection final : public WebSocketConnection {
 public:
  // start() only queues the resolve on io_, so nothing runs until the thread calls io_.run().
  BeastWebSocketConnection(const URL& url, const HeaderFields& headers, WebSocketEventSink sink,
                           std::shared_ptr<asio::ssl::context> tls) {
    session_ = std::make_shared<Session<Secure>>(io_, std::move(sink), url, headers, std::move(tls));
    session_->start();
    thread_ = std::thread([this] { io_.run(); });
  }
  // Joins the thread, except when destroyed on that thread itself (from inside the sink, for
  // instance), where join cannot be used, so it detaches instead.
  ~BeastWebSocketConnection() override {
    // Whatever is still pending (a close handshake, a timer) is dropped with the context.
    io_.stop();
    if (thread_.joinable()) {
      if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
      } else {
        thread_.join();
      }
    }
  }

  void enqueue(WebSocketOutgoing item) override { session_->enqueue(std::move(item)); }
  void abort() override { session_->abort(); }

 private:
  // Declared first so it is built before the session that refers to it and destroyed after it.
  asio::io_context io_;
  std::shared_ptr<SessionBase> session_;
  std::thread thread_;
};

}  // namespace net::internal
