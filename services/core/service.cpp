/*
 * Turns each request into an Answer. The constructor fills both routers once: the service's own
 * routes and the admin routes. respond first gates admin paths (TLS ports, loopback, token), then
 * refuses JSON nested too deep, dispatches to the matching router, and turns a thrown handler into
 * a 500. For service paths only, it then applies injected faults and calls watchRequest. Finally
 * it writes a redacted request-log line. limits and webSocket consult only the service router, and
 * the websocket fault hooks are keyed by the service name.
 */
#include "services/core/service.h"

#include <exception>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "services/core/admin.h"
#include "services/core/community_sign.h"
#include "services/core/redact.h"

namespace services {
namespace {

// True only when the first non-whitespace character opens an object or array: "  [1]" is true, and
// "" or "abc" is false.
bool looksLikeJson(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// Whether the body, or a field of its form, holds JSON nested too deep to be read.
bool nestsTooDeep(const Request& request) {
  // For an urlencoded form, each field that looks like JSON is checked on its own. Otherwise the
  // whole body is checked.
  if (request.body.empty()) return false;
  std::string type = request.contentType();
  if (type == "application/x-www-form-urlencoded") {
    for (const auto& [name, value] : request.form().fields) {
      if (looksLikeJson(value) && !jsonDepthWithin(value)) return true;
    }
    return false;
  }
  if (type == "multipart/form-data") return false;  // files are not read as JSON
  return looksLikeJson(request.body) && !jsonDepthWithin(request.body);
}

// Whether the request carries the admin token, compared in constant time.
bool adminTokenMatches(const Request& request, const std::string& expected) {
  // The header is looked up under the lower-cased name of kAdminTokenHeader.
  std::string given = request.header(base::text::asciiLower(kAdminTokenHeader));
  // An empty expected token refuses every request, so admin endpoints then always answer 403.
  return !expected.empty() && signatureMatches(expected, given);
}

// Matches "/_admin" and anything under "/_admin/", but not "/_administrator".
bool isAdminPath(const std::string& path) { return path == "/_admin" || path.rfind("/_admin/", 0) == 0; }

}  // namespace

Service::Service(ServiceDefinition definition, Context& context)
    : definition_(std::move(definition)), context_(context) {
  if (definition_.routes) definition_.routes(router_, context_);
  addAdminRoutes(admin_, context_);
}

Service::Answer Service::respond(Request& request) {
  Answer answer;
  // The checks run in order. On a plain port, an admin path answers 404 like an unknown path,
  // before loopback or the token are looked at.
  const bool admin = isAdminPath(request.path);
  if (admin && !tls()) {
    answer.reply = Reply::error(404, "not found");  // the admin endpoints live on the HTTPS ports only
  } else if (admin && !request.fromLoopback) {
    answer.reply = Reply::error(403, "admin endpoints answer loopback clients only");
  } else if (admin && !adminTokenMatches(request, context_.adminToken())) {
    answer.reply = Reply::error(403, "admin endpoints need the admin token");
  } else if (nestsTooDeep(request)) {
    answer.reply = Reply::error(400, "JSON nested too deep");
  } else {
    const Router& router = admin ? admin_ : router_;
    bool pathKnown = false;
    // pathKnown comes back true when the path matches but the method does not, which turns a 404
    // into a 405.
    const Handler* handler = router.match(request, &pathKnown);
    if (!handler) {
      answer.reply = pathKnown ? Reply::error(405, "method not allowed") : Reply::error(404, "not found");
    } else {
      // Catching everything here is what lets respond never throw. The 500 body names nothing, and
      // only std::exception is logged.
      try {
        answer.reply = (*handler)(request);
      } catch (const std::exception& e) {
        base::log::error("kestrel-services", name() + " " + request.method + " " + redactTarget(request.target, definition_.secretFields) +
                                                 " failed: " + e.what());
        answer.reply = Reply::error(500, "internal error");
      } catch (...) {
        answer.reply = Reply::error(500, "internal error");
      }
    }
    // The admin endpoints are never faulted, so that a test can always undo what it set.
    if (!admin) answer.truncate = context_.faults().applyToReply(name(), answer.reply);
    // Faults and watching also apply to 404 and 405 answers, but not to the refusals above.
    if (!admin) context_.watchRequest(request);
  }
  // Every request is logged when logging is on, including those refused before any handler ran.
  RequestLog& log = context_.requestLog();
  if (log.level() != RequestLog::Level::Off) {
    std::string line = name() + " " + request.method + " " + redactTarget(request.target, definition_.secretFields) + " → " +
                       std::to_string(answer.reply.status);
    if (log.level() == RequestLog::Level::Debug && !request.form().fields.empty()) {
      line += " form: " + redactFields(request.form().fields, definition_.secretFields);
    }
    log.write(line);
  }
  return answer;
}

Limits Service::limits(const std::string& method, const std::string& path) const {
  // Admin paths get default Limits, whatever the service router sets.
  return isAdminPath(path) ? Limits{} : router_.limits(method, path);
}

const WebSocketHandlers* Service::webSocket(Request& request) const { return router_.matchWebSocket(request); }

std::optional<int> Service::takeWebSocketClose() { return context_.faults().takeWebSocketClose(name()); }

std::optional<double> Service::takeWebSocketDelay() { return context_.faults().takeWebSocketDelay(name()); }

}  // namespace services
