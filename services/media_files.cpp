// "media" (HTTP): the publisher's static media host. Serves the short video, voice clips
// and pictures of services/seed/media and the pictures and clips drawn at build time (the
// community's, the news covers and post pictures, the sample videos; a file of the same name
// under <data>/media wins) under "/media/<name>" with their content type, whole or the one
// byte range a "Range" header asks for. A thumbnail address, the name followed by "_tb_w<width>", is answered
// with the copy of that width the host keeps ("<stem>_tb_w<width>.<extension>", drawn with the
// pictures), else with the picture itself.
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "services/core/names.h"
#include "services/core/service.h"

#ifndef KESTREL_SERVICES_GENERATED_MEDIA_DIR
#define KESTREL_SERVICES_GENERATED_MEDIA_DIR ""
#endif

namespace services {
namespace {

// The files that may answer a name, in order: for "a.png_tb_w140" the kept copy
// "a_tb_w140.png", then "a.png"; other names as they are.
std::vector<std::string> mediaFileNames(const std::string& name) {
  auto at = name.rfind("_tb_w");
  if (at == std::string::npos || at + 5 == name.size()) return {name};
  for (size_t i = at + 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return {name};
  }
  std::string picture = name.substr(0, at), suffix = name.substr(at);
  auto dot = picture.rfind('.');
  if (dot == std::string::npos) return {picture + suffix, picture};
  return {picture.substr(0, dot) + suffix + picture.substr(dot), picture};
}

}  // namespace

ServiceDefinition mediaFilesService() {
  ServiceDefinition definition;
  definition.name = "media";
  definition.routes = [](Router& router, Context& context) {
    router.get("/media/:name", [&context](Request& request) {
      const std::string generated = KESTREL_SERVICES_GENERATED_MEDIA_DIR;
      for (const auto& name : mediaFileNames(request.params["name"])) {
        if (!isPlainName(name)) return Reply::error(404, "not found");
        for (const auto& folder : {base::files::join(context.dataDir(), "media"),
                                   base::files::join(context.seedDir(), "media"), generated}) {
          if (folder.empty()) continue;
          std::string path = base::files::join(folder, name);
          if (base::files::isDirectory(path)) continue;
          if (auto data = base::files::read(path)) {
            bool wave = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
            Reply out = Reply::text("", wave ? "audio/wav" : contentTypeForName(name));
            // A player reads a video as it plays: it asks for the part after a seek, and for the
            // rest of a reply that broke off.
            setRangedBody(out, std::move(*data), request.header("range"));
            return out;
          }
        }
      }
      return Reply::error(404, "not found");
    });
  };
  return definition;
}

}  // namespace services
