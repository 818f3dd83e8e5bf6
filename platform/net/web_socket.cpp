// The only file that sees Boost.Beast's websocket.
#include "platform/net/web_socket.h"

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

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/run_loop.h"
#include "platform/net/internal/asio_errors.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(60);
constexpr std::size_t kMessageLimit = 64 * 1024 * 1024;

struct Event {
  enum Kind { Opened, Message, Failed, Closed, Pong } kind;
  explicit Event(Kind kind, std::string data = {}) : kind(kind), data(std::move(data)) {}
  std::string data;
  bool binary = false;
  int code = 0;
  bool clean = false;
  base::Error error;
};

struct Outgoing {
  enum Kind { Text, Binary, Ping, Close } kind;
  std::string data;
  int code = 0;
};

bool isNumericHost(const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

std::string bareHost(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
  return host;
}

}  // namespace

struct WebSocketAccess {
  static void deliver(WebSocket& socket, const Event& event);
};

// Runs on the socket's own thread; reports to the main queue through `post`.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  SessionBase(asio::io_context& io, std::weak_ptr<WebSocket> owner, URL url, HeaderFields headers)
      : io_(io), owner_(std::move(owner)), url_(std::move(url)), headers_(std::move(headers)) {}
  virtual ~SessionBase() = default;

  virtual void start() = 0;
  void enqueue(Outgoing item) {
    asio::post(io_, [self = shared_from_this(), item = std::move(item)]() mutable {
      if (self->done_) return;
      self->queue_.push_back(std::move(item));
      if (!self->writing_) self->pump();
    });
  }
  void abort() {
    asio::post(io_, [self = shared_from_this()] {
      self->done_ = true;
      self->closeLowest();
    });
  }

 protected:
  virtual void pump() = 0;
  virtual void closeLowest() = 0;

  void post(Event event) {
    base::RunLoop::main().async([owner = owner_, event = std::move(event)] {
      if (auto socket = owner.lock()) WebSocketAccess::deliver(*socket, event);
    });
  }
  void fail(const boost::system::error_code& ec) {
    if (done_) return;
    done_ = true;
    closeLowest();
    Event event{Event::Failed};
    event.error = internal::errorFromAsio(ec, url_.string());
    post(std::move(event));
  }

  asio::io_context& io_;
  std::weak_ptr<WebSocket> owner_;
  URL url_;
  HeaderFields headers_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool closing_ = false;  // our close frame is on its way
  bool done_ = false;
};

template <bool Secure>
class Session final : public SessionBase {
  using Lowest = beast::tcp_stream;
  using Next = std::conditional_t<Secure, beast::ssl_stream<Lowest>, Lowest>;

 public:
  Session(asio::io_context& io, std::weak_ptr<WebSocket> owner, URL url, HeaderFields headers,
          std::shared_ptr<asio::ssl::context> tls)
      : SessionBase(io, std::move(owner), std::move(url), std::move(headers)),
        tls_(std::move(tls)),
        resolver_(io),
        ws_(makeStream(io)) {}

  void start() override {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    resolver_.async_resolve(bareHost(url_.host), std::to_string(url_.effectivePort()),
                            [self](beast::error_code ec, tcp::resolver::results_type results) {
                              if (ec) return self->fail(ec);
                              self->connect(results);
                            });
  }

 private:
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
    lowest().expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    ws_.read_message_max(kMessageLimit);
    ws_.set_option(websocket::stream_base::decorator([headers = headers_](websocket::request_type& request) {
      for (const auto& [name, value] : headers.entries()) request.set(name, value);
    }));
    ws_.control_callback([weak = std::weak_ptr<SessionBase>(self)](websocket::frame_type kind, beast::string_view payload) {
      auto session = weak.lock();
      if (!session || kind != websocket::frame_type::pong) return;
      static_cast<Session*>(session.get())->post(Event(Event::Pong, std::string(payload)));
    });
    int port = url_.effectivePort();
    bool defaultPort = url_.port.empty() || port == (Secure ? 443 : 80);
    std::string host = defaultPort ? url_.host : url_.host + ":" + std::to_string(port);
    ws_.async_handshake(response_, host, url_.target(), [self](beast::error_code ec) {
      if (ec) {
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
      self->post(Event(Event::Opened));
      self->read();
      if (!self->queue_.empty() && !self->writing_) self->pump();
    });
  }

  void read() {
    auto self = std::static_pointer_cast<Session>(shared_from_this());
    opened_ = true;
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
      if (self->done_) return;
      if (ec == websocket::error::closed) return self->closed();
      // Our own close handshake ends the read; the close reports.
      if (ec == asio::error::operation_aborted && self->closing_) return;
      if (ec) return self->fail(ec);
      Event event{Event::Message};
      event.binary = self->ws_.got_binary();
      event.data = beast::buffers_to_string(self->buffer_.data());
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
    event.clean = true;
    post(std::move(event));
  }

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
    auto keep = std::make_shared<std::string>(std::move(item.data));
    switch (item.kind) {
      case Outgoing::Text:
      case Outgoing::Binary:
        ws_.text(item.kind == Outgoing::Text);
        ws_.async_write(asio::buffer(*keep), [next, keep](beast::error_code ec, std::size_t n) { next(ec, n); });
        break;
      case Outgoing::Ping:
        ws_.async_ping(websocket::ping_data(keep->substr(0, 125).c_str()), [next, keep](beast::error_code ec) { next(ec); });
        break;
      case Outgoing::Close: {
        websocket::close_reason reason;
        reason.code = static_cast<std::uint16_t>(item.code);
        reason.reason = keep->substr(0, 123);
        closing_ = true;
        ws_.async_close(reason, [self, keep](beast::error_code ec) {
          self->writing_ = false;
          if (ec && ec != websocket::error::closed) return self->fail(ec);
          self->closed();
        });
        break;
      }
    }
  }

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

struct WebSocket::Impl {
  asio::io_context io;
  std::shared_ptr<SessionBase> session;
  std::thread thread;

  ~Impl() {
    // Whatever is still pending (a close handshake, a timer) is dropped with the context.
    io.stop();
    if (thread.joinable()) {
      if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
      } else {
        thread.join();
      }
    }
  }
};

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

std::shared_ptr<WebSocket> WebSocket::create(const std::string& url, HeaderFields headers) {
  return std::shared_ptr<WebSocket>(new WebSocket(url, std::move(headers)));
}

WebSocket::WebSocket(std::string url, HeaderFields headers) : url_(std::move(url)), headers_(std::move(headers)) {}

WebSocket::~WebSocket() = default;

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
  auto url = URL::parse(url_);
  if (!url || !url->hasAuthority || url->host.empty()) return failLater(makeError(kErrorBadURL, url_));
  bool secure;
  if (url->scheme == "ws" || url->scheme == "http") {
    secure = false;
  } else if (url->scheme == "wss" || url->scheme == "https") {
    secure = true;
  } else {
    return failLater(makeError(kErrorUnsupportedURL, url_));
  }
  if (Reachability::forcedStatus() == ReachabilityStatus::NotReachable) {
    return failLater(makeError(kErrorNotConnectedToInternet, url_));
  }
  impl_ = std::make_shared<Impl>();
  if (secure) {
    auto tls = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    boost::system::error_code ec;
    tls->set_default_verify_paths(ec);
    std::string caFile = base::Config::caFile();
    if (!caFile.empty()) {
      if (base::files::exists(caFile)) {
        tls->load_verify_file(caFile, ec);
        if (ec) base::log::warning("net", "cannot load the CA file " + caFile + ": " + ec.message());
      } else {
        base::log::warning("net", "the configured CA file " + caFile + " does not exist; using the system store only");
      }
    }
    tls->set_verify_mode(asio::ssl::verify_peer);
    impl_->session = std::make_shared<Session<true>>(impl_->io, weak, *url, headers_, tls);
  } else {
    impl_->session = std::make_shared<Session<false>>(impl_->io, weak, *url, headers_, nullptr);
  }
  impl_->session->start();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void WebSocket::close(int code, const std::string& reason) {
  int state = state_.load();
  if (state == Closing || state == Closed) return;
  if (state == Connecting) {
    // Nothing to hand-shake yet: give the connection up.
    state_ = Closed;
    if (impl_) impl_->session->abort();
    std::weak_ptr<WebSocket> weak = weak_from_this();
    base::RunLoop::main().async([weak, code, reason] {
      auto self = weak.lock();
      if (!self) return;
      if (auto delegate = self->delegate_.lock()) delegate->webSocketDidClose(*self, code, reason, false);
    });
    return;
  }
  state_ = Closing;
  impl_->session->enqueue(Outgoing{Outgoing::Close, reason, code});
}

bool WebSocket::send(const std::string& text) {
  if (state_ != Open) return false;
  impl_->session->enqueue(Outgoing{Outgoing::Text, text});
  return true;
}

bool WebSocket::sendData(const std::string& bytes) {
  if (state_ != Open) return false;
  impl_->session->enqueue(Outgoing{Outgoing::Binary, bytes});
  return true;
}

bool WebSocket::sendPing(const std::string& payload) {
  if (state_ != Open) return false;
  impl_->session->enqueue(Outgoing{Outgoing::Ping, payload});
  return true;
}

}  // namespace net
