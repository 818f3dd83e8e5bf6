#pragma once
// Inside the HTTP server only: the request/reply loop of one connection, over either stream;
// http_plain.cpp and http_tls.cpp each instantiate it once.
//
// Every request goes through the same limits before its service sees it: the header and body
// caps of the route it names (431 and 413 beyond them, decided from the header, before any body
// is read or "100 Continue" sent), the process-wide body budget (503), and 400 for what does
// not parse as HTTP or names a transfer coding other than chunked last. What a chunked body
// sends besides its data (chunk headers, trailer fields) is bounded by the route's header cap
// (431 beyond). A refused request closes its connection.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "platform/base/log.h"
#include "services/core/context.h"
#include "services/core/http/fault_wait.h"
#include "services/core/http/shared.h"
#include "services/core/http_server.h"
#include "services/core/http/websocket.h"
#include "services/core/service.h"

// GCC 12 takes the coroutine frame's sized operator delete for a mismatch with its operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace services::http_internal {

namespace beast = boost::beast;
using boost::system::error_code;

// A client has this long for its TLS handshake, and for a request header once its first
// bytes came (a new connection: from the handshake or accept); a kept-alive connection stays
// open this long for its next request.
inline constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
inline constexpr auto kHeaderTimeout = std::chrono::seconds(10);
inline constexpr auto kIdleTimeout = std::chrono::seconds(15);
inline constexpr auto kBodyTimeout = std::chrono::seconds(120);
inline constexpr auto kWriteTimeout = std::chrono::seconds(30);

inline auto awaitable(error_code& ec) { return net::redirect_error(net::use_awaitable, ec); }

// Sends a refusal; the caller then closes the connection.
template <class Stream>
net::awaitable<void> refuse(Stream& stream, int status, const std::string& message, unsigned version) {
  auto response = refusal(status, message, version);
  beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
  error_code ec;
  co_await http::async_write(stream, response, awaitable(ec));
}

// Serves requests until the peer closes, a reply closes, or a request is refused. Returns
// the stream moved out when the connection became a websocket (nothing is left to close).
template <class Stream>
net::awaitable<bool> exchange(Stream& stream, const tcp::endpoint& remote, Shared& shared, ConnectionSlot& slot) {
  Service& service = shared.service;
  // The buffer holds a header, or the part of a chunked body the parser cannot consume
  // piecemeal (a chunk header, the trailer): never more than a header may be.
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    buffer.max_size(std::max(buffer.size(), kLargestHeader));
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(kLargestHeader));
    parser.body_limit(kLargestBody);
    error_code ec;
    slot.waiting(true);
    if (!first && buffer.size() == 0) {
      // Kept alive: the next request's first bytes, or the idle deadline.
      beast::get_lowest_layer(stream).expires_after(kIdleTimeout);
      std::size_t got = co_await stream.async_read_some(buffer.prepare(4096), awaitable(ec));
      if (ec) co_return false;
      buffer.commit(got);
    }
    beast::get_lowest_layer(stream).expires_after(kHeaderTimeout);
    co_await http::async_read_header(stream, buffer, parser, awaitable(ec));
    slot.waiting(false);
    if (ec) {
      if (auto status = refusalFor(ec)) co_await refuse(stream, *status, ec.message(), 11);
      co_return false;
    }
    const unsigned version = parser.get().version();
    Request request = requestOf(parser.get(), service.name(), remote);
    const Limits limits = service.limits(request.method, request.path);
    if (headerBytes(parser.get()) > limits.headerBytes) {
      co_await refuse(stream, 431, "request header fields too large", version);
      co_return false;
    }
    // A body whose length the last coding does not give could only be read to the end of the
    // connection, which a request cannot do (RFC 9112 §6.3).
    if (parser.get().count(http::field::transfer_encoding) && !parser.chunked()) {
      co_await refuse(stream, 400, "the last transfer coding must be chunked", version);
      co_return false;
    }
    const std::uint64_t declared = parser.content_length().value_or(0);
    if (declared > limits.bodyBytes) {
      co_await refuse(stream, 413, "request body too large", version);
      co_return false;
    }
    // A chunked body may grow to the route's limit; its string is given that capacity at once,
    // so growing never copies it (untouched pages cost nothing). A form or JSON body is read
    // again into fields or values, a second copy.
    const std::uint64_t bodyBytes = parser.chunked() ? limits.bodyBytes : declared;
    const std::string type = mediaType(std::string(parser.get()[http::field::content_type]));
    const bool readTwice = type == "application/x-www-form-urlencoded" || type.ends_with("json");
    BodyReservation reservation(readTwice ? 2 * bodyBytes : bodyBytes);
    if (!reservation) {
      co_await refuse(stream, 503, "too many large requests at once", version);
      co_return false;
    }
    if (!parser.is_done()) {
      parser.body_limit(limits.bodyBytes);
      if (parser.chunked()) parser.get().body().reserve(limits.bodyBytes);
      // Clients that wait for leave to send a body (curl does) get it now that it fits.
      if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
        http::response<http::empty_body> proceed(http::status::continue_, version);
        beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
        co_await http::async_write(stream, proceed, awaitable(ec));
        if (ec) co_return false;
      }
      beast::get_lowest_layer(stream).expires_after(kBodyTimeout);
      buffer.max_size(std::max(buffer.size(), limits.headerBytes));
      co_await http::async_read(stream, buffer, parser, awaitable(ec));
      if (ec) {
        if (auto status = refusalFor(ec)) co_await refuse(stream, *status, ec.message(), version);
        co_return false;
      }
    }
    request.body = std::move(parser.get().body());  // the only copy of the body the server keeps

    if (beast::websocket::is_upgrade(parser.get())) {
      if (const WebSocketHandlers* handlers = service.webSocket(request)) {
        co_await runWebSocket(std::move(stream), parser.release(), std::move(request), *handlers, service, slot);
        co_return true;
      }
    }

    const bool keepAlive = parser.get().keep_alive();
    const bool head = parser.get().method() == http::verb::head;
    // Read before the reply is made: a release after it lets the reply's delay go.
    const std::uint64_t releases = service.context().faults().releases();
    Service::Answer answer = service.respond(request);
    request = Request();  // the body goes before the reply is written
    if (answer.reply.body.size() > HttpServer::kLargestReply) {
      base::log::error("kestrel-services", service.name() + " reply of " + std::to_string(answer.reply.body.size()) +
                                               " bytes not sent");
      answer.reply = Reply::error(500, "reply too large");
    }
    BodyReservation replyReservation(answer.reply.body.size());
    if (!replyReservation) {
      co_await refuse(stream, 503, "too many large replies at once", version);
      co_return false;
    }
    co_await waitOutDelay(answer.reply.delaySeconds, service.context().faults(), releases);
    auto response = responseOf(std::move(answer.reply), version, keepAlive, head, answer.truncate);
    // Counted before it goes, so that a client that has the reply finds it counted.
    service.context().countBodyBytesSent(service.name(), response.body().size());
    beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
    co_await http::async_write(stream, response, awaitable(ec));
    if (ec) co_return false;
    if (answer.truncate) {
      beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_both, ec);
      co_return true;
    }
    if (!response.keep_alive()) co_return false;
  }
}

}  // namespace services::http_internal

#pragma GCC diagnostic pop
