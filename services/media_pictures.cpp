#include "services/media_pictures.h"

#include <nlohmann/json.hpp>

#include "services/core/context.h"

namespace services {

void resolveMediaPictures(Context& context, nlohmann::json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object()) return;
  std::string media = context.address("media");
  if (media.empty()) return;
  if (media.back() == '/') media.pop_back();
  for (const char* key : keys) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string() && it->get<std::string>().rfind("/media/", 0) == 0) {
      *it = media + it->get<std::string>();
    }
  }
}

}  // namespace services
