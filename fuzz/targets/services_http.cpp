// A client's bytes as kestrel-services takes them, in memory (no socket): the request line,
// header fields, bodies (sized or chunked, with their trailers) through the one request loop
// and its limits, then the route's own reading (query and form decoding, multipart, JSON, the
// signatures and tokens) and its answer. The first line names the service (else the first
// byte picks one); the second byte of the input says how many bytes each read takes.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "services/catalog.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/service.h"

namespace fuzz_services_http {

struct Services {
  std::unique_ptr<services::Context> context;
  std::vector<std::unique_ptr<services::Service>> all;
};

Services& running() {
  static Services made = [] {
    Services services;
    const std::string data = fuzz::environment() + "/services";
    std::vector<services::ServiceDefinition> definitions = services::catalog();
    std::vector<std::string> schema;
    for (const auto& definition : definitions) {
      schema.insert(schema.end(), definition.schema.begin(), definition.schema.end());
    }
    services.context = std::make_unique<services::Context>(data, std::string(KESTREL_SOURCE_DIR) + "/services/seed");
    services.context->open(schema);
    services.context->setAdminToken("fuzz-admin-token");
    for (auto& definition : definitions) {
      services.all.push_back(std::make_unique<services::Service>(std::move(definition), *services.context));
    }
    return services;
  }();
  return made;
}

}  // namespace fuzz_services_http

KESTREL_FUZZ_TARGET(services_http) {
  auto& services = fuzz_services_http::running();
  fuzz::Input input(data, size);
  std::string name(input.until("\n"));
  services::Service* service = nullptr;
  for (const auto& candidate : services.all) {
    if (candidate->name() == name) service = candidate.get();
  }
  if (!service) service = services.all[(name.empty() ? 0 : static_cast<unsigned char>(name[0])) % services.all.size()].get();
  const std::size_t piece = 1 + input.byte() % 64 * 64;
  std::string answer = services::HttpServer::serveInMemory(*service, input.rest(), piece);
  fuzz::note(service->name() + ": " + answer.substr(0, answer.find('\r')));
  return 0;
}
