// "lottery" (HTTPS): the shake-lottery API under "app/wemedia/lottery201503/". Both calls carry
// the activity server's cipher of {"account", "uuid"} in the query field "data" and answer in
// the status/tips envelope; they act only for the login token's own account.
//
// Rounds (table lottery_rounds) follow the clock: before "opens" a round is not open (state 0),
// until "closes" it takes draws (state 1), afterwards it has ended (state 2) and its results are
// drawn once, on the first question after the end: "prizes" winners among the round's entries,
// in an order fixed by a digest of the round and the account. A round is everybody's, or only
// the accounts its "accounts" names (a JSON array of account names, compared without case); a
// player's current round is among the rounds naming the player when there are any, else among
// everybody's: the latest one that has opened, else the next to open. A player enters a round
// once (lottery_entries); a second draw in the same round answers -4.
//
// "lottery_info": {"status": 1, "tips": {"account", "is_win", "lottery_status" ("0"/"1"/"2"),
// "stage", "sub_url"}}; without any round the state is "0".
// "lottery_submit": 1 "摇奖成功" for a new entry, -4 for a repeated one, 0 with the reason when
// the round is not open.
#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "platform/base/text.h"
#include "services/activity_cipher.h"
#include "services/core/digest.h"
#include "services/core/login_tokens.h"
#include "services/core/service.h"
#include "services/lottery_rounds.h"

namespace services {
namespace {

constexpr const char* kLotteryRoundsSchema =
    "CREATE TABLE IF NOT EXISTS lottery_rounds (id INTEGER PRIMARY KEY, stage TEXT NOT NULL DEFAULT '', "
    "sub_url TEXT NOT NULL DEFAULT '', opens REAL NOT NULL, closes REAL NOT NULL, prizes INTEGER NOT NULL DEFAULT 1, "
    "drawn INTEGER NOT NULL DEFAULT 0, accounts TEXT NOT NULL DEFAULT '')";
constexpr const char* kLotteryEntriesSchema =
    "CREATE TABLE IF NOT EXISTS lottery_entries (round INTEGER NOT NULL, account TEXT NOT NULL, created REAL NOT NULL, "
    "win INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (round, account))";

constexpr const char* kLotteryLoginExpired = "登录已失效，请重新登录";
constexpr const char* kLotteryBadParameters = "参数错误";

std::string lotteryText(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The player the parameters speak for: the account of a live login token that matches the
// given account name, or "".
std::string lotteryPlayer(Context& context, const nlohmann::json& parameters) {
  auto token = lotteryText(parameters, "uuid");
  auto found = token.empty() ? std::nullopt : findLoginToken(context.store(), token, context.now());
  if (!found || found->expired) return "";
  if (base::text::asciiLower(found->account) != base::text::asciiLower(lotteryText(parameters, "account"))) return "";
  return found->account;
}

// Whether the round's "accounts" names the player; nullopt: the round is everybody's.
std::optional<bool> lotteryRoundNames(const nlohmann::json& round, const std::string& player) {
  const std::string text = lotteryText(round, "accounts");
  if (text.empty()) return std::nullopt;
  nlohmann::json names;
  if (!parseJson(text, names) || !names.is_array()) return false;
  for (const auto& name : names) {
    if (name.is_string() && base::text::asciiLower(name.get<std::string>()) == base::text::asciiLower(player)) return true;
  }
  return false;
}

// The player's current round (see the top of this file).
std::optional<nlohmann::json> currentRound(Context& context, const std::string& player) {
  const double now = context.now();
  std::vector<nlohmann::json> own, everybodys;
  for (auto& round : context.store().query("SELECT * FROM lottery_rounds ORDER BY opens ASC, id ASC", {})) {
    auto names = lotteryRoundNames(round, player);
    if (!names) {
      everybodys.push_back(std::move(round));
    } else if (*names) {
      own.push_back(std::move(round));
    }
  }
  const auto& rounds = own.empty() ? everybodys : own;
  if (rounds.empty()) return std::nullopt;
  // The latest that has opened (the last in this order), else the first to open.
  for (auto it = rounds.rbegin(); it != rounds.rend(); ++it) {
    if (it->value("opens", 0.0) <= now) return *it;
  }
  return rounds.front();
}

int roundState(Context& context, const nlohmann::json& round) {
  double now = context.now();
  if (now < round.value("opens", 0.0)) return 0;
  if (now < round.value("closes", 0.0)) return 1;
  return 2;
}

// Draws an ended round's winners once.
void drawResults(Context& context, const nlohmann::json& round) {
  auto id = base::JSON::integer(round, "id");
  context.store().transaction([&] {
    auto again = context.store().query("SELECT drawn FROM lottery_rounds WHERE id = ?", {id});
    if (again.empty() || base::JSON::integer(again[0], "drawn") != 0) return true;
    auto entries = context.store().query("SELECT account FROM lottery_entries WHERE round = ?", {id});
    std::vector<std::pair<std::string, std::string>> order;
    for (auto& entry : entries) {
      std::string account = entry.value("account", "");
      order.emplace_back(sha1Hex(std::to_string(id) + "|" + account), account);
    }
    std::sort(order.begin(), order.end());
    auto prizes = static_cast<size_t>(std::max(0LL, base::JSON::integer(round, "prizes", 1)));
    for (size_t i = 0; i < order.size() && i < prizes; ++i) {
      context.store().run("UPDATE lottery_entries SET win = 1 WHERE round = ? AND account = ?", {id, order[i].second});
    }
    return context.store().run("UPDATE lottery_rounds SET drawn = 1 WHERE id = ?", {id});
  });
}

Reply lotteryInfo(Context& context, const std::string& player) {
  nlohmann::json tips = {{"account", player}, {"is_win", false}, {"lottery_status", "0"}, {"stage", ""}, {"sub_url", ""}};
  if (auto round = currentRound(context, player)) {
    int state = roundState(context, *round);
    if (state == 2) drawResults(context, *round);
    tips["lottery_status"] = std::to_string(state);
    tips["stage"] = round->value("stage", "");
    tips["sub_url"] = round->value("sub_url", "");
    if (state == 2) {
      auto entry = context.store().query("SELECT win FROM lottery_entries WHERE round = ? AND account = ?",
                                         {(*round)["id"], player});
      tips["is_win"] = !entry.empty() && base::JSON::integer(entry[0], "win") != 0;
    }
  }
  return Reply::json({{"status", 1}, {"tips", tips}});
}

Reply lotterySubmit(Context& context, const std::string& player) {
  auto round = currentRound(context, player);
  int state = round ? roundState(context, *round) : 0;
  if (state == 0) return Reply::statusTips(0, "活动未开始");
  if (state == 2) return Reply::statusTips(0, "活动已结束");
  bool added = false;
  context.store().transaction([&] {
    auto existing = context.store().query("SELECT 1 FROM lottery_entries WHERE round = ? AND account = ?",
                                          {(*round)["id"], player});
    if (!existing.empty()) return true;
    added = context.store().run("INSERT INTO lottery_entries (round, account, created) VALUES (?, ?, ?)",
                                {(*round)["id"], player, context.now()});
    return added;
  });
  if (!added) return Reply::statusTips(-4, "您已参与本轮摇奖，请等待开奖");
  return Reply::statusTips(1, "摇奖成功");
}

}  // namespace

std::optional<LotteryRoundState> lotteryRoundState(Context& context, long long roundId) {
  auto rows = context.store().query("SELECT * FROM lottery_rounds WHERE id = ?", {roundId});
  if (rows.empty()) return std::nullopt;
  LotteryRoundState round;
  round.id = roundId;
  round.stage = rows[0].value("stage", "");
  round.state = roundState(context, rows[0]);
  if (round.state == 2) {
    drawResults(context, rows[0]);
    auto won = context.store().query("SELECT COUNT(*) AS n FROM lottery_entries WHERE round = ? AND win = 1", {roundId});
    round.winners = won.empty() ? 0 : base::JSON::integer(won[0], "n");
  }
  return round;
}

ServiceDefinition lotteryService() {
  ServiceDefinition definition;
  definition.name = "lottery";
  definition.tls = true;
  definition.secretFields = {"data"};  // the cipher wraps the login token
  definition.schema = {kLotteryRoundsSchema, kLotteryEntriesSchema};
  definition.routes = [](Router& router, Context& context) {
    // A store made before rounds could name their accounts gets the column.
    auto columns = context.store().columns("lottery_rounds");
    if (!columns.empty() && std::find(columns.begin(), columns.end(), "accounts") == columns.end()) {
      context.store().execute("ALTER TABLE lottery_rounds ADD COLUMN accounts TEXT NOT NULL DEFAULT ''");
    }
    router.get("/app/wemedia/lottery201503/:call", [&context](Request& request) {
      const std::string& call = request.params["call"];
      if (call != "lottery_info" && call != "lottery_submit") return Reply::statusTips(0, "未知接口");
      nlohmann::json parameters;
      switch (decipherActivityParameters(context, request.parameter("data"), parameters)) {
        case CipherOutcome::NoKey: return Reply::error(500, "no private key");
        case CipherOutcome::Unreadable: return Reply::statusTips(0, kLotteryBadParameters);
        case CipherOutcome::Ok: break;
      }
      std::string player = lotteryPlayer(context, parameters);
      if (player.empty()) return Reply::statusTips(0, kLotteryLoginExpired);
      return call == "lottery_info" ? lotteryInfo(context, player) : lotterySubmit(context, player);
    });
  };
  return definition;
}

}  // namespace services
