// "pages" (HTTPS): the publisher's web pages that the app opens in its own page, such as
// activity pages that call the app through "js-call://" links. Serves the pages of
// services/seed/pages (a file of the same name under <data>/pages wins) under
// "/pages/<name>", and the account site's registration page "register.html" under
// "/register/index/".
#include "platform/base/files.h"
#include "services/core/names.h"
#include "services/core/service.h"

namespace services {

ServiceDefinition webPagesService() {
  ServiceDefinition definition;
  definition.name = "pages";
  definition.tls = true;
  definition.routes = [](Router& router, Context& context) {
    auto page = [&context](const std::string& name) {
      if (!isPlainName(name)) return Reply::error(404, "not found");
      for (const auto& folder : {context.dataDir(), context.seedDir()}) {
        std::string path = base::files::join(base::files::join(folder, "pages"), name);
        if (base::files::isDirectory(path)) continue;
        if (auto data = base::files::read(path)) return Reply::text(std::move(*data), contentTypeForName(name));
      }
      return Reply::error(404, "not found");
    };
    router.get("/pages/:name", [page](Request& request) { return page(request.params["name"]); });
    router.get("/register/index/", [page](Request&) { return page("register.html"); });
    // The payment page of the recharge entries ("/recharge/?r=&game=&channel=&account=").
    router.get("/recharge/", [page](Request&) { return page("recharge.html"); });
    // The level rules and the sign-in rules of the missions pages.
    router.get("/m/2015/06/11/tvqapprule/index.html", [page](Request&) { return page("level_rules.html"); });
    router.get("/index.php", [page](Request& request) {
      if (request.query["m"] == "content" && request.query["a"] == "lists" && request.query["catid"] == "1270") {
        return page("sign_rules.html");
      }
      return Reply::error(404, "not found");
    });
  };
  return definition;
}

}  // namespace services
