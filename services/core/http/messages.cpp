/*
 * Converts between Beast messages and the services' Request and Reply. requestOf builds what a
 * handler sees from the header, and headerBytes estimates the size checked against a route's
 * header cap. responseOf turns a Reply into the message that is written, handling HEAD, bodiless
 * statuses and the truncate fault. refusal and refusalFor build and choose the answers the server
 * gives by itself.
 */
#include "services/core/http/messages.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/status.hpp>

#include "platform/base/text.h"

namespace services::http_internal {

Request requestOf(const HttpRequest& header, const std::string& service, const tcp::endpoint& remote) {
  Request request;
  request.service = service;
  request.method = std::string(header.method_string());
  request.target = std::string(header.target());
  auto question = request.target.find('?');
  // The path is the percent-decoded target before '?'; the query is kept raw and also parsed.
  request.path = percentDecode(std::string_view(request.target).substr(0, question), false);
  if (question != std::string::npos) {
    request.rawQuery = request.target.substr(question + 1);
    request.query = parseQuery(request.rawQuery);
  }
  for (const auto& field : header) {
    auto rawName = field.name_string();
    std::string name = base::text::asciiLower(std::string_view(rawName.data(), rawName.size()));
    // Names are lowercased and repeated fields joined with ", ", so "X-A: 1" then "x-a: 2" give
    // "1, 2".
    auto& value = request.headers[name];
    value += (value.empty() ? "" : ", ") + std::string(field.value());
  }
  request.remoteAddress = remote.address().to_string();
  request.fromLoopback = remote.address().is_loopback();
  return request;
}

std::size_t headerBytes(const HttpRequest& header) {
  // Example: "GET /" with one field "Host: x" counts 3+1+12, then 4+1+4, then 2 for the blank
  // line, 27 bytes.
  std::size_t bytes = header.method_string().size() + header.target().size() + 12;  // " ", " HTTP/1.1\r\n"
  for (const auto& field : header) bytes += field.name_string().size() + field.value().size() + 4;  // ": ", "\r\n"
  return bytes + 2;
}

bool isBodiless(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

HttpResponse responseOf(Reply&& reply, unsigned version, bool keepAlive, bool head, bool truncate) {
  HttpResponse response;
  response.version(version);
  // A status outside 100..999 is answered as 500.
  const int status = reply.status >= 100 && reply.status <= 999 ? reply.status : 500;
  response.result(static_cast<unsigned>(status));
  response.set(http::field::server, "kestrel-services");
  if (!reply.contentType.empty()) response.set(http::field::content_type, reply.contentType);
  for (const auto& [name, value] : reply.headers) response.insert(name, value);
  // An informational reply is not the end of an exchange; the client is left nothing to wait for.
  response.keep_alive(keepAlive && !truncate && status >= 200);
  if (isBodiless(status)) return response;  // no body and no length, whatever the handler gave
  // HEAD, or a declared length, sends the length header with no body; a declared length wins over
  // the body's size.
  if (head || reply.declaredLength) {
    response.content_length(reply.declaredLength.value_or(reply.body.size()));
    return response;
  }
  const std::size_t length = reply.body.size();
  response.body() = std::move(reply.body);
  if (truncate) {
    // The full length is declared but only half the body goes, so a 5-byte body sends 2 bytes; an
    // empty body declares 1 so the client still waits for a byte.
    response.content_length(length == 0 ? 1 : length);
    response.body().resize(length / 2);
  } else {
    response.content_length(length);
  }
  return response;
}

HttpResponse refusal(int status, const std::string& message, unsigned version) {
  Reply reply = Reply::error(status, message);
  if (status == 503) reply.header("Retry-After", "1");
  // Any version but 1.0 is answered as 1.1; keep-alive is off, so the connection closes.
  return responseOf(std::move(reply), version == 10 ? 10 : 11, false, false, false);
}

std::optional<int> refusalFor(const boost::system::error_code& ec) {
  // Only Beast HTTP parse errors get an answer; socket errors and time-outs get none.
  if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) return std::nullopt;
  switch (static_cast<http::error>(ec.value())) {
    case http::error::end_of_stream:
    case http::error::partial_message:
    case http::error::need_more:
    case http::error::need_buffer:
      return std::nullopt;
    case http::error::header_limit:
    // A header, chunk header or trailer that outgrew the buffer's maximum size.
    case http::error::buffer_overflow:
      return 431;
    case http::error::body_limit:
      return 413;
    default:
      return 400;
  }
}

}  // namespace services::http_internal
