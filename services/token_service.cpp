// "token" (HTTPS): the token and passport service. It issues serials and keys, tells the
// time (shifted by the configurable skew), and keeps passports with their SMS sessions,
// bound tokens, passport locks, trade and login protection and protected games.
//
// Every passport call is a GET whose values stand in the path after their names
// ("/mkey/tvqappapi/bind/time/T/key/K/passport/P/..."), each percent-escaped; K is the MD5
// of the call's raw values and the app key. Replies are {"ok": code, ...} or {"failed": code}.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/json.h"
#include "services/core/attempts.h"
#include "services/core/community_sign.h"
#include "services/core/service.h"

namespace services {
namespace {

// The app key shared with the app and the widget, unless configured otherwise.
constexpr const char* kDefaultAppKey = "k7r2m9xq4w8e1t6y3u5c0n2p4a6s8d1f";
// The password period of the tokens this service issues.
constexpr long long kPeriod = 30;
// How far the corrected time of a call may be from the service's clock.
constexpr double kTimeTolerance = 300;
// How long an SMS code may be used. Wrong token passwords (per passport and serial), wrong
// codes (per passport and phone, however many codes were sent) and codes sent are limited by
// ProofAttempts.
constexpr double kSmsLifetime = 300;
// How long a session opened by an SMS verification manages its passport (as long as a login
// token of the account API lasts).
constexpr double kSessionLifetime = 30 * 24 * 3600;
// Most passports one token may be bound to.
constexpr int kMaxPassportsPerToken = 5;
// The game the app list's link and unlink calls name in their digest.
constexpr const char* kLinkGameName = "霜庭旧梦网络版叁";

// Path values that are secrets or digests, never shown in the request log.
constexpr const char* kSecretSegments[] = {"key", "snpwd", "sessionid", "sms"};

std::string appKey() { return base::Config::get("token.app_key", kDefaultAppKey); }

std::string md5Raw(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), size);
}

std::string md5Hex(const std::string& data) {
  auto raw = md5Raw(data);
  return base::codec::hexEncode(raw);
}

std::string randomBytes(size_t count) {
  std::string bytes(count, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count));
  return bytes;
}

// The password of a token for one period: MD5 of the counter's decimal text (as a signed
// 32-bit number) followed by the key, one digit per byte for the first six bytes.
std::string passwordAt(const std::string& key, long long counter) {
  auto digest = md5Raw(std::to_string(static_cast<std::int32_t>(counter)) + key);
  std::string otp;
  for (int i = 0; i < 6; ++i) otp += static_cast<char>('0' + static_cast<unsigned char>(digest[i]) % 10);
  return otp;
}

// One passport call: its operation and the values named in its path.
struct Call {
  std::string api;  // "tvqappapi" or "api"
  std::string op;
  std::map<std::string, std::string> values;
  std::vector<std::string> rest;  // the raw values after the operation, unescaped

  std::optional<std::string> value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

// Splits the raw path (segments are unescaped one by one, so an escaped "/" stays inside
// its value) and hides the secret values of the request log's copy of the target.
Call parseCall(Request& request) {
  Call call;
  std::string raw = request.target.substr(0, request.target.find('?'));
  std::vector<std::string> segments;
  size_t start = 1;
  while (start <= raw.size()) {
    size_t end = raw.find('/', start);
    if (end == std::string::npos) end = raw.size();
    if (end > start) segments.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  // Values follow their names from the fourth segment on ("/mkey/api/op/name/value/...").
  std::string logged;
  for (size_t i = 0; i < segments.size(); ++i) {
    bool secret = false;
    if (i >= 4 && (i - 3) % 2 == 1) {
      for (const char* name : kSecretSegments) secret = secret || segments[i - 1] == name;
    }
    logged += "/" + (secret ? std::string("***") : segments[i]);
  }
  if (logged.empty() || raw.back() == '/') logged += "/";
  if (auto query = request.target.find('?'); query != std::string::npos) logged += request.target.substr(query);
  request.target = logged;
  if (segments.size() < 3) return call;
  call.api = segments[1];
  call.op = segments[2];
  for (size_t i = 3; i < segments.size(); ++i) call.rest.push_back(percentDecode(segments[i], false));
  for (size_t i = 0; i + 1 < call.rest.size(); i += 2) call.values[call.rest[i]] = call.rest[i + 1];
  return call;
}

Reply withDate(Reply reply, Context& context) {
  reply.header("Date", httpDate(context.now()));
  return reply;
}

Reply ok(const nlohmann::json& code, nlohmann::json extra = nlohmann::json::object()) {
  extra["ok"] = code;
  return Reply::json(extra);
}

Reply failed(const std::string& code) { return Reply::json({{"failed", code}}); }

// Thrown inside a call to answer with a failure code.
struct Failure {
  std::string code;
};

class TokenService {
 public:
  explicit TokenService(Context& context)
      : context_(context),
        store_(context.store()),
        attempts_(store_, "token") {}

  Reply handle(Request& request) {
    Call call = parseCall(request);
    try {
      return withDate(dispatch(call), context_);
    } catch (const Failure& failure) {
      return withDate(failed(failure.code), context_);
    }
  }

  // The time source: any request answers with its "Date".
  Reply time(Request&) {
    Reply reply = Reply::text("");
    reply.contentType = "";
    return withDate(reply, context_);
  }

 private:
  Reply dispatch(const Call& call) {
    const std::string& op = call.op;
    if (call.api == "api") {
      if (op == "loginstpgames" || op == "removeloginstpgames") return loginLock(call, op == "loginstpgames");
      throw Failure{"10001"};
    }
    if (op == "code") return issueToken(call, true);
    if (op == "activate") return issueToken(call, false);
    if (op == "login") return login(call);
    if (op == "sms") return verify(call);
    if (op == "gamelist") return gameList(call);
    if (op == "get_gamelist") return boundGames(call);
    if (op == "querybinded") return queryBind(call);
    if (op == "getstpgamesstatus") return status(call);
    if (op == "bind") return bind(call);
    if (op == "removebinded") return unbind(call);
    if (op == "loginstpgames" || op == "removeloginstpgames") return loginLock(call, op == "loginstpgames");
    if (op == "tradestpgames" || op == "removetradestpgames") return tradeLock(call, op == "tradestpgames");
    if (op == "linkgame" || op == "unlinkgame") return linkGame(call, op == "linkgame");
    if (op == "lockpassport" || op == "unlockpassport") return lockPassport(call, op == "lockpassport", false);
    if (op == "lock" || op == "unlock") return lockPassport(call, op == "lock", true);
    if (op == "link" || op == "unlink") return linkToken(call, op == "link");
    if (op == "passports") return passports(call);
    throw Failure{"10001"};
  }

  // ---- Checks ----

  static std::string need(const Call& call, const std::string& name) {
    auto value = call.value(name);
    if (!value || value->empty()) throw Failure{"10001"};
    return *value;
  }

  // The key digest over the values in order.
  static void checkKey(const Call& call, std::initializer_list<std::string> values) {
    std::string joined;
    for (const auto& v : values) joined += v;
    if (need(call, "key") != md5Hex(joined)) throw Failure{"10003"};
  }

  // A corrected time value must be a finite number close to the service's clock.
  void checkTime(const std::string& time) {
    auto value = parseNumber(time);
    if (!value) throw Failure{"10001"};
    if (std::fabs(*value - context_.now()) > kTimeTolerance) throw Failure{"10002"};
  }

  nlohmann::json passportRow(const std::string& passport) {
    auto rows = store_.query("SELECT * FROM token_passports WHERE passport = ?", {passport});
    if (rows.empty()) throw Failure{"10004"};
    return rows[0];
  }

  // A session manages the passport it was opened for, until it expires.
  void checkSession(const std::string& passport, const std::string& sessionID) {
    auto rows = store_.query("SELECT passport, created FROM token_sessions WHERE session_id = ?", {sessionID});
    if (rows.empty() || rows[0]["passport"] != passport) throw Failure{"12000"};
    const auto& created = rows[0]["created"];
    if (!created.is_number() || context_.now() - created.get<double>() > kSessionLifetime) {
      store_.run("DELETE FROM token_sessions WHERE session_id = ?", {sessionID});
      throw Failure{"12000"};
    }
  }

  static std::string boundSerial(const nlohmann::json& row) {
    return row.value("bound_sn", nlohmann::json()).is_string() ? row["bound_sn"].get<std::string>() : "";
  }

  void checkBoundTo(const nlohmann::json& row, const std::string& sn) {
    if (boundSerial(row).empty() || boundSerial(row) != sn) throw Failure{"10006"};
  }

  // The password must be the token's for the current period or one beside it, and each
  // period's password manages once only.
  // Wrong passwords count per passport and serial; past the limit every password is refused
  // as a wrong one until the window has passed.
  void checkPassword(const std::string& passport, const std::string& sn, const std::string& otp) {
    const std::string subject = passport + "\n" + sn;
    if (attempts_.passwords.exhausted(subject, context_.now())) throw Failure{"51106"};
    auto rows = store_.query("SELECT key_hex, last_counter FROM token_tokens WHERE sn = ?", {sn});
    if (rows.empty()) {
      attempts_.passwords.add(subject, context_.now());
      throw Failure{"51106"};
    }
    auto key = base::codec::hexDecode(rows[0]["key_hex"].get<std::string>());
    if (!key) throw Failure{"11001"};
    long long now = static_cast<long long>(std::floor(context_.now())) / kPeriod;
    std::optional<long long> matched;
    for (long long counter : {now, now - 1, now + 1}) {
      if (passwordAt(*key, counter) == otp) matched = counter;
    }
    if (!matched) {
      attempts_.passwords.add(subject, context_.now());
      throw Failure{"51106"};
    }
    attempts_.passwords.clear(subject);
    long long last = base::JSON::integer(rows[0], "last_counter");
    if (*matched <= last) throw Failure{"10005"};
    store_.run("UPDATE token_tokens SET last_counter = ? WHERE sn = ?", {*matched, sn});
  }

  // The values shared by bind, unbind and the two protections, all checked.
  nlohmann::json checkManagement(const Call& call, const std::string& extraDigestValue = {},
                                 bool hasGameCode = false) {
    auto T = need(call, "time");
    auto P = need(call, "passport");
    auto SN = need(call, "sn");
    auto OTP = need(call, "snpwd");
    auto ID = need(call, "sessionid");
    if (hasGameCode) {
      checkKey(call, {P, SN, OTP, T, extraDigestValue, appKey()});
    } else {
      checkKey(call, {P, SN, OTP, T, appKey()});
    }
    checkTime(T);
    auto row = passportRow(P);
    checkSession(P, ID);
    checkPassword(P, SN, OTP);
    return row;
  }

  // The passport row of a query signed over passport, time and app key; a corrected time
  // must be close to the service's clock.
  nlohmann::json checkQuery(const Call& call, bool correctedTime) {
    auto T = need(call, "time");
    auto P = need(call, "passport");
    checkKey(call, {P, T, appKey()});
    if (correctedTime) checkTime(T);
    return passportRow(P);
  }

  // ---- Operations ----

  Reply issueToken(const Call& call, bool signedCall) {
    if (signedCall) {
      auto T = need(call, "time");
      checkKey(call, {T, appKey()});
    } else if (call.rest.empty() || call.rest[0].empty()) {
      throw Failure{"10001"};
    }
    std::string sn;
    for (int attempt = 0; attempt < 8 && sn.empty(); ++attempt) {
      auto random = randomBytes(4);
      std::uint32_t number = 0;
      for (unsigned char c : random) number = number << 8 | c;
      std::string candidate = std::to_string(1000000000u + number % 900000000u);
      if (store_.query("SELECT sn FROM token_tokens WHERE sn = ?", {candidate}).empty()) sn = candidate;
    }
    if (sn.empty()) throw Failure{"11001"};
    auto key = randomBytes(20);
    std::string keyHex = base::codec::hexEncode(key);
    store_.run("INSERT INTO token_tokens (sn, key_hex, created, last_counter) VALUES (?, ?, ?, 0)",
               {sn, keyHex, context_.now()});
    Reply reply = Reply::text(keyHex + "\r\n", "text/plain");
    reply.header("sn", sn);
    return reply;
  }

  Reply login(const Call& call) {
    auto row = checkQuery(call, false);
    auto P = need(call, "passport");
    std::string phone = row.value("phone", nlohmann::json()).is_string() ? row["phone"].get<std::string>() : "";
    if (phone.empty()) throw Failure{"20004"};
    const std::string subject = P + "\n" + phone;
    if (attempts_.codesSent.exhausted(subject, context_.now())) throw Failure{"20007"};
    attempts_.codesSent.add(subject, context_.now());
    auto random = randomBytes(4);
    std::uint32_t number = 0;
    for (unsigned char c : random) number = number << 8 | c;
    std::string code = std::to_string(100000 + number % 900000);
    store_.run(
        "INSERT INTO token_sms (passport, code, sent, used, attempts) VALUES (?, ?, ?, 0, 0) "
        "ON CONFLICT(passport) DO UPDATE SET code = excluded.code, sent = excluded.sent, used = 0, attempts = 0",
        {P, code, context_.now()});
    context_.recordSms(phone, code);
    return ok("11012");
  }

  Reply verify(const Call& call) {
    auto T = need(call, "time");
    auto P = need(call, "passport");
    auto S = need(call, "sms");
    checkKey(call, {P, S, T, appKey()});
    auto row = passportRow(P);
    const std::string subject =
        P + "\n" + (row.value("phone", nlohmann::json()).is_string() ? row["phone"].get<std::string>() : "");
    auto rows = store_.query("SELECT code, sent, used FROM token_sms WHERE passport = ?", {P});
    // After too many wrong codes every code is void, as a used one, also one sent again.
    if (rows.empty() || base::JSON::integer(rows[0], "used") != 0 ||
        attempts_.wrongCodes.exhausted(subject, context_.now())) {
      throw Failure{"12000"};
    }
    if (context_.now() - rows[0].value("sent", 0.0) > kSmsLifetime) throw Failure{"12001"};
    if (!rows[0]["code"].is_string() || !signatureMatches(rows[0]["code"].get<std::string>(), S)) {
      attempts_.wrongCodes.add(subject, context_.now());
      throw Failure{"12002"};
    }
    attempts_.wrongCodes.clear(subject);
    auto idBytes = randomBytes(16);
    std::string sessionID = base::codec::hexEncode(idBytes);
    store_.run("UPDATE token_sms SET used = 1 WHERE passport = ?", {P});
    store_.run("INSERT INTO token_sessions (session_id, passport, created) VALUES (?, ?, ?)",
               {sessionID, P, context_.now()});
    return ok("12012", {{"sessionid", sessionID}});
  }

  Reply gameList(const Call& call) {
    auto T = need(call, "time");
    checkKey(call, {T, appKey()});
    nlohmann::json games = nlohmann::json::object();
    for (auto& row : store_.query("SELECT * FROM token_games ORDER BY position", nlohmann::json::array())) {
      games[row["name"].get<std::string>()] = {{"gameName", row["name"]}, {"gamecode", row["gamecode"]},
                                               {"link", row["link"]},     {"logo", row["logo"]},
                                               {"gameId", row["game_id"]}, {"gameIcon", row["icon"]}};
    }
    return Reply::json(games);
  }

  Reply boundGames(const Call& call) {
    checkQuery(call, false);
    auto P = need(call, "passport");
    nlohmann::json codes = nlohmann::json::array();
    for (auto& row : store_.query("SELECT gamecode FROM token_bound_games WHERE passport = ? ORDER BY gamecode", {P})) {
      codes.push_back(row["gamecode"]);
    }
    return ok("60012", {{"bindgames", codes}});
  }

  Reply queryBind(const Call& call) {
    auto row = checkQuery(call, true);
    return ok(boundSerial(row).empty() ? "40013" : "40012");
  }

  Reply status(const Call& call) {
    auto row = checkQuery(call, true);
    std::string sn = boundSerial(row);
    int lockStatus = base::JSON::integer(row, "lock_disabled") ? 140008
                     : base::JSON::integer(row, "locked")      ? 140005
                                                                : 140006;
    return ok("140012", {{"bindstatus", sn.empty() ? "" : "sn-" + sn},
                         {"stpgames", base::JSON::integer(row, "trade") ? 140011 : 140010},
                         {"lockstatus", lockStatus}});
  }

  Reply bind(const Call& call) {
    auto row = checkManagement(call);
    auto P = need(call, "passport");
    auto SN = need(call, "sn");
    std::string current = boundSerial(row);
    if (!current.empty() && current != SN) throw Failure{"31100"};
    if (current.empty()) {
      auto count = store_.query("SELECT COUNT(*) AS n FROM token_passports WHERE bound_sn = ?", {SN});
      if (!count.empty() && base::JSON::integer(count[0], "n") >= kMaxPassportsPerToken) throw Failure{"31107"};
      store_.run("UPDATE token_passports SET bound_sn = ? WHERE passport = ?", {SN, P});
    }
    return ok(60012, {{"stpgames", base::JSON::integer(row, "trade") ? 140011 : 140010}});
  }

  Reply unbind(const Call& call) {
    auto row = checkManagement(call);
    checkBoundTo(row, need(call, "sn"));
    auto P = need(call, "passport");
    store_.run("UPDATE token_passports SET bound_sn = NULL, trade = 0, login_lock = 0 WHERE passport = ?", {P});
    store_.run("DELETE FROM token_bound_games WHERE passport = ?", {P});
    return ok("50012");
  }

  Reply loginLock(const Call& call, bool on) {
    auto row = checkManagement(call);
    checkBoundTo(row, need(call, "sn"));
    store_.run("UPDATE token_passports SET login_lock = ? WHERE passport = ?", {on ? 1 : 0, need(call, "passport")});
    return ok(on ? "16012" : "17012");
  }

  Reply tradeLock(const Call& call, bool on) {
    auto row = checkManagement(call);
    if (boundSerial(row) != need(call, "sn")) throw Failure{"150001"};
    store_.run("UPDATE token_passports SET trade = ? WHERE passport = ?", {on ? 1 : 0, need(call, "passport")});
    return ok("150012");
  }

  Reply linkGame(const Call& call, bool link) {
    auto G = need(call, "gamecode");
    auto row = checkManagement(call, G, true);
    checkBoundTo(row, need(call, "sn"));
    auto P = need(call, "passport");
    if (store_.query("SELECT gamecode FROM token_games WHERE gamecode = ?", {G}).empty()) {
      throw Failure{link ? "61501" : "71501"};
    }
    if (link) {
      store_.run("INSERT OR IGNORE INTO token_bound_games (passport, gamecode) VALUES (?, ?)", {P, G});
      return ok("60012");
    }
    if (store_.query("SELECT gamecode FROM token_bound_games WHERE passport = ? AND gamecode = ?", {P, G}).empty()) {
      throw Failure{"71101"};
    }
    store_.run("DELETE FROM token_bound_games WHERE passport = ? AND gamecode = ?", {P, G});
    return ok("70012");
  }

  // The passport lock: the app's form (session) and the widget's (its password).
  Reply lockPassport(const Call& call, bool lock, bool byPassword) {
    auto T = need(call, "time");
    auto P = need(call, "passport");
    auto SN = need(call, "sn");
    checkKey(call, {P, "1", T, appKey()});
    auto row = passportRow(P);
    if (byPassword) {
      checkPassword(P, SN, need(call, "snpwd"));
    } else {
      checkSession(P, need(call, "sessionid"));
    }
    checkBoundTo(row, SN);
    bool locked = base::JSON::integer(row, "locked") != 0;
    if (lock && locked) throw Failure{"12003"};
    if (!lock && !locked) throw Failure{"12004"};
    store_.run("UPDATE token_passports SET locked = ? WHERE passport = ?", {lock ? 1 : 0, P});
    return ok(lock ? "80012" : "13012");
  }

  Reply linkToken(const Call& call, bool link) {
    auto T = need(call, "time");
    auto P = need(call, "passport");
    auto SN = need(call, "sn");
    if (link) {
      checkKey(call, {P, kLinkGameName, T, appKey()});
    } else {
      checkKey(call, {P, kLinkGameName, SN, T, appKey()});
    }
    passportRow(P);
    if (store_.query("SELECT sn FROM token_tokens WHERE sn = ?", {SN}).empty()) throw Failure{"51106"};
    if (link) {
      store_.run("INSERT OR IGNORE INTO token_links (passport, sn) VALUES (?, ?)", {P, SN});
    } else {
      store_.run("DELETE FROM token_links WHERE passport = ? AND sn = ?", {P, SN});
    }
    return ok(link ? "60012" : "70012");
  }

  Reply passports(const Call& call) {
    auto T = need(call, "time");
    auto SN = need(call, "sn");
    auto V = need(call, "query");
    checkKey(call, {SN, T, V});
    nlohmann::json names = nlohmann::json::array();
    for (auto& row : store_.query("SELECT passport FROM token_passports WHERE bound_sn = ? ORDER BY passport", {SN})) {
      names.push_back(row["passport"]);
    }
    return ok("1", {{"passports", names}});
  }

  Context& context_;
  Store& store_;
  // Wrong passwords per passport and serial; wrong codes and codes sent per passport and phone.
  ProofAttempts attempts_;
};

}  // namespace

ServiceDefinition tokenService() {
  ServiceDefinition definition;
  definition.name = "token";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS token_tokens (sn TEXT PRIMARY KEY, key_hex TEXT NOT NULL, created REAL, "
      "last_counter INTEGER NOT NULL DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS token_passports (passport TEXT PRIMARY KEY, phone TEXT, bound_sn TEXT, "
      "trade INTEGER NOT NULL DEFAULT 0, locked INTEGER NOT NULL DEFAULT 0, login_lock INTEGER NOT NULL DEFAULT 0, "
      "lock_disabled INTEGER NOT NULL DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS token_sms (passport TEXT PRIMARY KEY, code TEXT, sent REAL, used INTEGER, "
      "attempts INTEGER NOT NULL DEFAULT 0)",
      "CREATE TABLE IF NOT EXISTS token_sessions (session_id TEXT PRIMARY KEY, passport TEXT, created REAL)",
      "CREATE TABLE IF NOT EXISTS token_games (gamecode TEXT PRIMARY KEY, name TEXT, link TEXT, logo TEXT, "
      "game_id TEXT, icon TEXT, position INTEGER)",
      "CREATE TABLE IF NOT EXISTS token_bound_games (passport TEXT, gamecode TEXT, PRIMARY KEY (passport, gamecode))",
      "CREATE TABLE IF NOT EXISTS token_links (passport TEXT, sn TEXT, PRIMARY KEY (passport, sn))",
      kAttemptsSchema,
  };
  definition.routes = [](Router& router, Context& context) {
    // A store made before codes counted their tries gets the column.
    auto columns = context.store().columns("token_sms");
    if (!columns.empty() && std::find(columns.begin(), columns.end(), "attempts") == columns.end()) {
      context.store().execute("ALTER TABLE token_sms ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0");
    }
    auto service = std::make_shared<TokenService>(context);
    router.get("/mkey/tvqappapi/time/*", [service](Request& request) { return service->time(request); });
    router.get("/mkey/tvqappapi/*", [service](Request& request) { return service->handle(request); });
    router.get("/mkey/api/*", [service](Request& request) { return service->handle(request); });
    router.get("/", [service](Request& request) { return service->time(request); });
    // The help page for a token that cannot be unbound from the app.
    router.get("/mkey/unbind", [](Request&) {
      return Reply::text(
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>解绑琉光密保</title></head><body>"
          "<h3>解绑琉光密保</h3><p>手机丢失或更换时，请使用绑定的手机号接收短信验证码，"
          "验证通过后即可解除令牌与帐号的绑定。</p></body></html>",
          "text/html; charset=utf-8");
    });
  };
  return definition;
}

}  // namespace services
