// "media" (HTTP): the publisher's static media host. Serves the short video, voice clips
// and pictures of services/seed/media (a file of the same name under <data>/media wins)
// under "/media/<name>", whole, with their content type.
#include "platform/base/files.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace services {

ServiceDefinition mediaFilesService() {
  ServiceDefinition definition;
  definition.name = "media";
  definition.routes = [](Router& router, Context& context) {
    router.get("/media/:name", [&context](Request& request) {
      const std::string& name = request.params["name"];
      if (!isPlainName(name)) return Reply::error(404, "not found");
      for (const auto& folder : {context.dataDir(), context.seedDir()}) {
        std::string path = base::files::join(base::files::join(folder, "media"), name);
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
