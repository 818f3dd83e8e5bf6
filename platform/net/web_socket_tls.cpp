// The secure (wss) websocket connection: Beast over TLS, checked against the system's
// certificates and the configured CA file.
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/net/internal/web_socket_session.h"

namespace net::internal {

// Builds a TLS client context for each connection from the system's default verify paths and, when
// configured and present, the CA file. A failure of the default paths is ignored and a bad CA file
// is only logged, so the connection still proceeds.
std::unique_ptr<WebSocketConnection> openSecureWebSocketConnection(const URL& url, const HeaderFields& headers,
                                                                   WebSocketEventSink sink) {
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
  // Peer verification is on in every case, so a handshake fails when the chain does not verify
  // against the loaded roots.
  tls->set_verify_mode(asio::ssl::verify_peer);
  return std::make_unique<BeastWebSocketConnection<true>>(url, headers, std::move(sink), std::move(tls));
}

}  // namespace net::internal
