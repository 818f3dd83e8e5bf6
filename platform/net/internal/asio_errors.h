/*
 * Maps a Boost system error code from a socket, resolver or TLS operation to one of the networking
 * error codes, wrapped with the URL and the code's message under "Reason".
 */
#pragma once
// Errors of Boost.Asio and Beast as networking errors. Included only by the socket sources.
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <string>

#include "platform/net/errors.h"

namespace net::internal {

inline base::Error errorFromAsio(const boost::system::error_code& ec, const std::string& url) {
  namespace error = boost::asio::error;
  // Any code not matched below falls back to a lost connection.
  long code = kErrorNetworkConnectionLost;
  if (ec == error::connection_refused || ec == error::host_unreachable || ec == error::network_unreachable) {
    code = kErrorCannotConnectToHost;
  } else if (ec == error::host_not_found || ec == error::host_not_found_try_again || ec == error::no_data ||
             ec.category() == error::get_addrinfo_category()) {
    code = kErrorCannotFindHost;
  } else if (ec == boost::beast::error::timeout || ec == error::timed_out) {
    code = kErrorTimedOut;
  } else if (ec == error::operation_aborted) {
    code = kErrorCancelled;
  } else if (ec.category() == error::get_ssl_category()) {
    // Among TLS errors, only the OpenSSL reason for failed certificate verification maps to an
    // untrusted certificate; every other TLS reason becomes a failed secure connection.
    code = ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED
               ? kErrorServerCertificateUntrusted
               : kErrorSecureConnectionFailed;
  } else if (ec == boost::asio::ssl::error::stream_truncated) {
    code = kErrorNetworkConnectionLost;
  }
  return makeError(code, url, {{"Reason", ec.message()}});
}

}  // namespace net::internal
