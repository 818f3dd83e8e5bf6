// The gift-card API's calls under "vumo-card-gift/" (status/tips envelopes), for the "card"
// service. Gift bags (table gift_cards) hold activation codes (gift_codes); a player who
// claims a bag gets one unclaimed code, once per bag. The claim takes its code inside one
// store transaction, so two players asking for the last code at once get it exactly once.
//
// A "_token" names the player (a community user's token, or a live login token of the account
// API, for an account without a community profile by its account name);
// a token that names nobody answers -90001. "card/list" lists a game's bags ("gameSrc",
// "game_type") or, with "filter" "1", the caller's claimed bags with their codes; "card/info"
// one bag's card information; "code/get" claims ("card_id"); "code/mine" the caller's codes;
// "ad" the banner entries (table gift_ads).
#include "services/card_gifts.h"

#include <nlohmann/json.hpp>

#include "platform/base/json.h"
#include "services/community_feeds.h"
#include "services/core/login_tokens.h"
#include "services/core/store.h"
#include "services/media_pictures.h"

namespace services {
namespace {

// Status code for every refused caller: a token that names nobody, or a claim or "code/mine" call
// made without a token.
constexpr int kGiftLoginExpired = -90001;
constexpr const char* kGiftLoginText = "您的登入状态已过期，请重新登录";
constexpr const char* kGiftBadParameters = "参数错误";
constexpr const char* kGiftUnknownCard = "礼包不存在";
// Longest game filter "card/list" accepts, checked before the query runs.
constexpr size_t kGiftTextLimit = 64;
// Upper bound for the page size "c". The request defaults to 10.
constexpr long long kGiftPageLimit = 50;

// Turns any column into text. Missing or null gives "", a string stays as it is, and a float
// becomes the text of base::JSON::asInteger of it. Anything else is dumped as JSON, so the integer
// 7 gives "7".
std::string giftText(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_float()) return std::to_string(base::JSON::asInteger(*it));
  return it->dump();
}

// Who the request speaks for. Nothing without "_token"; a token that names nobody is an error.
struct GiftCaller {
  // Set when a token was sent but named nobody. The handlers then answer kGiftLoginExpired.
  bool refused = false;
  // The value stored in gift_codes.uid. It is empty when no "_token" was sent, which is anonymous
  // rather than refused.
  std::optional<std::string> uid;
};

// Lookups run in a fixed order. A missing token makes the caller anonymous. An empty token, or one
// longer than 256 characters, is refused without a lookup. Next a community user is tried, then a
// live login token.
GiftCaller giftCaller(Context& context, const Request& request) {
  auto token = request.parameter("_token");
  if (!token) return {};
  if (token->empty() || token->size() > 256) return {true, std::nullopt};
  if (auto user = userForToken(context, *token)) return {false, giftText(*user, "uid")};
  // An account the account API logged in that has no community profile yet.
  auto login = findLoginToken(context.store(), *token, context.now());
  if (!login || login->expired) return {true, std::nullopt};
  // Accounts without a community profile are stored as "account:<name>".
  return {false, "account:" + login->account};
}

Reply giftLoginExpired() { return Reply::statusTips(kGiftLoginExpired, kGiftLoginText); }

// 0 open, -1 not started, -2 ended, -3 no code left.
int giftCardStatus(const nlohmann::json& card, long long total, long long handedOut, double now) {
  // The checks run in order. A stop_time of 0 means the bag never ends. With start 100, stop 200,
  // total 5 and 5 handed out, now 150 gives -3 but now 250 gives -2.
  double start = card.value("start_time", 0.0), stop = card.value("stop_time", 0.0);
  if (now < start) return -1;
  if (stop > 0 && now >= stop) return -2;
  if (handedOut >= total) return -3;
  return 0;
}

struct GiftCounts {
  // total counts every code of the bag, and handedOut counts the claimed ones.
  long long total = 0, handedOut = 0;
};

GiftCounts giftCounts(Store& store, long long card) {
  // COUNT(uid) skips the NULL uids of unclaimed codes. Three codes with one claimed give total 3
  // and handed 1.
  auto rows = store.query("SELECT COUNT(*) AS total, COUNT(uid) AS handed FROM gift_codes WHERE card_id = ?", {card});
  if (rows.empty()) return {};
  return {base::JSON::integer(rows[0], "total"), base::JSON::integer(rows[0], "handed")};
}

// Anonymous callers get nothing without a query. UNIQUE (card_id, uid) means at most one row can
// match.
std::optional<std::string> giftCodeOf(Store& store, long long card, const std::optional<std::string>& uid) {
  if (!uid) return std::nullopt;
  auto rows = store.query("SELECT code FROM gift_codes WHERE card_id = ? AND uid = ?", {card, *uid});
  if (rows.empty()) return std::nullopt;
  return giftText(rows[0], "code");
}

// Runs two extra queries per bag. Every value is text except "user_get"; "code" is "" when the
// caller holds none. card_status is worked out at context.now().
nlohmann::json giftListEntry(Context& context, const nlohmann::json& card, const std::optional<std::string>& uid) {
  auto id = base::JSON::integer(card, "id");
  auto counts = giftCounts(context.store(), id);
  auto code = giftCodeOf(context.store(), id, uid);
  nlohmann::json entry = {
      {"id", std::to_string(id)},
      {"type", giftText(card, "type")},
      {"game_type", giftText(card, "game_type")},
      {"title", giftText(card, "title")},
      {"img_url", giftText(card, "img_url")},
      {"order_id", giftText(card, "order_id")},
      {"start_time", giftText(card, "start_time")},
      {"stop_time", giftText(card, "stop_time")},
      {"total", std::to_string(counts.total)},
      {"count", std::to_string(counts.handedOut)},
      {"card_status", std::to_string(giftCardStatus(card, counts.total, counts.handedOut, context.now()))},
      {"user_get", code.has_value()},
      {"content", giftText(card, "content")},
      {"code", code.value_or("")},
  };
  resolveMediaPictures(context, entry, {"img_url"});
  return entry;
}

Reply giftList(Context& context, const Request& request) {
  auto caller = giftCaller(context, request);
  if (caller.refused) return giftLoginExpired();
  // Values that parseInteger does not accept within 1..50 and 0..1000000 answer the bad-parameters
  // reply with status 0.
  auto count = parseInteger(request.parameter("c", "10"), 1, kGiftPageLimit);
  auto offset = parseInteger(request.parameter("offset", "0"), 0, 1000000);
  if (!count || !offset) return Reply::statusTips(0, kGiftBadParameters);
  const bool mine = request.parameter("filter", "") == "1";
  nlohmann::json rows;
  if (mine) {
    // The "1" filter needs a caller, so an anonymous request is answered as expired.
    if (!caller.uid) return giftLoginExpired();
    // Newest claim first, with ties broken by the higher bag id.
    rows = context.store().query(
        "SELECT g.* FROM gift_cards g JOIN gift_codes c ON c.card_id = g.id WHERE c.uid = ? "
        "ORDER BY c.get_time DESC, g.id DESC LIMIT ? OFFSET ?",
        {*caller.uid, *count, *offset});
  } else {
    // "gameSrc" wins over "game_type".
    std::string game = request.parameter("gameSrc", request.parameter("game_type", ""));
    if (game.size() > kGiftTextLimit) return Reply::statusTips(0, kGiftBadParameters);
    // The game is bound twice, so an empty filter matches every bag. order_id is TEXT and sorts as
    // text, so "10" comes before "9".
    rows = context.store().query(
        "SELECT * FROM gift_cards WHERE (? = '' OR game_src = ?) ORDER BY order_id, id LIMIT ? OFFSET ?",
        {game, game, *count, *offset});
  }
  nlohmann::json entries = nlohmann::json::array();
  for (const auto& card : rows) entries.push_back(giftListEntry(context, card, caller.uid));
  return Reply::json({{"status", 1}, {"tips", entries}});
}

// Ids outside 1..2^40 fail before any query. The out-parameter is set only after a successful
// parse.
std::optional<nlohmann::json> giftCard(Context& context, const std::string& idText, long long& id) {
  auto parsed = parseInteger(idText, 1, 1LL << 40);
  if (!parsed) return std::nullopt;
  id = *parsed;
  auto rows = context.store().query("SELECT * FROM gift_cards WHERE id = ?", {id});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

Reply giftInfo(Context& context, const Request& request) {
  auto caller = giftCaller(context, request);
  if (caller.refused) return giftLoginExpired();
  long long id = 0;
  auto card = giftCard(context, request.parameter("id", ""), id);
  if (!card) return Reply::statusTips(0, kGiftUnknownCard);
  auto info = giftListEntry(context, *card, caller.uid);
  // Adds the detail columns that list entries leave out, all as text.
  for (const char* key : {"exchange_time", "usage", "commend", "game_name", "game_url", "game_download_url",
                          "created", "modified"}) {
    info[key] = giftText(*card, key);
  }
  info["status"] = "1";
  resolveMediaPictures(context, info, {"img_url"});
  return Reply::json({{"status", 1}, {"tips", info}});
}

Reply giftClaim(Context& context, const Request& request) {
  auto caller = giftCaller(context, request);
  // A claim needs a caller, so no token counts as expired too.
  if (caller.refused || !caller.uid) return giftLoginExpired();
  long long id = 0;
  auto card = giftCard(context, request.parameter("card_id", ""), id);
  if (!card) return Reply::statusTips(0, kGiftUnknownCard);
  auto& store = context.store();
  // This reply stays only if the transaction body returns false, which happens when the UPDATE
  // fails.
  Reply answer = Reply::statusTips(0, kGiftBadParameters);
  store.transaction([&] {
    // Checked first, so a player who already holds a code hears that even after the bag has ended
    // or run out.
    if (auto held = giftCodeOf(store, id, caller.uid)) {
      answer = Reply::statusTips(0, "您已经领取过该礼包");
      return true;
    }
    auto counts = giftCounts(store, id);
    // Counts are read inside the transaction, so the status reflects claims committed before it.
    switch (giftCardStatus(*card, counts.total, counts.handedOut, context.now())) {
      case -1: answer = Reply::statusTips(-1, "礼包活动还未开始"); return true;
      case -2: answer = Reply::statusTips(-2, "礼包活动已结束"); return true;
      case -3: answer = Reply::statusTips(-3, "礼包已领完"); return true;
      default: break;
    }
    // Takes the lowest unclaimed code in text order.
    auto free = store.query("SELECT code FROM gift_codes WHERE card_id = ? AND uid IS NULL ORDER BY code LIMIT 1", {id});
    if (free.empty()) {
      answer = Reply::statusTips(-3, "礼包已领完");
      return true;
    }
    std::string code = giftText(free[0], "code");
    // "uid IS NULL" keeps a code claimed by someone else from being overwritten. UNIQUE (card_id,
    // uid) stops a second code going to the same uid.
    if (!store.run("UPDATE gift_codes SET uid = ?, get_time = ? WHERE card_id = ? AND code = ? AND uid IS NULL",
                   {*caller.uid, context.now(), id, code})) {
      return false;
    }
    answer = Reply::json({{"status", 1}, {"tips", {{"code", code}}}});
    return true;
  });
  return answer;
}

Reply giftMine(Context& context, const Request& request) {
  auto caller = giftCaller(context, request);
  if (caller.refused || !caller.uid) return giftLoginExpired();
  nlohmann::json codes = nlohmann::json::array();
  // Returns every code the caller holds, newest first, without paging. gift_codes.rowid serves as
  // "id".
  for (const auto& row : context.store().query(
           "SELECT c.rowid AS rowid, c.card_id AS card_id, c.code AS code, c.get_time AS get_time, g.title AS title, "
           "g.game_name AS game_name, g.game_url AS game_url FROM gift_codes c JOIN gift_cards g ON g.id = c.card_id "
           "WHERE c.uid = ? ORDER BY c.get_time DESC",
           {*caller.uid})) {
    codes.push_back({{"id", giftText(row, "rowid")},
                     {"card_id", giftText(row, "card_id")},
                     {"code", giftText(row, "code")},
                     {"get_time", giftText(row, "get_time")},
                     {"title", giftText(row, "title")},
                     {"game_name", giftText(row, "game_name")},
                     {"game_url", giftText(row, "game_url")}});
  }
  return Reply::json({{"status", 1}, {"tips", {{"codes", codes}}}});
}

// Needs no token. Banners follow ascending position.
Reply giftAds(Context& context) {
  nlohmann::json ads = nlohmann::json::array();
  for (const auto& row : context.store().query("SELECT * FROM gift_ads ORDER BY position", {})) {
    nlohmann::json ad = {{"aid", giftText(row, "id")},
                         {"title", giftText(row, "title")},
                         {"url", giftText(row, "url")},
                         {"litPic", giftText(row, "litPic")}};
    resolveMediaPictures(context, ad, {"litPic"});
    ads.push_back(ad);
  }
  return Reply::json({{"status", 1}, {"tips", ads}});
}

}  // namespace

// Each code is unique within its bag through the primary key (card_id, code). UNIQUE (card_id,
// uid) still allows many unclaimed rows, because SQLite does not treat NULLs as duplicates.
const std::vector<std::string>& giftCardTables() {
  static const std::vector<std::string> tables = {
      "CREATE TABLE IF NOT EXISTS gift_cards (id INTEGER PRIMARY KEY, game_src TEXT NOT NULL DEFAULT '', "
      "type TEXT, game_type TEXT, title TEXT, img_url TEXT, order_id TEXT, start_time REAL NOT NULL DEFAULT 0, "
      "stop_time REAL NOT NULL DEFAULT 0, content TEXT, usage TEXT, exchange_time TEXT, commend TEXT, "
      "game_name TEXT, game_url TEXT, game_download_url TEXT, created TEXT, modified TEXT)",
      "CREATE TABLE IF NOT EXISTS gift_codes (card_id INTEGER NOT NULL, code TEXT NOT NULL, uid TEXT, get_time REAL, "
      "PRIMARY KEY (card_id, code), UNIQUE (card_id, uid))",
      "CREATE TABLE IF NOT EXISTS gift_ads (id INTEGER PRIMARY KEY, title TEXT, url TEXT, litPic TEXT, "
      "position INTEGER)",
  };
  return tables;
}

void addGiftCardRoutes(Router& router, Context& context) {
  router.get("/vumo-card-gift/:call", [&context](Request& request) {
    // Only "ad" is served at one path level; any other name gets status 0.
    if (request.params["call"] == "ad") return giftAds(context);
    return Reply::statusTips(0, "未知接口");
  });
  router.get("/vumo-card-gift/:kind/:call", [&context](Request& request) {
    // Joins both segments, so "/vumo-card-gift/code/get" dispatches as "code/get".
    const std::string call = request.params["kind"] + "/" + request.params["call"];
    if (call == "card/list") return giftList(context, request);
    if (call == "card/info") return giftInfo(context, request);
    if (call == "code/get") return giftClaim(context, request);
    if (call == "code/mine") return giftMine(context, request);
    return Reply::statusTips(0, "未知接口");
  });
}

}  // namespace services
