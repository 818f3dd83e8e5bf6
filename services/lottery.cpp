// "lottery" (HTTPS): the shake-lottery API under "app/wemedia/lottery201503/", status/tips
// envelopes. No lottery runs until the lottery features add one.
#include <nlohmann/json.hpp>

#include "services/core/service.h"

namespace services {

ServiceDefinition lotteryService() {
  ServiceDefinition definition;
  definition.name = "lottery";
  definition.tls = true;
  definition.routes = [](Router& router, Context&) {
    router.get("/app/wemedia/lottery201503/:call", [](Request& request) {
      const std::string& call = request.params["call"];
      if (call == "lottery_info") return Reply::statusTips(1, "", {{"data", {{"lottery_status", "0"}}}});
      if (call == "lottery_submit") return Reply::statusTips(0, "活动未开始");
      return Reply::statusTips(0, "未知接口");
    });
  };
  return definition;
}

}  // namespace services
