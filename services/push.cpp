// "push" (HTTPS): the push-message service the app's push SDK talks to. A device registers
// its token with the application key, then sets an alias and tags; it fetches the messages
// queued for its token or its alias (queued by POST /_admin/push). Replies are the code/msg
// envelope; code 0 is success. An alias belongs to the device that set it first, until that
// device sets another: any other device asking for it gets 10003.
//   POST /v1/register  {"appKey", "deviceToken"}
//   POST /v1/alias     {"deviceToken", "alias"}
//   POST /v1/tags      {"deviceToken", "alias", "tags": [...]}
//   GET  /v1/messages?token=T   {"code": 0, "data": {"messages": [...]}}, oldest first
#include <nlohmann/json.hpp>

#include "services/core/admin.h"
#include "services/core/service.h"

namespace services {
namespace {

constexpr int kBadRequest = 10001;
constexpr int kUnknownDevice = 10002;
constexpr int kAliasTaken = 10003;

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

// A device token is the hex text of 8 to 100 bytes.
bool validToken(const std::string& token) {
  if (token.size() < 16 || token.size() > 200 || token.size() % 2) return false;
  return token.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

bool registered(Context& context, const std::string& token) {
  return !context.store().query("SELECT token FROM push_devices WHERE token = ?", {token}).empty();
}

// Whether another device holds the alias (messages for it would reach that device).
bool aliasOfAnother(Context& context, const std::string& alias, const std::string& token) {
  return !alias.empty() &&
         !context.store().query("SELECT token FROM push_devices WHERE alias = ? AND token <> ?", {alias, token}).empty();
}

}  // namespace

ServiceDefinition pushService() {
  ServiceDefinition definition;
  definition.name = "push";
  definition.tls = true;
  definition.schema = {
      "CREATE TABLE IF NOT EXISTS push_devices (token TEXT PRIMARY KEY, app_key TEXT NOT NULL, "
      "alias TEXT NOT NULL DEFAULT '', tags TEXT NOT NULL DEFAULT '[]')"};
  definition.routes = [](Router& router, Context& context) {
    router.post("/v1/register", [&context](Request& request) {
      std::string appKey = text(request, "appKey"), token = text(request, "deviceToken");
      if (appKey.empty() || appKey.size() > 64 || !validToken(token)) return Reply::codeMsg(kBadRequest, "bad request");
      context.store().run(
          "INSERT INTO push_devices (token, app_key) VALUES (?, ?) ON CONFLICT(token) DO UPDATE SET app_key = excluded.app_key",
          {token, appKey});
      return Reply::codeMsg(0, "ok");
    });

    router.post("/v1/alias", [&context](Request& request) {
      std::string token = text(request, "deviceToken"), alias = text(request, "alias");
      if (alias.size() > 128) return Reply::codeMsg(kBadRequest, "bad alias");
      if (!registered(context, token)) return Reply::codeMsg(kUnknownDevice, "unknown device");
      if (aliasOfAnother(context, alias, token)) return Reply::codeMsg(kAliasTaken, "alias belongs to another device");
      context.store().run("UPDATE push_devices SET alias = ? WHERE token = ?", {alias, token});
      return Reply::codeMsg(0, "ok");
    });

    router.post("/v1/tags", [&context](Request& request) {
      std::string token = text(request, "deviceToken"), alias = text(request, "alias");
      auto tags = field(request, "tags").value_or(nlohmann::json::array());
      if (!tags.is_array() || tags.size() > 100 || alias.size() > 128) return Reply::codeMsg(kBadRequest, "bad tags");
      for (const auto& tag : tags)
        if (!tag.is_string() || tag.get<std::string>().size() > 128) return Reply::codeMsg(kBadRequest, "bad tags");
      if (!registered(context, token)) return Reply::codeMsg(kUnknownDevice, "unknown device");
      if (aliasOfAnother(context, alias, token)) return Reply::codeMsg(kAliasTaken, "alias belongs to another device");
      context.store().run("UPDATE push_devices SET alias = ?, tags = ? WHERE token = ?", {alias, jsonText(tags), token});
      return Reply::codeMsg(0, "ok");
    });

    router.get("/v1/messages", [&context](Request& request) {
      std::string token = request.parameter("token", "");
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
