// "activity" (HTTPS): the activity server below "/app". Every request carries its
// parameters RSA-enciphered in the form field "data"; the server deciphers them with its
// private key, the setting "services.activity_private_key" (PEM text or a file). Without one
// it makes a key pair on first start and keeps it in its data folder
// (activity-private.pem, activity-public.pem) for the app's configuration.
//
// QR-code login: another client of the publisher (the game on a computer) opens a session
// (POST /app/qrlogin/session, form "game"), shows its "code" as a QR code and polls its
// state (GET /app/qrlogin/session?cid=C: waiting, scanned, confirmed, refused or expired).
// The app scans the code and starts the login with its account and login token
// ("device/api/qrlogin": account, uuid, cid → data {"confirm_id", "serial"}), then confirms
// or refuses it ("device/api/qrlogin_confirm": uuid, confirm "1"/"0", confirm_id). Only the
// player whose login token started a login may answer it; a session lives 5 minutes. The other
// client's web page, with the code as a QR picture, is /app/qrlogin/ (services/qr_login.h).
//
// Game service (services/game_service.h): a game account's state and the freeze, unfreeze and
// kick actions, each for the login token's own account only.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/rsa_key_pair.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/text.h"
#include "services/core/login_tokens.h"
#include "services/activity_cipher.h"
#include "services/core/service.h"
#include "services/game_service.h"
#include "services/qr_login.h"

namespace services {
namespace {

std::string pemOf(EVP_PKEY* key, bool privatePart) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (privatePart) {
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  } else {
    PEM_write_bio_PUBKEY(bio, key);
  }
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data ? data : "", n > 0 ? static_cast<size_t>(n) : 0);
  BIO_free(bio);
  return out;
}

// The server's private key: configured, or kept in the data folder (made on first use).
std::optional<std::string> privateKeyText(Context& context) {
  if (auto configured = base::Config::get("services.activity_private_key"); configured && !configured->empty()) {
    if (configured->find("-----BEGIN") != std::string::npos) return configured;
    return base::files::read(*configured);
  }
  std::string privatePath = base::files::join(context.dataDir(), "activity-private.pem");
  if (auto stored = base::files::read(privatePath)) return stored;
  EVP_PKEY* key = EVP_RSA_gen(1024);
  if (!key) return std::nullopt;
  std::string privatePem = pemOf(key, true);
  std::string publicPem = pemOf(key, false);
  EVP_PKEY_free(key);
  base::files::writeAtomic(base::files::join(context.dataDir(), "activity-public.pem"), publicPem, 0600);
  if (!base::files::writeAtomic(privatePath, privatePem, 0600)) return std::nullopt;
  return privatePem;
}

// How long a QR-login session waits for its scan and answer.
constexpr double kQrSessionLifetime = 300;

std::string randomHex(size_t count) {
  std::string bytes(count, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count));
  return base::codec::hexEncode(bytes);
}

std::string textOf(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The account of a live login token, or "" (unknown, expired or unbound).
std::string accountOfToken(Context& context, const std::string& token) {
  auto found = findLoginToken(context.store(), token, context.now());
  if (!found || found->expired) return "";
  return found->account;
}

bool qrExpired(Context& context, const nlohmann::json& session) {
  return context.now() - session.value("created", 0.0) > kQrSessionLifetime;
}

Reply qrLogin(Context& context, const nlohmann::json& parameters) {
  std::string account = accountOfToken(context, textOf(parameters, "uuid"));
  if (account.empty() || base::text::asciiLower(account) != base::text::asciiLower(textOf(parameters, "account"))) {
    return Reply::statusTips(0, "登录已失效，请重新登录");
  }
  auto session = findQrLoginSession(context, "cid", textOf(parameters, "cid"));
  if (!session) return Reply::statusTips(0, "二维码已失效");
  if (qrExpired(context, *session)) return Reply::statusTips(0, "二维码已过期，请刷新");
  if (textOf(*session, "state") != "waiting") return Reply::statusTips(0, "二维码已被使用");
  std::string confirmId = randomHex(16);
  auto serial = base::JSON::integer(*session, "serial");
  context.store().run("UPDATE qr_sessions SET state = 'scanned', account = ?, confirm_id = ? WHERE cid = ?",
                      {account, confirmId, (*session)["cid"]});
  nlohmann::json data = {{"confirm_id", confirmId}, {"serial", serial}};
  return Reply::statusTips(1, "", {{"data", data.dump()}});
}

Reply qrConfirm(Context& context, const nlohmann::json& parameters) {
  auto session = findQrLoginSession(context, "confirm_id", textOf(parameters, "confirm_id"));
  if (!session) return Reply::statusTips(0, "登录请求不存在");
  std::string account = accountOfToken(context, textOf(parameters, "uuid"));
  if (account.empty() || base::text::asciiLower(account) != base::text::asciiLower(textOf(*session, "account"))) {
    return Reply::statusTips(0, "登录已失效，请重新登录");
  }
  if (qrExpired(context, *session)) return Reply::statusTips(0, "二维码已过期，请刷新");
  if (textOf(*session, "state") != "scanned") return Reply::statusTips(0, "登录已处理");
  std::string confirm = textOf(parameters, "confirm");
  if (confirm != "1" && confirm != "0") return Reply::statusTips(0, "参数错误");
  context.store().run("UPDATE qr_sessions SET state = ? WHERE confirm_id = ?",
                      {confirm == "1" ? "confirmed" : "refused", (*session)["confirm_id"]});
  return Reply::statusTips(1, "");
}

Reply handle(Request& request, Context& context) {
  nlohmann::json parameters;
  switch (decipherActivityParameters(context, request.parameter("data"), parameters)) {
    case CipherOutcome::NoKey: return Reply::error(500, "no private key");
    case CipherOutcome::Unreadable: return Reply::codeMsg(0, "参数错误");
    case CipherOutcome::Ok: break;
  }
  std::string call = request.params["*"];
  if (call == "api/qrlogin") return qrLogin(context, parameters);
  if (call == "api/qrlogin_confirm") return qrConfirm(context, parameters);
  if (call == "gameservice/info") return gameServiceInfo(context, parameters);
  if (call == "gameservice/handle") return gameServiceHandle(context, parameters);
  // The calls' own work comes with their features; every call answers what it understood.
  return Reply::codeMsg(1, "", {{"call", request.params["*"]}, {"parameters", parameters}});
}

}  // namespace

std::string qrLoginCode(const std::string& cid, const std::string& game) {
  return nlohmann::json{{"cid", cid}, {"game", game}, {"type", 1}}.dump();
}

QrLoginSession openQrLoginSession(Context& context, const std::string& game) {
  QrLoginSession session;
  session.cid = randomHex(16);
  unsigned char random[3];
  RAND_bytes(random, sizeof random);
  session.serial = 100000 + ((random[0] << 16 | random[1] << 8 | random[2]) % 900000);
  context.store().run("INSERT INTO qr_sessions (cid, game, state, serial, created) VALUES (?, ?, 'waiting', ?, ?)",
                      {session.cid, game, session.serial, context.now()});
  session.code = qrLoginCode(session.cid, game);
  return session;
}

std::optional<nlohmann::json> findQrLoginSession(Context& context, const char* column, const std::string& value) {
  if (value.empty()) return std::nullopt;
  auto rows = context.store().query(std::string("SELECT * FROM qr_sessions WHERE ") + column + " = ?", {value});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

std::string qrLoginState(Context& context, const nlohmann::json& session) {
  std::string state = textOf(session, "state");
  if (qrExpired(context, session) && (state == "waiting" || state == "scanned")) return "expired";
  return state;
}

CipherOutcome decipherActivityParameters(Context& context, const std::optional<std::string>& data,
                                         nlohmann::json& parameters) {
  auto pem = privateKeyText(context);
  RsaKeyPair key;
  if (!pem || !key.LoadPrivateKey(*pem)) return CipherOutcome::NoKey;
  auto cipher = data ? base::codec::base64DecodeBytes(*data) : std::nullopt;
  auto plain = cipher ? PrivateDecrypt(cipher->data(), cipher->size(), key) : std::nullopt;
  if (!plain || !parseJson(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()), parameters) ||
      !parameters.is_object()) {
    return CipherOutcome::Unreadable;
  }
  return CipherOutcome::Ok;
}

ServiceDefinition activityService() {
  ServiceDefinition definition;
  definition.name = "activity";
  definition.tls = true;
  definition.secretFields = {"data"};  // the cipher wraps the login token
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS qr_sessions (cid TEXT PRIMARY KEY, game TEXT, state TEXT, account TEXT, "
      "confirm_id TEXT, serial INTEGER, created REAL)",
      kGameServiceSchema};
  definition.routes = [](Router& router, Context& context) {
    // Make the key pair at start, so the app can be configured before its first request.
    privateKeyText(context);
    router.post("/app/device/*", [&context](Request& request) { return handle(request, context); });
    // The other client's side of the QR-code login.
    router.post("/app/qrlogin/session", [&context](Request& request) {
      std::string game = request.parameter("game", kQrLoginDefaultGame);
      if (!base::text::isValidUTF8(game)) return Reply::error(400, "game must be UTF-8 text");
      if (game.empty() || game.size() > 32) return Reply::statusTips(0, "参数错误");
      auto session = openQrLoginSession(context, game);
      return Reply::statusTips(1, "", {{"cid", session.cid}, {"serial", session.serial}, {"code", session.code}});
    });
    router.get("/app/qrlogin/session", [&context](Request& request) {
      auto session = findQrLoginSession(context, "cid", request.parameter("cid", ""));
      if (!session) return Reply::statusTips(0, "二维码已失效");
      std::string state = qrLoginState(context, *session);
      nlohmann::json extra = {{"state", state}};
      if (state == "confirmed") extra["account"] = (*session)["account"];
      return Reply::statusTips(1, "", extra);
    });
    addQrLoginPage(router, context);
  };
  return definition;
}

}  // namespace services
