// "cms" (HTTPS): the content-management API, "/api.php?op=tvq_app_api&callback=<name>", code/msg
// envelopes.
//
// Article lists ("getTvqAppArticleList" by "eventId", "getTvqAppGameArticleList" by
// "gameSrc"), paged by "start" and "count" (everything when "count" is absent):
// - an event with columns (cms_columns) answers "status" 2: "data" is the page of its columns,
//   each {"cid", "name", "data": its items};
// - any other event, and a game, answers "status" 1: "data" is the page of its items
//   (cms_event_articles, or the items whose "gameSrc" is the game);
// "isPage" is 1 while more follows. Item pictures ("litPic") and videos ("url") stored as
// "/media/<name>" are answered as addresses on the media service.
//
// The articles' own pages: services/cms_articles.cpp.
//
// Games: "getTvqAppGameList" pages the games (cms_games) by "start" and "count" with "page"
// (start / count) and "isPage"; "getTvqAppGameDetail" answers the detail of "gameSrc" as the
// one element of "data" (cms_game_details), an empty "data" for a game it does not know; a tab's
// page kept as "/pages/<name>" is answered on the pages service.
//
// The game zone's activity ("getTvqAppActivityDetail"): the newest row of cms_activity_details
// as "data" ("activityName", "activityInfo", the dates, "activityThumb" pictures and
// "activityArticleList"), an empty object when there is none; its pictures (and the videos they
// open) on the media service.
#include <nlohmann/json.hpp>

#include "services/cms_articles.h"
#include "services/core/service.h"
#include "services/media_pictures.h"

namespace services {

namespace {

// The page asked for: start (0 when absent or unreadable) and count (all when absent).
struct Page {
  long long start = 0;
  long long count = -1;
};

// A start or count from 0 to a billion (so start + count cannot overflow); else the fallback.
long long number(const std::string& text, long long fallback) {
  return parseInteger(text, 0, 1000000000).value_or(fallback);
}

Page pageOf(Request& request) {
  Page page;
  page.start = number(request.query["start"], 0);
  page.count = number(request.query["count"], -1);
  return page;
}

nlohmann::json slice(const nlohmann::json& all, const Page& page, bool& more) {
  auto out = nlohmann::json::array();
  auto size = static_cast<long long>(all.size());
  long long end = page.count < 0 ? size : std::min(size, page.start + page.count);
  for (long long i = page.start; i < end; ++i) out.push_back(all[static_cast<size_t>(i)]);
  more = end < size;
  return out;
}

// Entries as stored, their pictures and videos on the media service.
nlohmann::json entries(Context& context, const nlohmann::json& rows) {
  auto out = nlohmann::json::array();
  for (const auto& row : rows) {
    nlohmann::json entry;
    if (!parseJson(row.value("entry", std::string()), entry) || !entry.is_object()) continue;
    resolveMediaPictures(context, entry, {"litPic", "url"});
    out.push_back(std::move(entry));
  }
  return out;
}

nlohmann::json eventItems(Context& context, const std::string& eventId) {
  return entries(context, context.store().query(
                              "SELECT entry FROM cms_event_articles WHERE event_id = ? ORDER BY position, rowid", {eventId}));
}

Reply listReply(const nlohmann::json& data, bool more, int status) {
  return Reply::json({{"code", 1}, {"msg", ""}, {"data", data}, {"isPage", more ? 1 : 0}, {"status", status}});
}

// A tab's page kept as "/pages/<name>" is answered as an address on the pages service.
void resolveGameTabPages(Context& context, nlohmann::json& entry) {
  auto tabs = entry.find("gameTab");
  if (tabs == entry.end() || !tabs->is_array()) return;
  for (auto& tab : *tabs) resolvePageAddresses(context, tab, {"url"});
}

nlohmann::json cmsGameEntries(Context& context, const nlohmann::json& rows) {
  auto out = nlohmann::json::array();
  for (const auto& row : rows) {
    nlohmann::json entry;
    if (!parseJson(row.value("entry", std::string()), entry) || !entry.is_object()) continue;
    resolveMediaPictures(context, entry, {"gameIcon", "gameBanner"});
    resolveGameTabPages(context, entry);
    out.push_back(std::move(entry));
  }
  return out;
}

Reply cmsGameList(Context& context, const Page& page) {
  bool more = false;
  auto games = cmsGameEntries(context, context.store().query("SELECT entry FROM cms_games ORDER BY position, rowid",
                                                            nlohmann::json::array()));
  auto data = slice(games, page, more);
  long long number = page.count > 0 ? page.start / page.count : 0;
  return Reply::json({{"code", 1}, {"msg", ""}, {"data", data}, {"page", number}, {"isPage", more ? 1 : 0}});
}

Reply cmsGameDetail(Context& context, const std::string& gameSrc) {
  auto rows = gameSrc.empty() ? nlohmann::json::array()
                              : context.store().query("SELECT entry FROM cms_game_details WHERE game_src = ?", {gameSrc});
  return Reply::codeMsg(1, "", cmsGameEntries(context, rows));
}

Reply cmsActivityDetail(Context& context) {
  auto rows = context.store().query("SELECT entry FROM cms_activity_details ORDER BY position DESC, rowid DESC LIMIT 1",
                                    nlohmann::json::array());
  nlohmann::json entry = nlohmann::json::object();
  if (!rows.empty() && parseJson(rows[0].value("entry", std::string()), entry) && entry.is_object()) {
    auto thumbs = entry.find("activityThumb");
    if (thumbs != entry.end() && thumbs->is_array()) {
      for (auto& thumb : *thumbs) {
        if (thumb.is_object()) resolveMediaPictures(context, thumb, {"thumb", "url"});
      }
    }
  } else {
    entry = nlohmann::json::object();
  }
  return Reply::codeMsg(1, "", entry);
}

}  // namespace

ServiceDefinition cmsService() {
  ServiceDefinition definition;
  definition.name = "cms";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS cms_event_articles (event_id TEXT NOT NULL, position INTEGER, entry TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS cms_columns (event_id TEXT NOT NULL, cid TEXT NOT NULL, name TEXT, position INTEGER)",
      "CREATE TABLE IF NOT EXISTS cms_game_articles (game_src TEXT NOT NULL, position INTEGER, entry TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS cms_games (position INTEGER, entry TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS cms_game_details (game_src TEXT PRIMARY KEY, entry TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS cms_activity_details (position INTEGER, entry TEXT NOT NULL)"};
  definition.routes = [](Router& router, Context& context) {
    router.get("/api.php", [&context](Request& request) {
      if (request.query["op"] != "tvq_app_api") return Reply::codeMsg(0, "未知接口");
      const std::string& callback = request.query["callback"];
      Page page = pageOf(request);
      bool more = false;
      if (callback == "getTvqAppArticleList") {
        const std::string& eventId = request.query["eventId"];
        if (eventId.empty()) return listReply(nlohmann::json::array(), false, 1);
        auto columns = context.store().query(
            "SELECT cid, name FROM cms_columns WHERE event_id = ? ORDER BY position, rowid", {eventId});
        if (columns.empty()) {
          auto data = slice(eventItems(context, eventId), page, more);
          return listReply(data, more, 1);
        }
        auto data = nlohmann::json::array();
        for (const auto& column : slice(columns, page, more)) {
          std::string cid = column.value("cid", std::string());
          data.push_back({{"cid", cid}, {"name", column.value("name", std::string())}, {"data", eventItems(context, cid)}});
        }
        return listReply(data, more, 2);
      }
      if (callback == "getTvqAppGameArticleList") {
        const std::string& gameSrc = request.query["gameSrc"];
        auto items = entries(context, context.store().query(
                                          "SELECT entry FROM cms_game_articles WHERE game_src = ? ORDER BY position, rowid",
                                          {gameSrc}));
        auto data = slice(items, page, more);
        return listReply(data, more, 1);
      }
      if (callback == "getTvqAppGameList") return cmsGameList(context, page);
      if (callback == "getTvqAppGameDetail") return cmsGameDetail(context, request.query["gameSrc"]);
      if (callback == "getTvqAppActivityDetail") return cmsActivityDetail(context);
      return Reply::codeMsg(0, "未知接口");
    });
    addCmsArticlePages(router, context);
  };
  return definition;
}

}  // namespace services
