// "gamecfg" (HTTPS): the game configuration host below "/gamecfg". "gamelist.php" answers the
// games the tools tab switches between ({"code", "msg", "data"}, in their order);
// "gametools.php?gameId=<code>" answers that game's tool menu itself, without an envelope
// ({"lineCount", "gameId", "toolList"}), or a menu with "gameId" -1 and no tools for a game it
// does not know. The documents come from the tables gamecfg_games and gamecfg_menus (seed
// services/seed/gamecfg.json); their "/media/" pictures are answered on the media service, a
// web tool's "/pages/" address on the pages service.
#include <nlohmann/json.hpp>

#include "services/core/service.h"
#include "services/media_pictures.h"

namespace services {
namespace {

constexpr size_t kGameCodeLimit = 64;

nlohmann::json gamecfgEntry(const nlohmann::json& row) {
  nlohmann::json entry;
  if (!parseJson(row.value("entry", std::string()), entry) || !entry.is_object()) return nullptr;
  return entry;
}

Reply gamecfgToolMenu(Context& context, const std::string& game) {
  if (!game.empty() && game.size() <= kGameCodeLimit) {
    auto rows = context.store().query("SELECT entry FROM gamecfg_menus WHERE game_id = ?", {game});
    auto menu = rows.empty() ? nlohmann::json() : gamecfgEntry(rows[0]);
    if (menu.is_object()) {
      auto tools = menu.find("toolList");
      if (tools != menu.end() && tools->is_array()) {
        for (auto& tool : *tools) {
          resolveMediaPictures(context, tool, {"iconNormal", "iconDisabled"});
          resolvePageAddresses(context, tool, {"targetUrl"});
        }
      }
      return Reply::json(menu);
    }
  }
  return Reply::json({{"lineCount", "4"}, {"gameId", -1}, {"toolList", nlohmann::json::array()}});
}

}  // namespace

ServiceDefinition gamecfgService() {
  ServiceDefinition definition;
  definition.name = "gamecfg";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS gamecfg_games (position INTEGER, entry TEXT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS gamecfg_menus (game_id TEXT PRIMARY KEY, entry TEXT NOT NULL)"};
  definition.routes = [](Router& router, Context& context) {
    router.get("/gamecfg/gamelist.php", [&context](Request&) {
      auto games = nlohmann::json::array();
      for (const auto& row : context.store().query("SELECT entry FROM gamecfg_games ORDER BY position, rowid", nlohmann::json::array())) {
        auto entry = gamecfgEntry(row);
        if (!entry.is_object()) continue;
        resolveMediaPictures(context, entry, {"gameIcon", "gameBanner", "logo"});
        games.push_back(std::move(entry));
      }
      return Reply::codeMsg(1, "", games);
    });
    router.get("/gamecfg/gametools.php",
               [&context](Request& request) { return gamecfgToolMenu(context, request.query["gameId"]); });
  };
  return definition;
}

}  // namespace services
