/*
 * Prefixes the chosen string fields of a JSON object that start with "/<service>/" with that
 * service's address from the context. A non-object, a missing or non-string field, or a service
 * with no address leaves the object unchanged.
 */
#include "services/media_pictures.h"

#include <nlohmann/json.hpp>

#include "services/core/context.h"

namespace services {
namespace {

// Rewrites the named fields that begin with "/<service>/" as addresses on that service.
void resolveServiceAddresses(Context& context, nlohmann::json& object, const std::string& service,
                             std::initializer_list<const char*> keys) {
  if (!object.is_object()) return;
  std::string base = context.address(service);
  if (base.empty()) return;
  if (base.back() == '/') base.pop_back();
  const std::string prefix = "/" + service + "/";
  for (const char* key : keys) {
    auto it = object.find(key);
    // rfind(prefix, 0) matches only at the start, so full addresses are left unchanged.
    if (it != object.end() && it->is_string() && it->get<std::string>().rfind(prefix, 0) == 0) {
      *it = base + it->get<std::string>();
    }
  }
}

}  // namespace

void resolveMediaPictures(Context& context, nlohmann::json& object, std::initializer_list<const char*> keys) {
  resolveServiceAddresses(context, object, "media", keys);
}

void resolvePageAddresses(Context& context, nlohmann::json& object, std::initializer_list<const char*> keys) {
  resolveServiceAddresses(context, object, "pages", keys);
}

}  // namespace services
