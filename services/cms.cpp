// "cms" (HTTPS): the content-management API, "/api.php?op=tvq_app_api&callback=<name>", code/msg
// envelopes. The lists stay empty until the news features fill them.
#include <nlohmann/json.hpp>

#include "services/core/service.h"

namespace services {

ServiceDefinition cmsService() {
  ServiceDefinition definition;
  definition.name = "cms";
  definition.tls = true;
  definition.routes = [](Router& router, Context&) {
    router.get("/api.php", [](Request& request) {
      if (request.query["op"] != "tvq_app_api") return Reply::codeMsg(0, "未知接口");
      const std::string& callback = request.query["callback"];
      if (callback == "getTvqAppArticleList" || callback == "getTvqAppGameArticleList") {
        return Reply::json({{"code", 1}, {"msg", ""}, {"data", nlohmann::json::array()}, {"isPage", "0"}, {"status", "1"}});
      }
      if (callback == "getTvqAppGameList") return Reply::codeMsg(1, "", {{"gameInfoList", nlohmann::json::array()}});
      if (callback == "getTvqAppGameDetail" || callback == "getTvqAppActivityDetail") {
        return Reply::codeMsg(1, "", nlohmann::json::object());
      }
      return Reply::codeMsg(0, "未知接口");
    });
  };
  return definition;
}

}  // namespace services
