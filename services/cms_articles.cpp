// The article pages of the content-management host. A page is looked up by its own address
// among the seeded articles (news lists and game articles) and drawn from the article's
// title, time, source and summary, every text escaped; an unknown address is 404. Pages are
// made for the phone's width: a viewport of the device's width, pictures no wider than the page.
#include "services/cms_articles.h"

#include <nlohmann/json.hpp>

#include "services/core/service.h"
#include "services/media_pictures.h"

namespace services {

namespace {

std::string cmsArticleText(const nlohmann::json& entry, const char* key) {
  auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Reply cmsArticlePage(Context& context, const std::string& path) {
  auto rows = context.store().query(
      "SELECT entry FROM cms_event_articles UNION ALL SELECT entry FROM cms_game_articles", nlohmann::json::array());
  for (const auto& row : rows) {
    nlohmann::json entry;
    if (!parseJson(row.value("entry", std::string()), entry) || !entry.is_object()) continue;
    if (cmsArticleText(entry, "url") != path) continue;
    resolveMediaPictures(context, entry, {"litPic"});
    std::string title = htmlEscaped(cmsArticleText(entry, "title"));
    std::string from = htmlEscaped(cmsArticleText(entry, "from"));
    // Read on a phone: laid out at the device's width, the (1280-pixel) pictures fitted to it.
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<style>body{margin:12px;font-size:16px;line-height:1.6}h1{font-size:20px}img{max-width:100%;height:auto}"
        "</style><title>" +
        title + "</title></head><body>";
    html += "<h1>" + title + "</h1><p class=\"meta\">" + htmlEscaped(cmsArticleText(entry, "createTime"));
    if (!from.empty()) html += " 来源：" + from;
    html += "</p>";
    std::string picture = cmsArticleText(entry, "litPic");
    if (!picture.empty()) html += "<img src=\"" + htmlEscaped(picture) + "\">";
    html += "<p>" + htmlEscaped(cmsArticleText(entry, "summary")) + "</p></body></html>";
    return Reply::text(std::move(html), "text/html; charset=utf-8");
  }
  return Reply::error(404, "not found");
}

}  // namespace

void addCmsArticlePages(Router& router, Context& context) {
  auto page = [&context](Request& request) { return cmsArticlePage(context, request.path); };
  router.get("/news/:name", page);
  router.get("/game/:game/:name", page);
}

}  // namespace services
