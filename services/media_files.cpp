// "media" (HTTP): the publisher's static media host. Serves the short video, voice clips
// and pictures of services/seed/media and the pictures and clips drawn at build time (the
// community's, the news covers and post pictures; a file of the same name under <data>/media wins) under "/media/<name>", whole, with
// their content type. A thumbnail address, the name followed by "_tb_w<width>", is answered
// with the picture itself.
#include "platform/base/files.h"
#include "services/core/names.h"
#include "services/core/service.h"

#ifndef KESTREL_SERVICES_GENERATED_MEDIA_DIR
#define KESTREL_SERVICES_GENERATED_MEDIA_DIR ""
#endif

namespace services {
namespace {

// "a.png_tb_w140" → "a.png"; other names as they are.
std::string withoutThumbnailSuffix(const std::string& name) {
  auto at = name.rfind("_tb_w");
  if (at == std::string::npos || at + 5 == name.size()) return name;
  for (size_t i = at + 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
  }
  return name.substr(0, at);
}

}  // namespace

ServiceDefinition mediaFilesService() {
  ServiceDefinition definition;
  definition.name = "media";
  definition.routes = [](Router& router, Context& context) {
    router.get("/media/:name", [&context](Request& request) {
      const std::string name = withoutThumbnailSuffix(request.params["name"]);
      if (!isPlainName(name)) return Reply::error(404, "not found");
      const std::string generated = KESTREL_SERVICES_GENERATED_MEDIA_DIR;
      for (const auto& folder : {base::files::join(context.dataDir(), "media"), base::files::join(context.seedDir(), "media"),
                                 generated}) {
        if (folder.empty()) continue;
        std::string path = base::files::join(folder, name);
        if (base::files::isDirectory(path)) continue;
        if (auto data = base::files::read(path)) {
          bool wave = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
          Reply out = Reply::text(std::move(*data), wave ? "audio/wav" : contentTypeForName(name));
          out.header("Accept-Ranges", "none");
          return out;
        }
      }
      return Reply::error(404, "not found");
    });
  };
  return definition;
}

}  // namespace services
