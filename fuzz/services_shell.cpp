/*
 * Starts every service of the catalog once per process over one shared services::Context, whose
 * store is opened with every definition's schema joined before any service is made, and finds a
 * service by name with a linear search in catalog order, where the first match wins.
 */
#include "fuzz/services_shell.h"

#include <string>

#include "fuzz/fuzz_target.h"
#include "services/catalog.h"
#include "services/core/context.h"
#include "services/core/service.h"

namespace fuzz {

services::Service* RunningServices::named(std::string_view name) const {
  for (const auto& service : all) {
    if (service->name() == name) return service.get();
  }
  return nullptr;
}

RunningServices& runningServices() {
  static RunningServices made = [] {
    RunningServices running;
    const std::string data = environment() + "/services";
    std::vector<services::ServiceDefinition> definitions = services::catalog();
    std::vector<std::string> schema;
    for (const auto& definition : definitions) {
      schema.insert(schema.end(), definition.schema.begin(), definition.schema.end());
    }
    // The context is held through a pointer, so the Context the services were given stays at one
    // address when `running` is moved into `made`.
    running.context = std::make_unique<services::Context>(data, std::string(KESTREL_SOURCE_DIR) + "/services/seed");
    running.context->open(schema);
    running.context->setAdminToken("fuzz-admin-token");
    for (auto& definition : definitions) {
      running.all.push_back(std::make_unique<services::Service>(std::move(definition), *running.context));
    }
    return running;
  }();
  return made;
}

}  // namespace fuzz
