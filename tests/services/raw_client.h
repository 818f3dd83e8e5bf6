#pragma once
// A tiny blocking HTTP(S) and websocket client for the services' own tests, over Boost.Beast.
// Every call gives up after ten seconds, so a broken server fails a test instead of hanging it.
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/x509v3.h>

namespace rawclient {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using boost::system::error_code;

struct Url {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target;  // path and query
};

inline Url parseUrl(const std::string& url) {
  Url out;
  auto scheme = url.find("://");
  std::string s = url.substr(0, scheme);
  out.secure = s == "https" || s == "wss";
  std::string rest = url.substr(scheme + 3);
  auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  auto colon = authority.rfind(':');
  out.host = authority.substr(0, colon);
  out.port = authority.substr(colon + 1);
  return out;
}

struct Response {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string error;  // transport failure, if any
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

inline net::ssl::context clientContext(const std::string& caFile) {
  net::ssl::context context(net::ssl::context::tls_client);
  if (!caFile.empty()) context.load_verify_file(caFile);
  context.set_verify_mode(net::ssl::verify_peer);
  return context;
}

// Verifies the peer's name (an IP address or a host name) during the handshake.
inline void expectPeer(SSL* ssl, const std::string& host) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    SSL_set_tlsext_host_name(ssl, host.c_str());
  }
}

// Runs the io_context for at most ten seconds.
inline void runBriefly(net::io_context& ioc) { ioc.run_for(std::chrono::seconds(10)); }

template <class Stream>
net::awaitable<void> exchange(Stream& stream, http::request<http::string_body>& request, Response& out) {
  error_code ec;
  auto token = net::redirect_error(net::use_awaitable, ec);
  co_await http::async_write(stream, request, token);
  if (ec) {
    out.error = ec.message();
    co_return;
  }
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1 << 26);
  if (request.method() == http::verb::head) parser.skip(true);
  co_await http::async_read(stream, buffer, parser, token);
  auto& response = parser.get();
  out.status = static_cast<int>(response.result_int());
  for (const auto& field : response) {
    std::string name(field.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(field.value());
  }
  out.body = response.body();
  if (ec) out.error = ec.message();
}

// One request on a fresh connection.
inline Response request(const std::string& method, const std::string& url, const std::string& body = "",
                        const std::map<std::string, std::string>& headers = {}, const std::string& caFile = "") {
  Url u = parseUrl(url);
  net::io_context ioc;
  Response out;
  http::request<http::string_body> message(http::string_to_verb(method), u.target, 11);
  if (message.method() == http::verb::unknown) message.method_string(method);
  message.set(http::field::host, u.host + ":" + u.port);
  for (const auto& [name, value] : headers) message.set(name, value);
  message.body() = body;
  if (!body.empty() || method == "POST" || method == "PUT") message.prepare_payload();
  auto ssl = clientContext(caFile);

  net::co_spawn(
      ioc,
      [&]() -> net::awaitable<void> {
        error_code ec;
        auto token = net::redirect_error(net::use_awaitable, ec);
        tcp::resolver resolver(ioc);
        auto endpoints = co_await resolver.async_resolve(u.host, u.port, token);
        if (ec) {
          out.error = ec.message();
          co_return;
        }
        if (u.secure) {
          beast::ssl_stream<beast::tcp_stream> stream(ioc, ssl);
          expectPeer(stream.native_handle(), u.host);
          co_await beast::get_lowest_layer(stream).async_connect(endpoints, token);
          if (!ec) co_await stream.async_handshake(net::ssl::stream_base::client, token);
          if (ec) {
            out.error = ec.message();
            co_return;
          }
          co_await exchange(stream, message, out);
        } else {
          beast::tcp_stream stream(ioc);
          co_await stream.async_connect(endpoints, token);
          if (ec) {
            out.error = ec.message();
            co_return;
          }
          co_await exchange(stream, message, out);
        }
      },
      net::detached);
  runBriefly(ioc);
  if (out.status == 0 && out.error.empty()) out.error = "timed out";
  return out;
}

// A websocket connection driven step by step from the test.
class WebSocketClient {
 public:
  explicit WebSocketClient(const std::string& caFile = "") : ssl_(clientContext(caFile)) {}

  // Connects to ws:// or wss:// url; false and error() on failure.
  bool connect(const std::string& url) {
    Url u = parseUrl(url);
    secure_ = u.secure;
    return step([&, u]() -> net::awaitable<void> {
      auto token = net::redirect_error(net::use_awaitable, ec_);
      tcp::resolver resolver(ioc_);
      auto endpoints = co_await resolver.async_resolve(u.host, u.port, token);
      if (ec_) co_return;
      if (secure_) {
        tls_.emplace(ioc_, ssl_);
        expectPeer(tls_->next_layer().native_handle(), u.host);
        co_await beast::get_lowest_layer(*tls_).async_connect(endpoints, token);
        if (!ec_) co_await tls_->next_layer().async_handshake(net::ssl::stream_base::client, token);
        if (!ec_) co_await tls_->async_handshake(u.host + ":" + u.port, u.target, token);
      } else {
        plain_.emplace(ioc_);
        co_await beast::get_lowest_layer(*plain_).async_connect(endpoints, token);
        if (!ec_) co_await plain_->async_handshake(u.host + ":" + u.port, u.target, token);
      }
    });
  }

  bool send(const std::string& data, bool binary = false) {
    return step([&]() -> net::awaitable<void> {
      auto token = net::redirect_error(net::use_awaitable, ec_);
      if (secure_) {
        tls_->binary(binary);
        co_await tls_->async_write(net::buffer(data), token);
      } else {
        plain_->binary(binary);
        co_await plain_->async_write(net::buffer(data), token);
      }
    });
  }

  // The next frame; false when the connection closed (see closeCode()) or failed.
  bool read(std::string& data, bool& binary) {
    beast::flat_buffer buffer;
    bool ok = step([&]() -> net::awaitable<void> {
      auto token = net::redirect_error(net::use_awaitable, ec_);
      if (secure_) {
        co_await tls_->async_read(buffer, token);
        binary = tls_->got_binary();
      } else {
        co_await plain_->async_read(buffer, token);
        binary = plain_->got_binary();
      }
    });
    data = beast::buffers_to_string(buffer.data());
    return ok;
  }

  int closeCode() const {
    return static_cast<int>(secure_ ? tls_->reason().code : plain_->reason().code);
  }
  std::string closeReason() const {
    const auto& reason = secure_ ? tls_->reason().reason : plain_->reason().reason;
    return std::string(reason.data(), reason.size());
  }
  std::string error() const { return ec_.message(); }

 private:
  template <class F>
  bool step(F body) {
    ec_ = {};
    bool done = false;
    net::co_spawn(
        ioc_,
        [&]() -> net::awaitable<void> {
          co_await body();
          done = true;
        },
        net::detached);
    ioc_.restart();
    ioc_.run_for(std::chrono::seconds(10));
    if (!done) ec_ = net::error::timed_out;
    return done && !ec_;
  }

  net::io_context ioc_;
  net::ssl::context ssl_;
  bool secure_ = false;
  error_code ec_;
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> tls_;
  std::optional<websocket::stream<beast::tcp_stream>> plain_;
};

}  // namespace rawclient
