// "push" (HTTPS): the push-message service the app's push SDK talks to. An install registers
// its device token with the application key and its install id (a secret the SDK makes once);
// the token then belongs to that install, and every later call names both. The install sets an
// alias and tags, and fetches the messages queued for its token or its alias (queued by POST
// /_admin/push). An alias other than nobody's ("" or the MD5 of "") is the MD5 of an account
// (lower-case hex) and is set only with that account's proof, a live login token: it then
// moves to this device from any other. Replies are the code/msg envelope; code 0 is success, a malformed request is HTTP 400.
//   POST /v1/register  {"appKey", "deviceToken", "installId"}
//   POST /v1/alias     {"deviceToken", "installId", "alias", "account", "loginToken"}
//   POST /v1/tags      {"deviceToken", "installId", "alias", "account", "loginToken", "tags": [...]}
//   GET  /v1/messages?token=T&install=I   {"code": 0, "data": {"messages": [...]}}, oldest first
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "kestrel/core/codec/data_additions.h"
#include "services/core/admin.h"
#include "services/core/community_sign.h"
#include "services/core/login_tokens.h"
#include "services/core/service.h"
#include "services/core/texts.h"

namespace services {
namespace {

constexpr int kBadRequest = 10001;
constexpr int kUnknownDevice = 10002;
constexpr int kOtherInstall = 10004;
constexpr int kNoProof = 10005;

// A field from a JSON body, else from the form or query.
std::optional<nlohmann::json> field(const Request& request, const std::string& name) {
  nlohmann::json body;
  if (request.jsonBody(body) && body.is_object() && body.contains(name)) return body[name];
  if (auto value = request.parameter(name)) return nlohmann::json(*value);
  return std::nullopt;
}

std::string text(const Request& request, const std::string& name) {
  auto value = field(request, name);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A malformed request: the envelope's code, with HTTP 400.
Reply badRequest(const std::string& message) {
  Reply reply = Reply::codeMsg(kBadRequest, message);
  reply.status = 400;
  return reply;
}

// A device token is the hex text of 8 to 100 bytes; an install id 16 to 128 letters, digits or "-".
bool validToken(const std::string& token) {
  if (token.size() < 16 || token.size() > 200 || token.size() % 2) return false;
  return token.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool validInstall(const std::string& install) {
  return install.size() >= 16 && install.size() <= 128 &&
         std::all_of(install.begin(), install.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

// Whether the device token is registered by this install.
bool registeredBy(Context& context, const std::string& token, const std::string& install) {
  auto rows = context.store().query("SELECT install FROM push_installs WHERE token = ?", {token});
  return !rows.empty() && !install.empty() && signatureMatches(rows[0].value("install", ""), install);
}

// Nothing when the request may set `alias`: nobody's ("" or the MD5 of "", which the app sets
// when logged out) always, another only as the MD5 of the account whose live login token it
// carries.
std::optional<Reply> refuseAlias(Context& context, const Request& request, const std::string& alias) {
  if (alias.empty() || alias == NSDataAdditions::MD5HexDigest(std::string())) return std::nullopt;
  std::string account = text(request, "account");
  auto token = findLoginToken(context.store(), text(request, "loginToken"), context.now());
  if (account.empty() || !token || token->expired || token->account != account ||
      NSDataAdditions::MD5HexDigest(account) != alias) {
    return Reply::codeMsg(kNoProof, "alias needs its account's login");
  }
  return std::nullopt;
}

// The alias is this device's alone from now on.
void takeAlias(Context& context, const std::string& alias, const std::string& token) {
  if (!alias.empty() && alias != NSDataAdditions::MD5HexDigest(std::string())) context.store().run("UPDATE push_devices SET alias = '' WHERE alias = ? AND token <> ?", {alias, token});
}

}  // namespace

ServiceDefinition pushService() {
  ServiceDefinition definition;
  definition.name = "push";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS push_devices (token TEXT PRIMARY KEY, app_key TEXT NOT NULL, "
      "alias TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '[]')",
      "CREATE TABLE IF NOT EXISTS push_installs (token TEXT PRIMARY KEY, install TEXT NOT NULL)"};
  definition.routes = [](Router& router, Context& context) {
    router.post("/v1/register", [&context](Request& request) {
      std::string appKey = text(request, "appKey"), token = text(request, "deviceToken"),
                  install = text(request, "installId");
      if (!isTextWithin(appKey, 1, 64) || !validToken(token) || !validInstall(install)) {
        return badRequest("bad request");
      }
      auto owner = context.store().query("SELECT install FROM push_installs WHERE token = ?", {token});
      if (!owner.empty() && !registeredBy(context, token, install)) {
        return Reply::codeMsg(kOtherInstall, "device token registered by another install");
      }
      context.store().run("INSERT OR IGNORE INTO push_installs (token, install) VALUES (?, ?)", {token, install});
      context.store().run(
          "INSERT INTO push_devices (token, app_key) VALUES (?, ?) ON CONFLICT(token) DO UPDATE SET app_key = excluded.app_key",
          {token, appKey});
      return Reply::codeMsg(0, "ok");
    });

    router.post("/v1/alias", [&context](Request& request) {
      auto given = field(request, "alias");
      if (!given || !given->is_string() || given->get<std::string>().size() > 128) return badRequest("bad alias");
      std::string token = text(request, "deviceToken"), alias = given->get<std::string>();
      if (!registeredBy(context, token, text(request, "installId"))) return Reply::codeMsg(kUnknownDevice, "unknown device");
      if (auto refusal = refuseAlias(context, request, alias)) return *refusal;
      takeAlias(context, alias, token);
      context.store().run("UPDATE push_devices SET alias = ? WHERE token = ?", {alias, token});
      return Reply::codeMsg(0, "ok");
    });

    router.post("/v1/tags", [&context](Request& request) {
      std::string token = text(request, "deviceToken"), alias = text(request, "alias");
      auto tags = field(request, "tags").value_or(nlohmann::json::array());
      if (!tags.is_array() || tags.size() > 100 || alias.size() > 128) return badRequest("bad tags");
      for (const auto& tag : tags)
        if (!tag.is_string() || !isTextWithin(tag.get<std::string>(), 0, 128)) return badRequest("bad tags");
      if (!registeredBy(context, token, text(request, "installId"))) return Reply::codeMsg(kUnknownDevice, "unknown device");
      if (auto refusal = refuseAlias(context, request, alias)) return *refusal;
      takeAlias(context, alias, token);
      context.store().run("UPDATE push_devices SET alias = ?, tags = ? WHERE token = ?", {alias, jsonText(tags), token});
      return Reply::codeMsg(0, "ok");
    });

    router.get("/v1/messages", [&context](Request& request) {
      std::string token = request.parameter("token", "");
      if (!registeredBy(context, token, request.parameter("install", ""))) {
        return Reply::codeMsg(kUnknownDevice, "unknown device");
      }
      auto rows = context.store().query("SELECT alias FROM push_devices WHERE token = ?", {token});
      if (rows.empty()) return Reply::codeMsg(kUnknownDevice, "unknown device");
      nlohmann::json messages = nlohmann::json::array();
      for (auto& message : context.takePushes(pushTokenKey(token))) messages.push_back(std::move(message));
      std::string alias = rows[0].value("alias", "");
      if (!alias.empty()) {
        for (auto& message : context.takePushes(pushAliasKey(alias))) messages.push_back(std::move(message));
      }
      return Reply::codeMsg(0, "ok", {{"messages", messages}});
    });
  };
  return definition;
}

}  // namespace services
