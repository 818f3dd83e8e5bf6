/*
 * Serves a game's zones and servers, and keeps one chosen server and one notice switch per player
 * and game. Every act first passes knownGame, which accepts the "game" parameter only when
 * game_server_zones has a row for it, so seeding zones is what turns a game on. The zone and
 * server lists read the seeded tables. The choice and notice acts upsert rows keyed by the
 * caller's uid and game, taking the uid from call.user on the login the dispatch required. Values
 * leave through gameServerText, so each field of a reply is a string.
 */
#include "services/community_game_server.h"

#include "platform/base/json.h"
#include "services/core/store.h"

namespace services {
namespace {

// Byte limit for the game, zone_id and server parameters, checked before any query runs.
constexpr size_t kGameServerTextLimit = 64;

// Strings pass as they are, null becomes "", and anything else becomes its JSON text, so a zone_id
// stored as the integer 3 comes out as "3".
std::string gameServerText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

// The game of the call, when this server keeps zones for it.
std::optional<std::string> knownGame(CommunityCall& call) {
  std::string game = call.parameter("game");
  // A game is known only through its zones: a game with server rows but no zone row still answers
  // unknownGame.
  if (game.empty() || game.size() > kGameServerTextLimit) return std::nullopt;
  if (call.context.store().query("SELECT 1 FROM game_server_zones WHERE game = ? LIMIT 1", {game}).empty()) {
    return std::nullopt;
  }
  return game;
}

Reply unknownGame() { return Reply::codeMsg(0, "暂不支持该游戏"); }

// Every key is always present; a column the row lacks reads as null and so becomes "".
nlohmann::json serverJSON(const nlohmann::json& row) {
  nlohmann::json server = nlohmann::json::object();
  for (const char* key : {"game", "created", "game_id", "server", "status", "zone", "zone_id"}) {
    server[key] = gameServerText(row.value(key, nlohmann::json()));
  }
  return server;
}

// Aliases give serverJSON plain key names. created, server, status and zone_id come from the
// server row; game_id and the zone name come from the joined zone row.
constexpr const char* kServerColumns =
    "s.game AS game, s.created AS created, z.game_id AS game_id, s.server AS server, s.status AS status, "
    "z.zone AS zone, s.zone_id AS zone_id";

}  // namespace

// A nullptr-terminated list of table statements. The key (game, server) makes a server name unique
// within a game, so a choice stores only the name. UNIQUE (uid, game) and the notices key keep at
// most one choice and one switch per player and game.
const char* const kCommunityGameServerTables[] = {
    "CREATE TABLE IF NOT EXISTS game_server_zones (game TEXT, zone_id TEXT, zone TEXT, game_id TEXT, "
    "position INTEGER, PRIMARY KEY (game, zone_id))",
    "CREATE TABLE IF NOT EXISTS game_server_servers (game TEXT, zone_id TEXT, server TEXT, status TEXT, "
    "created TEXT, position INTEGER, PRIMARY KEY (game, server))",
    "CREATE TABLE IF NOT EXISTS game_server_choices (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER, game TEXT, "
    "server TEXT, created TEXT, modified TEXT, UNIQUE (uid, game))",
    "CREATE TABLE IF NOT EXISTS game_server_notices (uid INTEGER, game TEXT, status INTEGER, PRIMARY KEY (uid, game))",
    nullptr,
};

Reply gameServerZoneList(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  nlohmann::json zones = nlohmann::json::array();
  for (const auto& row : call.context.store().query(
           "SELECT game_id, zone, zone_id FROM game_server_zones WHERE game = ? ORDER BY position, zone_id", {*game})) {
    zones.push_back({{"game_id", gameServerText(row["game_id"])},
                     {"zone", gameServerText(row["zone"])},
                     {"zone_id", gameServerText(row["zone_id"])}});
  }
  return Reply::codeMsg(1, "", zones);
}

Reply gameServerServerList(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  std::string zone = call.parameter("zone_id");
  if (zone.empty() || zone.size() > kGameServerTextLimit) return Reply::codeMsg(0, "参数错误");
  auto& store = call.context.store();
  // An unknown zone gets its own message, so a zone that exists but has no servers answers code 1
  // with an empty list.
  if (store.query("SELECT 1 FROM game_server_zones WHERE game = ? AND zone_id = ?", {*game, zone}).empty()) {
    return Reply::codeMsg(0, "区服不存在");
  }
  nlohmann::json servers = nlohmann::json::array();
  // The inner join drops any server whose zone_id has no zone row in the same game.
  for (const auto& row : store.query(std::string("SELECT ") + kServerColumns +
                                         " FROM game_server_servers s JOIN game_server_zones z ON z.game = s.game AND "
                                         "z.zone_id = s.zone_id WHERE s.game = ? AND s.zone_id = ? ORDER BY s.position",
                                     {*game, zone})) {
    servers.push_back(serverJSON(row));
  }
  return Reply::codeMsg(1, "", servers);
}

Reply gameServerSetUserServer(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  std::string server = call.parameter("server");
  if (server.empty() || server.size() > kGameServerTextLimit) return Reply::codeMsg(0, "参数错误");
  auto& store = call.context.store();
  // The server must belong to this game; a name from another game is refused.
  if (store.query("SELECT 1 FROM game_server_servers WHERE game = ? AND server = ?", {*game, server}).empty()) {
    return Reply::codeMsg(0, "服务器不存在");
  }
  // Whole seconds, kept as text like the tables' created and modified columns.
  std::string now = std::to_string(static_cast<long long>(call.context.now()));
  // The first choice sets created and modified together. A later choice replaces only server and
  // modified, so created keeps the time of the first choice.
  store.run(
      "INSERT INTO game_server_choices (uid, game, server, created, modified) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT (uid, game) DO UPDATE SET server = excluded.server, modified = excluded.modified",
      {call.user["uid"], *game, server, now, now});
  return Reply::codeMsg(1, "设置成功");
}

Reply gameServerUserServer(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  nlohmann::json chosen = nlohmann::json::array();
  // The inner joins drop a choice whose server or zone row is gone, and the reply is then an empty
  // array.
  auto rows = call.context.store().query(
      std::string("SELECT c.id AS id, c.created AS choice_created, c.modified AS modified, ") + kServerColumns +
          " FROM game_server_choices c JOIN game_server_servers s ON s.game = c.game AND s.server = c.server "
          "JOIN game_server_zones z ON z.game = s.game AND z.zone_id = s.zone_id WHERE c.uid = ? AND c.game = ?",
      {call.user["uid"], *game});
  // The keys allow at most one row. serverJSON's created is the server's, so it is overwritten
  // with the choice's own created, and id and modified are added beside it.
  if (!rows.empty()) {
    auto server = serverJSON(rows[0]);
    server["id"] = gameServerText(rows[0]["id"]);
    server["created"] = gameServerText(rows[0]["choice_created"]);
    server["modified"] = gameServerText(rows[0]["modified"]);
    chosen.push_back(server);
  }
  return Reply::codeMsg(1, "", chosen);
}

Reply gameServerSetNoticeStatus(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  // Only 0 or 1 is accepted; any other value, or a missing one, is a parameter error.
  auto status = parseInteger(call.parameter("status"), 0, 1);
  if (!status) return Reply::codeMsg(0, "参数错误");
  call.context.store().run(
      "INSERT INTO game_server_notices (uid, game, status) VALUES (?, ?, ?) "
      "ON CONFLICT (uid, game) DO UPDATE SET status = excluded.status",
      {call.user["uid"], *game, *status});
  return Reply::codeMsg(1, "设置成功", {{"status", *status}});
}

Reply gameServerNoticeStatus(CommunityCall& call) {
  auto game = knownGame(call);
  if (!game) return unknownGame();
  auto rows = call.context.store().query("SELECT status FROM game_server_notices WHERE uid = ? AND game = ?",
                                         {call.user["uid"], *game});
  // With no row the switch reads as 0, so the notice stays off until a player sets it.
  long long status = rows.empty() ? 0 : base::JSON::integer(rows[0], "status");
  return Reply::codeMsg(1, "", {{"status", status}});
}

}  // namespace services
