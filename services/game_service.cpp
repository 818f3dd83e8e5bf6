// A game account's state: "data"."status" 0 while it plays, -3 while frozen, 307 with the
// reason for a game this server does not serve. A login token that is unknown, expired or
// unbound answers status -5; an "account" other than the token's own answers status 0 and
// changes nothing. Kicking counts the kicks (the game would end the session).
#include "services/game_service.h"

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/text.h"
#include "services/core/context.h"
#include "services/core/login_tokens.h"
#include "services/core/request.h"
#include "services/core/store.h"

namespace services {
namespace {

constexpr long kFrozenState = -3;
constexpr long kUnknownGameState = 307;

// Yields an empty string when the key is absent or holds a non-string, so a numeric "game" reads
// as empty and is then treated as an unknown game.
std::string gameServiceText(const nlohmann::json& parameters, const char* key) {
  auto it = parameters.find(key);
  return it != parameters.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The games this server serves: those of the game configuration host.
bool gameServiceKnowsGame(Context& context, const std::string& game) {
  // Empty or over-long codes are refused without touching the store.
  if (game.empty() || game.size() > 64) return false;
  // Scans every configured game on each call; a row whose entry is not a JSON object is skipped,
  // and either its "gameId" or its "gamecode" may match.
  for (const auto& row : context.store().query("SELECT entry FROM gamecfg_games", nlohmann::json::array())) {
    nlohmann::json entry;
    if (!parseJson(row.value("entry", std::string()), entry) || !entry.is_object()) continue;
    for (const char* key : {"gameId", "gamecode"}) {
      auto it = entry.find(key);
      if (it != entry.end() && it->is_string() && it->get<std::string>() == game) return true;
    }
  }
  return false;
}

// Either the token's account is set or refusal is, never both.
struct Caller {
  std::string account;  // the token's account, lower-cased; empty when refused
  std::optional<Reply> refusal;
};

Caller gameServiceCaller(Context& context, const nlohmann::json& parameters) {
  auto found = findLoginToken(context.store(), gameServiceText(parameters, "uuid"), context.now());
  if (!found || found->expired || found->account.empty()) return {"", Reply::statusTips(-5, "登录已失效，请重新登录")};
  std::string account = base::text::asciiLower(found->account);
  // ASCII case-insensitive, so "Alice" matches a token bound to "alice"; a missing "account" reads
  // as empty and never matches, since the token's account is non-empty here.
  if (account != base::text::asciiLower(gameServiceText(parameters, "account"))) {
    return {"", Reply::statusTips(0, "只能操作当前登录的帐号")};
  }
  return {account, std::nullopt};
}

bool gameServiceFrozen(Context& context, const std::string& account, const std::string& game) {
  auto rows = context.store().query("SELECT frozen FROM game_service_accounts WHERE account = ? AND game = ?",
                                    {account, game});
  // No row means never frozen; any non-zero "frozen" value counts as frozen.
  return !rows.empty() && base::JSON::integer(rows[0], "frozen") != 0;
}

}  // namespace

Reply gameServiceInfo(Context& context, const nlohmann::json& parameters) {
  auto caller = gameServiceCaller(context, parameters);
  if (caller.refusal) return *caller.refusal;
  std::string game = gameServiceText(parameters, "game");
  // Unlike the handle call, an unknown game still answers outer status 1, carrying 307 inside
  // "data".
  if (!gameServiceKnowsGame(context, game)) {
    return Reply::statusTips(1, "", {{"data", {{"status", kUnknownGameState}, {"msg", "暂不支持该游戏"}}}});
  }
  bool frozen = gameServiceFrozen(context, caller.account, game);
  return Reply::statusTips(
      1, "", {{"data", {{"status", frozen ? kFrozenState : 0}, {"msg", frozen ? "帐号已冻结" : "帐号正常"}}}});
}

Reply gameServiceHandle(Context& context, const nlohmann::json& parameters) {
  auto caller = gameServiceCaller(context, parameters);
  if (caller.refusal) return *caller.refusal;
  std::string game = gameServiceText(parameters, "game");
  if (!gameServiceKnowsGame(context, game)) return Reply::statusTips(0, "暂不支持该游戏");
  std::string action = gameServiceText(parameters, "action");
  // Read once, before the action is chosen; each action below decides from this value.
  bool frozen = gameServiceFrozen(context, caller.account, game);
  // On an existing row, "frozen" is overwritten but "kicked" accumulates: a row with kicked 2 hit
  // by a kick becomes 3, while freeze and unfreeze add 0 and keep the count.
  const char* upsert =
      "INSERT INTO game_service_accounts (account, game, frozen, kicked) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (account, game) DO UPDATE SET frozen = excluded.frozen, kicked = kicked + excluded.kicked";
  if (action == "freeze") {
    // A repeated freeze writes nothing and answers status 0.
    if (frozen) return Reply::statusTips(0, "帐号已处于冻结状态");
    context.store().run(upsert, {caller.account, game, 1, 0});
    return Reply::statusTips(1, "冻结成功");
  }
  if (action == "unfreeze") {
    if (!frozen) return Reply::statusTips(0, "帐号未被冻结");
    context.store().run(upsert, {caller.account, game, 0, 0});
    return Reply::statusTips(1, "解冻成功");
  }
  if (action == "kickaccount") {
    // Passes the current frozen state through, so a kick never freezes or unfreezes the account.
    context.store().run(upsert, {caller.account, game, frozen ? 1 : 0, 1});
    return Reply::statusTips(1, "踢号成功");
  }
  // Any other action, including an empty one, writes nothing.
  return Reply::statusTips(0, "参数错误");
}

}  // namespace services
