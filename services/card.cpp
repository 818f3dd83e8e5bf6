// "card" (HTTPS): the gift-card and zone API under "vumo-card-gift/", status/tips envelopes.
// The gift lists stay empty until the gift features fill them.
#include <nlohmann/json.hpp>

#include "services/core/service.h"

namespace services {

ServiceDefinition cardService() {
  ServiceDefinition definition;
  definition.name = "card";
  definition.tls = true;
  definition.routes = [](Router& router, Context&) {
    router.get("/vumo-card-gift/:call", [](Request& request) {
      const std::string& call = request.params["call"];
      if (call == "ad" || call == "list") return Reply::statusTips(1, "", {{"data", nlohmann::json::array()}});
      return Reply::statusTips(0, "未知接口");
    });
    router.get("/vumo-card-gift/:kind/:call", [](Request& request) {
      std::string call = request.params["kind"] + "/" + request.params["call"];
      if (call == "card/list" || call == "code/mine") return Reply::statusTips(1, "", {{"data", nlohmann::json::array()}});
      if (call == "card/info") return Reply::statusTips(1, "", {{"data", nlohmann::json::object()}});
      if (call == "code/get") return Reply::statusTips(0, "礼包已领完");
      return Reply::statusTips(0, "未知接口");
    });
  };
  return definition;
}

}  // namespace services
