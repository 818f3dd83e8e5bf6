/*
 * A blocking HTTP(S) and WebSocket client built on Boost.Beast, for tests that need exact control
 * over requests and connections. Every path starts with `parseUrl`, builds a TLS client context,
 * and opens a `Connection`, which resolves, connects, sets ten-second send and receive timeouts
 * and, for secure URLs, performs a TLS handshake that checks the peer's name. `request` uses a
 * fresh connection per call, `sendRaw` writes arbitrary bytes and parses one or more responses,
 * and `Session` keeps one kept-alive connection and its read buffer across calls.
 * `WebSocketClient` takes over an opened connection's stream and upgrades it, recording the last
 * error for `error()`.
 */
#include "tests/services/raw_client.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cctype>
#include <optional>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/x509v3.h>

// Blocking calls throughout (they compile far lighter than coroutines); every socket gives up
// a read or write after ten seconds.
namespace rawclient {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using boost::system::error_code;
using TlsStream = net::ssl::stream<tcp::socket>;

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

// Peer verification is always on; a CA file is loaded only when one is given.
net::ssl::context clientContext(const std::string& caFile) {
  net::ssl::context context(net::ssl::context::tls_client);
  if (!caFile.empty()) context.load_verify_file(caFile);
  context.set_verify_mode(net::ssl::verify_peer);
  return context;
}

// Verifies the peer's name (an IP address or a host name) during the handshake.
void expectPeer(SSL* ssl, const std::string& host) {
  // The host is first tried as an IP literal; when that fails it is checked as a DNS name and also
  // sent as the server name indication.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    SSL_set_tlsext_host_name(ssl, host.c_str());
  }
}

// A connected socket (TLS on top for https), or the error.
struct Connection {
  // Keeps a reference to the TLS context, which must outlive the connection.
  Connection(net::io_context& ioc, net::ssl::context& ssl) : socket(ioc), ssl(ssl) {}

  bool open(const Url& url, std::string& error) {
    error_code ec;
    tcp::resolver resolver(socket.get_executor());
    auto endpoints = resolver.resolve(url.host, url.port, ec);
    if (!ec) net::connect(socket, endpoints, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    // The timeouts apply to the blocking reads and writes, so a silent server makes them fail
    // after ten seconds instead of hanging.
    timeval timeout{10, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (url.secure) {
      // The socket moves into the TLS stream, so afterwards only `tls` is usable, and `with` picks
      // it.
      tls.emplace(std::move(socket), ssl);
      expectPeer(tls->native_handle(), url.host);
      tls->handshake(net::ssl::stream_base::client, ec);
      if (ec) {
        error = ec.message();
        return false;
      }
    }
    return true;
  }

  // Calls `f` with the stream to use.
  template <class F>
  auto with(F&& f) {
    // Both branches are instantiated, so `f` must return the same type for either stream.
    return tls ? f(*tls) : f(socket);
  }

  tcp::socket socket;
  net::ssl::context& ssl;
  std::optional<TlsStream> tls;
};

// Parses one response, reading more into `buffer`; bytes past that response stay in `buffer` for
// the next parse.
template <class Stream>
void readResponse(Stream& stream, beast::flat_buffer& buffer, bool head, Response& out) {
  error_code ec;
  http::response_parser<http::string_body> parser;
  // Bodies are capped at 1 << 26 bytes, 64 MiB.
  parser.body_limit(1 << 26);
  if (head) parser.skip(true);
  http::read(stream, buffer, parser, ec);
  // Status, headers and body are filled whenever the header was parsed, even if the read then
  // failed, so a response can carry both a status and an error.
  if (parser.is_header_done()) {
    auto& response = parser.get();
    out.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
      std::string name(field.name_string());
      // Header names are lowercased; a name repeated in one response keeps only its last value.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(field.value());
    }
    out.body = response.body();
  }
  if (ec) out.error = ec.message();
}

http::request<http::string_body> message(const std::string& method, const Url& url, const std::string& target,
                                         const std::string& body,
                                         const std::map<std::string, std::string>& headers) {
  // 11 means HTTP/1.1; a method Beast does not know is kept as its own string.
  http::request<http::string_body> out(http::string_to_verb(method), target, 11);
  if (out.method() == http::verb::unknown) out.method_string(method);
  out.set(http::field::host, url.host + ":" + url.port);
  for (const auto& [name, value] : headers) out.set(name, value);
  out.body() = body;
  // POST and PUT get a Content-Length even with an empty body.
  if (!body.empty() || method == "POST" || method == "PUT") out.prepare_payload();
  return out;
}

}  // namespace

// One connection per call, dropped when the call returns; a failed connect returns status 0 with
// the error text.
Response request(const std::string& method, const std::string& url, const std::string& body,
                 const std::map<std::string, std::string>& headers, const std::string& caFile) {
  Url u = parseUrl(url);
  net::io_context ioc;
  auto ssl = clientContext(caFile);
  Connection connection(ioc, ssl);
  Response out;
  if (!connection.open(u, out.error)) return out;
  auto request = message(method, u, u.target, body, headers);
  connection.with([&](auto& stream) {
    error_code ec;
    http::write(stream, request, ec);
    if (ec) {
      out.error = ec.message();
      return;
    }
    beast::flat_buffer buffer;
    readResponse(stream, buffer, request.method() == http::verb::head, out);
  });
  return out;
}

Response sendRaw(const std::string& url, const std::string& bytes, const std::string& caFile) {
  return sendRaw(url, bytes, 1, caFile).front();
}

// `out` starts with one entry so that a connect error lands in `out[0]`.
std::vector<Response> sendRaw(const std::string& url, const std::string& bytes, int count, const std::string& caFile) {
  Url u = parseUrl(url);
  net::io_context ioc;
  auto ssl = clientContext(caFile);
  Connection connection(ioc, ssl);
  std::vector<Response> out(1);
  if (!connection.open(u, out[0].error)) return out;
  connection.with([&](auto& stream) {
    error_code ec;
    // A server may answer and close before it read everything; its answer still counts.
    net::write(stream, net::buffer(bytes), ec);
    beast::flat_buffer buffer;
    readResponse(stream, buffer, false, out[0]);
    // Further responses are read from the same buffer while no error has occurred; a read that
    // parses no header (status 0) ends the list, so fewer than `count` may return.
    for (int i = 1; i < count && out.back().error.empty(); ++i) {
      Response next;
      readResponse(stream, buffer, false, next);
      if (next.status == 0) break;
      out.push_back(std::move(next));
    }
  });
  return out;
}

// The buffer lives across requests because it may already hold the start of the next response on a
// kept connection.
struct Session::Impl {
  Impl(const std::string& baseUrl, const std::string& caFile) : url(parseUrl(baseUrl)), ssl(clientContext(caFile)) {}
  Url url;
  net::io_context ioc;
  net::ssl::context ssl;
  beast::flat_buffer buffer;
  std::optional<Connection> connection;
};

Session::Session(const std::string& baseUrl, const std::string& caFile)
    : impl_(std::make_unique<Impl>(baseUrl, caFile)) {}
Session::~Session() = default;

Response Session::request(const std::string& method, const std::string& target, const std::string& body,
                          const std::map<std::string, std::string>& headers) {
  Impl& d = *impl_;
  auto request = message(method, d.url, target, body, headers);
  request.keep_alive(true);
  Response out;
  // Two attempts: the first may find that the server has closed the kept connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    out = Response();
    if (!d.connection) {
      d.connection.emplace(d.ioc, d.ssl);
      // A new connection starts with an empty buffer, so bytes from the old one are never parsed
      // as its response.
      d.buffer.clear();
      if (!d.connection->open(d.url, out.error)) {
        d.connection.reset();
        return out;
      }
    }
    d.connection->with([&](auto& stream) {
      error_code ec;
      http::write(stream, request, ec);
      if (ec) {
        out.error = ec.message();
        return;
      }
      readResponse(stream, d.buffer, request.method() == http::verb::head, out);
    });
    // A nonzero status means a response header arrived, so no retry is needed.
    if (out.status != 0) break;
    d.connection.reset();  // the server closed the kept connection: once more on a new one
  }
  // The connection is kept only after a parsed response whose server did not ask to close.
  if (out.status == 0 || out.header("connection") == "close") d.connection.reset();
  return out;
}

struct WebSocketClient::Impl {
  explicit Impl(const std::string& caFile) : ssl(clientContext(caFile)) {}

  // Resets the error, runs `f` on whichever stream is open, and reports success by whether `f`
  // left `ec` unset.
  template <class F>
  bool run(F&& f) {
    ec = {};
    if (tls) f(*tls);
    else if (plain) f(*plain);
    else ec = net::error::not_connected;
    return !ec;
  }

  net::io_context ioc;
  net::ssl::context ssl;
  error_code ec;
  std::optional<websocket::stream<TlsStream>> tls;
  std::optional<websocket::stream<tcp::socket>> plain;
};

WebSocketClient::WebSocketClient(const std::string& caFile) : impl_(std::make_unique<Impl>(caFile)) {}
WebSocketClient::~WebSocketClient() = default;

bool WebSocketClient::connect(const std::string& url) {
  Impl& d = *impl_;
  Url u = parseUrl(url);
  Connection connection(d.ioc, d.ssl);
  std::string error;
  if (!connection.open(u, error)) {
    // Any failure to open is reported as connection refused; the detailed message is not kept.
    d.ec = net::error::connection_refused;
    return false;
  }
  if (connection.tls) {
    d.tls.emplace(std::move(*connection.tls));
  } else {
    d.plain.emplace(std::move(connection.socket));
  }
  // The upgrade request names host and port, and targets the URL's path and query.
  return d.run([&](auto& ws) { ws.handshake(u.host + ":" + u.port, u.target, d.ec); });
}

bool WebSocketClient::send(const std::string& data, bool binary) {
  Impl& d = *impl_;
  return d.run([&](auto& ws) {
    // The frame type is set for each message sent.
    ws.binary(binary);
    ws.write(net::buffer(data), d.ec);
  });
}

bool WebSocketClient::read(std::string& data, bool& binary) {
  Impl& d = *impl_;
  beast::flat_buffer buffer;
  bool ok = d.run([&](auto& ws) {
    // Reads one whole message; `data` is filled from the buffer even when the read fails.
    ws.read(buffer, d.ec);
    binary = ws.got_binary();
  });
  data = beast::buffers_to_string(buffer.data());
  return ok;
}

int WebSocketClient::closeCode() const {
  // Reads the close code from whichever stream `connect` opened.
  return static_cast<int>(impl_->tls ? impl_->tls->reason().code : impl_->plain->reason().code);
}

std::string WebSocketClient::closeReason() const {
  const auto& reason = impl_->tls ? impl_->tls->reason().reason : impl_->plain->reason().reason;
  return std::string(reason.data(), reason.size());
}

std::string WebSocketClient::error() const { return impl_->ec.message(); }

}  // namespace rawclient
