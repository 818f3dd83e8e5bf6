#pragma once
// Inside the HTTP server only: requests and replies between Beast's messages and the
// services' own Request and Reply, and the refusals the server answers by itself.
#include <cstddef>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>

#include "services/core/reply.h"
#include "services/core/request.h"

namespace services::http_internal {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

// The request as a handler sees it, from its header (the body is moved in once read).
Request requestOf(const HttpRequest& header, const std::string& service, const tcp::endpoint& remote);
// The bytes of the request line and the header fields as sent, near enough.
std::size_t headerBytes(const HttpRequest& header);
// Whether a reply with this status carries no body (1xx, 204, 304).
bool isBodiless(int status);
// The message for a reply; its body is moved out. `truncate` declares the whole length and
// keeps half the body (the truncate fault).
HttpResponse responseOf(Reply&& reply, unsigned version, bool keepAlive, bool head, bool truncate);
// {"error": message} with the status, closing the connection.
HttpResponse refusal(int status, const std::string& message, unsigned version);
// The status to answer a read that failed with `ec`: 400 for a malformed request, 413 for a
// body over the limit, 431 for a header, chunk header or trailer over it (more than the
// buffer may hold); nothing when the peer went away or timed out.
std::optional<int> refusalFor(const boost::system::error_code& ec);

}  // namespace services::http_internal
