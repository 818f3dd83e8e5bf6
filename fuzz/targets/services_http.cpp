// A client's bytes as kestrel-services takes them, in memory (no socket): the request line,
// header fields, bodies (sized or chunked, with their trailers) through the one request loop
// and its limits, then the route's own reading (query and form decoding, multipart, JSON, the
// signatures and tokens) and its answer; after an upgrade to a websocket, the rest is read as
// the client's frames. The first line names the service (else the first byte picks one); the
// second byte of the input says how many bytes each read takes.
#include <string>

#include "fuzz/fuzz_target.h"
#include "fuzz/services_shell.h"
#include "services/core/http_server.h"
#include "services/core/service.h"

KESTREL_FUZZ_SET_UP(services_http) { fuzz::runningServices(); }

KESTREL_FUZZ_TARGET(services_http) {
  auto& services = fuzz::runningServices();
  fuzz::Input input(data, size);
  std::string name(input.until("\n"));
  services::Service* service = services.named(name);
  if (!service) service = services.all[(name.empty() ? 0 : static_cast<unsigned char>(name[0])) % services.all.size()].get();
  const std::size_t piece = 1 + input.byte() % 64 * 64;
  std::string answer = services::HttpServer::serveInMemory(*service, input.rest(), piece);
  fuzz::note(service->name() + ": " + answer.substr(0, answer.find('\r')));
  return 0;
}
