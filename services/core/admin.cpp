/*
 * Registers the admin endpoints on a router, each handler capturing the shared Context by
 * reference, so that Context must outlive the router. Handlers read their arguments through
 * argument/textArgument, which look in a JSON body first and then in the form or query. Each
 * handler validates its input, answers 400 or 404 with a message when it is unusable, and
 * otherwise changes the context: its store, clock skew, SMS device, push queues or injected
 * faults.
 */
#include "services/core/admin.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "services/core/context.h"
#include "services/core/router.h"

namespace services {
namespace {

// A parameter from the JSON body, the form or the query.
std::optional<nlohmann::json> argument(const Request& request, const std::string& name) {
  nlohmann::json body;
  // The body is used only when the content type is exactly application/json, and a body value wins
  // over a form or query value of the same name.
  if (request.contentType() == "application/json" && request.jsonBody(body) && body.is_object() &&
      body.contains(name)) {
    return body[name];
  }
  if (auto value = request.parameter(name)) return nlohmann::json(*value);
  return std::nullopt;
}

std::optional<std::string> textArgument(const Request& request, const std::string& name) {
  auto value = argument(request, name);
  if (!value) return std::nullopt;
  // Numbers are returned as their JSON text; booleans, objects and arrays count as missing.
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return std::nullopt;
}

}  // namespace

// The prefixes keep a device token and an alias with the same text in separate queues.
std::string pushTokenKey(const std::string& deviceToken) { return "token:" + deviceToken; }
std::string pushAliasKey(const std::string& alias) { return "alias:" + alias; }

void addAdminRoutes(Router& router, Context& context) {
  router.post("/_admin/reset", [&context](Request&) {
    base::Error error;
    // A failed reset answers 500 with the error's description.
    if (!context.reset(&error)) return Reply::error(500, "reset failed: " + error.localizedDescription);
    return Reply::json({{"ok", true}});
  });

  router.get("/_admin/sms", [&context](Request& request) {
    std::string phone = request.parameter("phone", "");
    auto code = context.lastSmsCode(phone);
    if (!code) return Reply::error(404, "no code was sent to that number");
    return Reply::json({{"phone", phone}, {"code", *code}});
  });

  router.post("/_admin/push", [&context](Request& request) {
    std::string key;
    // The token is preferred; an empty token falls through to the alias.
    if (auto token = textArgument(request, "token"); token && !token->empty()) {
      key = pushTokenKey(*token);
    } else if (auto alias = textArgument(request, "alias"); alias && !alias->empty()) {
      key = pushAliasKey(*alias);
    } else {
      return Reply::error(400, "push needs a device token or an alias");
    }
    auto message = argument(request, "message");
    if (!message) return Reply::error(400, "push needs a message");
    // A message given as text holding JSON is queued as that JSON.
    if (message->is_string()) {
      nlohmann::json parsed;
      // Only an object or an array replaces the text, so the message "42" stays the string "42".
      if (parseJson(message->get<std::string>(), parsed) && (parsed.is_object() || parsed.is_array())) message = parsed;
    }
    context.enqueuePush(key, *message);
    return Reply::json({{"ok", true}, {"queued", context.pendingPushes(key)}});
  });

  router.post("/_admin/sms-device", [&context](Request& request) {
    auto token = textArgument(request, "token");
    // Up to 200 hex digits; the empty token passes this check.
    if (!token || token->size() > 200 || token->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      return Reply::error(400, "sms-device needs a device token (hex)");
    }
    context.setSmsDevice(*token);
    return Reply::json({{"ok", true}});
  });

  router.post("/_admin/skew", [&context](Request& request) {
    auto seconds = parseNumber(textArgument(request, "seconds").value_or(""));
    // The skew may be at most ten years (315360000 seconds) in either direction.
    if (!seconds || std::fabs(*seconds) > 10 * 365 * 86400.0) return Reply::error(400, "skew needs seconds");
    context.setClockSkew(*seconds);
    return Reply::json({{"ok", true}, {"seconds", *seconds}});
  });

  router.post("/_admin/fault", [&context](Request& request) {
    // Without a service argument the fault goes to the service that was asked.
    std::string service = textArgument(request, "service").value_or(request.service);
    if (context.addresses().count(service) == 0) return Reply::error(404, "no service named " + service);
    auto kind = Fault::kindNamed(textArgument(request, "kind").value_or(""));
    if (!kind) return Reply::error(400, "kind must be delay, status, content-type, truncate, invalid-json, refuse, close-ws or delay-ws");
    Fault fault;
    fault.kind = *kind;
    fault.value = textArgument(request, "value").value_or("");
    // The count defaults to 1.
    auto count = parseInteger(textArgument(request, "count").value_or("1"), 1, 100000);
    if (!count) return Reply::error(400, "count must be 1 to 100000");
    fault.count = static_cast<int>(*count);
    // The fault's own check of its kind and value can still refuse it.
    if (auto problem = fault.problem(); !problem.empty()) return Reply::error(400, problem);
    context.faults().inject(service, fault);
    return Reply::json({{"ok", true}, {"service", service}, {"kind", Fault::nameOf(fault.kind)}, {"count", fault.count}});
  });

  // Every reply a delay holds goes now, and the delays still pending are dropped.
  router.post("/_admin/release", [&context](Request&) {
    context.faults().releaseDelays();
    return Reply::json({{"ok", true}});
  });
}

}  // namespace services
