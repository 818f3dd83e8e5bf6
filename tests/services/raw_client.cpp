#include "tests/services/raw_client.h"

#include <chrono>
#include <optional>
#include <utility>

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

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // GCC 12 on coroutine frames

namespace rawclient {
namespace {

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

Url parseUrl(const std::string& url) {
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

net::ssl::context clientContext(const std::string& caFile) {
  net::ssl::context context(net::ssl::context::tls_client);
  if (!caFile.empty()) context.load_verify_file(caFile);
  context.set_verify_mode(net::ssl::verify_peer);
  return context;
}

// Verifies the peer's name (an IP address or a host name) during the handshake.
void expectPeer(SSL* ssl, const std::string& host) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    SSL_set_tlsext_host_name(ssl, host.c_str());
  }
}

template <class Stream>
net::awaitable<void> readResponse(Stream& stream, beast::flat_buffer& buffer, bool head, Response& out) {
  error_code ec;
  http::response_parser<http::string_body> parser;
  parser.body_limit(1 << 26);
  if (head) parser.skip(true);
  co_await http::async_read(stream, buffer, parser, net::redirect_error(net::use_awaitable, ec));
  if (parser.is_header_done()) {
    auto& response = parser.get();
    out.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
      std::string name(field.name_string());
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(field.value());
    }
    out.body = response.body();
  }
  if (ec) out.error = ec.message();
}

// Connects to the url's host (with TLS for https) and runs `body` with the stream.
template <class Body>
Response connectAndRun(const std::string& url, const std::string& caFile, Body body) {
  Url u = parseUrl(url);
  net::io_context ioc;
  Response out;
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
          co_await body(stream, u, out);
        } else {
          beast::tcp_stream stream(ioc);
          co_await stream.async_connect(endpoints, token);
          if (ec) {
            out.error = ec.message();
            co_return;
          }
          co_await body(stream, u, out);
        }
      },
      net::detached);
  ioc.run_for(std::chrono::seconds(10));
  if (out.status == 0 && out.error.empty()) out.error = "timed out";
  return out;
}

}  // namespace

Response request(const std::string& method, const std::string& url, const std::string& body,
                 const std::map<std::string, std::string>& headers, const std::string& caFile) {
  return connectAndRun(url, caFile, [&](auto& stream, const Url& u, Response& out) -> net::awaitable<void> {
    http::request<http::string_body> message(http::string_to_verb(method), u.target, 11);
    if (message.method() == http::verb::unknown) message.method_string(method);
    message.set(http::field::host, u.host + ":" + u.port);
    for (const auto& [name, value] : headers) message.set(name, value);
    message.body() = body;
    if (!body.empty() || method == "POST" || method == "PUT") message.prepare_payload();
    error_code ec;
    co_await http::async_write(stream, message, net::redirect_error(net::use_awaitable, ec));
    if (ec) {
      out.error = ec.message();
      co_return;
    }
    beast::flat_buffer buffer;
    co_await readResponse(stream, buffer, message.method() == http::verb::head, out);
  });
}

Response sendRaw(const std::string& url, const std::string& bytes, const std::string& caFile) {
  auto responses = sendRaw(url, bytes, 1, caFile);
  return responses.front();
}

std::vector<Response> sendRaw(const std::string& url, const std::string& bytes, int count, const std::string& caFile) {
  std::vector<Response> more;
  Response first = connectAndRun(url, caFile, [&](auto& stream, const Url&, Response& out) -> net::awaitable<void> {
    error_code ec;
    co_await net::async_write(stream, net::buffer(bytes), net::redirect_error(net::use_awaitable, ec));
    // A server may answer and close before it read everything; its answer still counts.
    beast::flat_buffer buffer;
    co_await readResponse(stream, buffer, false, out);
    for (int i = 1; i < count && out.error.empty(); ++i) {
      Response next;
      co_await readResponse(stream, buffer, false, next);
      if (next.status == 0) break;
      more.push_back(std::move(next));
    }
  });
  more.insert(more.begin(), std::move(first));
  return more;
}

struct WebSocketClient::Impl {
  explicit Impl(const std::string& caFile) : ssl(clientContext(caFile)) {}

  template <class F>
  bool step(F body) {
    ec = {};
    bool done = false;
    net::co_spawn(
        ioc,
        [&]() -> net::awaitable<void> {
          co_await body();
          done = true;
        },
        net::detached);
    ioc.restart();
    ioc.run_for(std::chrono::seconds(10));
    if (!done) ec = net::error::timed_out;
    return done && !ec;
  }

  net::io_context ioc;
  net::ssl::context ssl;
  bool secure = false;
  error_code ec;
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> tls;
  std::optional<websocket::stream<beast::tcp_stream>> plain;
};

WebSocketClient::WebSocketClient(const std::string& caFile) : impl_(std::make_unique<Impl>(caFile)) {}
WebSocketClient::~WebSocketClient() = default;

bool WebSocketClient::connect(const std::string& url) {
  Url u = parseUrl(url);
  Impl& d = *impl_;
  d.secure = u.secure;
  return d.step([&d, u]() -> net::awaitable<void> {
    auto token = net::redirect_error(net::use_awaitable, d.ec);
    tcp::resolver resolver(d.ioc);
    auto endpoints = co_await resolver.async_resolve(u.host, u.port, token);
    if (d.ec) co_return;
    if (d.secure) {
      d.tls.emplace(d.ioc, d.ssl);
      expectPeer(d.tls->next_layer().native_handle(), u.host);
      co_await beast::get_lowest_layer(*d.tls).async_connect(endpoints, token);
      if (!d.ec) co_await d.tls->next_layer().async_handshake(net::ssl::stream_base::client, token);
      if (!d.ec) co_await d.tls->async_handshake(u.host + ":" + u.port, u.target, token);
    } else {
      d.plain.emplace(d.ioc);
      co_await beast::get_lowest_layer(*d.plain).async_connect(endpoints, token);
      if (!d.ec) co_await d.plain->async_handshake(u.host + ":" + u.port, u.target, token);
    }
  });
}

bool WebSocketClient::send(const std::string& data, bool binary) {
  Impl& d = *impl_;
  return d.step([&]() -> net::awaitable<void> {
    auto token = net::redirect_error(net::use_awaitable, d.ec);
    if (d.secure) {
      d.tls->binary(binary);
      co_await d.tls->async_write(net::buffer(data), token);
    } else {
      d.plain->binary(binary);
      co_await d.plain->async_write(net::buffer(data), token);
    }
  });
}

bool WebSocketClient::read(std::string& data, bool& binary) {
  Impl& d = *impl_;
  beast::flat_buffer buffer;
  bool ok = d.step([&]() -> net::awaitable<void> {
    auto token = net::redirect_error(net::use_awaitable, d.ec);
    if (d.secure) {
      co_await d.tls->async_read(buffer, token);
      binary = d.tls->got_binary();
    } else {
      co_await d.plain->async_read(buffer, token);
      binary = d.plain->got_binary();
    }
  });
  data = beast::buffers_to_string(buffer.data());
  return ok;
}

int WebSocketClient::closeCode() const {
  return static_cast<int>(impl_->secure ? impl_->tls->reason().code : impl_->plain->reason().code);
}

std::string WebSocketClient::closeReason() const {
  const auto& reason = impl_->secure ? impl_->tls->reason().reason : impl_->plain->reason().reason;
  return std::string(reason.data(), reason.size());
}

std::string WebSocketClient::error() const { return impl_->ec.message(); }

struct Session::Impl {
  Impl(const std::string& baseUrl, const std::string& caFile) : url(parseUrl(baseUrl)), ssl(clientContext(caFile)) {}

  template <class F>
  void run(F body) {
    net::co_spawn(ioc, body(), net::detached);
    ioc.restart();
    ioc.run_for(std::chrono::seconds(10));
  }

  template <class Stream>
  net::awaitable<void> exchange(Stream& stream, http::request<http::string_body>& message, Response& out) {
    error_code ec;
    co_await http::async_write(stream, message, net::redirect_error(net::use_awaitable, ec));
    if (ec) {
      out.error = ec.message();
      co_return;
    }
    co_await readResponse(stream, buffer, message.method() == http::verb::head, out);
  }

  net::awaitable<void> connect(Response& out) {
    error_code ec;
    auto token = net::redirect_error(net::use_awaitable, ec);
    tls.reset();
    plain.reset();
    buffer.clear();
    tcp::resolver resolver(ioc);
    auto endpoints = co_await resolver.async_resolve(url.host, url.port, token);
    if (!ec && url.secure) {
      tls.emplace(ioc, ssl);
      expectPeer(tls->native_handle(), url.host);
      co_await beast::get_lowest_layer(*tls).async_connect(endpoints, token);
      if (!ec) co_await tls->async_handshake(net::ssl::stream_base::client, token);
    } else if (!ec) {
      plain.emplace(ioc);
      co_await plain->async_connect(endpoints, token);
    }
    if (ec) {
      tls.reset();
      plain.reset();
      out.error = ec.message();
    }
  }

  Url url;
  net::io_context ioc;
  net::ssl::context ssl;
  beast::flat_buffer buffer;
  std::optional<beast::ssl_stream<beast::tcp_stream>> tls;
  std::optional<beast::tcp_stream> plain;
};

Session::Session(const std::string& baseUrl, const std::string& caFile)
    : impl_(std::make_unique<Impl>(baseUrl, caFile)) {}
Session::~Session() = default;

Response Session::request(const std::string& method, const std::string& target, const std::string& body,
                          const std::map<std::string, std::string>& headers) {
  Impl& d = *impl_;
  http::request<http::string_body> message(http::string_to_verb(method), target, 11);
  message.set(http::field::host, d.url.host + ":" + d.url.port);
  for (const auto& [name, value] : headers) message.set(name, value);
  message.body() = body;
  message.keep_alive(true);
  message.prepare_payload();
  Response out;
  d.run([&]() -> net::awaitable<void> {
    for (int attempt = 0; attempt < 2; ++attempt) {
      out = Response();
      if (!d.tls && !d.plain) co_await d.connect(out);
      if (!out.error.empty()) co_return;
      if (d.tls) {
        co_await d.exchange(*d.tls, message, out);
      } else {
        co_await d.exchange(*d.plain, message, out);
      }
      if (out.status != 0) break;
      d.tls.reset();  // the server closed the kept connection: once more on a new one
      d.plain.reset();
    }
    if (out.status != 0 && out.header("connection") == "close") {
      d.tls.reset();
      d.plain.reset();
    }
  });
  if (out.status == 0 && out.error.empty()) out.error = "timed out";
  return out;
}

}  // namespace rawclient
