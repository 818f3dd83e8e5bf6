// "cms" (HTTPS): the content-management API, "/api.php?op=tvq_app_api&callback=<name>", code/msg
// envelopes. The article list of an event ("eventId": the widget's activities are 1173) holds
// the entries of cms_event_articles, as stored; the other lists stay empty until the news
// features fill them.
#include <nlohmann/json.hpp>

#include "services/core/service.h"

namespace services {

ServiceDefinition cmsService() {
  ServiceDefinition definition;
  definition.name = "cms";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS cms_event_articles (event_id TEXT NOT NULL, position INTEGER, entry TEXT NOT NULL)"};
  definition.routes = [](Router& router, Context& context) {
    router.get("/api.php", [&context](Request& request) {
      if (request.query["op"] != "tvq_app_api") return Reply::codeMsg(0, "未知接口");
      const std::string& callback = request.query["callback"];
      if (callback == "getTvqAppArticleList" || callback == "getTvqAppGameArticleList") {
        auto data = nlohmann::json::array();
        if (callback == "getTvqAppArticleList" && !request.query["eventId"].empty()) {
          auto rows = context.store().query(
              "SELECT entry FROM cms_event_articles WHERE event_id = ? ORDER BY position, rowid",
              {request.query["eventId"]});
          for (const auto& row : rows) {
            auto entry = nlohmann::json::parse(row.value("entry", std::string()), nullptr, false);
            if (entry.is_object()) data.push_back(std::move(entry));
          }
        }
        return Reply::json({{"code", 1}, {"msg", ""}, {"data", data}, {"isPage", "0"}, {"status", "1"}});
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
