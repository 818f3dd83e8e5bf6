#include "services/core/service.h"

#include <exception>

#include "platform/base/log.h"
#include "services/core/admin.h"
#include "services/core/redact.h"

namespace services {

Service::Service(ServiceDefinition definition, Context& context)
    : definition_(std::move(definition)), context_(context) {
  if (definition_.routes) definition_.routes(router_, context_);
  addAdminRoutes(admin_, context_);
}

Service::Answer Service::respond(Request& request) {
  Answer answer;
  const bool admin = request.path == "/_admin" || request.path.rfind("/_admin/", 0) == 0;
  if (admin && !request.fromLoopback) {
    answer.reply = Reply::error(403, "admin endpoints answer loopback clients only");
  } else {
    const Router& router = admin ? admin_ : router_;
    bool pathKnown = false;
    const Handler* handler = router.match(request, &pathKnown);
    if (!handler) {
      answer.reply = pathKnown ? Reply::error(405, "method not allowed") : Reply::error(404, "not found");
    } else {
      try {
        answer.reply = (*handler)(request);
      } catch (const std::exception& e) {
        base::log::error("kestrel-services", name() + " " + request.method + " " + redactTarget(request.target) +
                                                 " failed: " + e.what());
        answer.reply = Reply::error(500, "internal error");
      } catch (...) {
        answer.reply = Reply::error(500, "internal error");
      }
    }
    // The admin endpoints are never faulted, so that a test can always undo what it set.
    if (!admin) answer.truncate = context_.faults().applyToReply(name(), answer.reply);
  }
  base::log::info("kestrel-services", name() + " " + request.method + " " + redactTarget(request.target) + " → " +
                                          std::to_string(answer.reply.status));
  if (!request.form().fields.empty()) {
    base::log::debug("kestrel-services", name() + " form: " + redactFields(request.form().fields));
  }
  return answer;
}

const WebSocketHandlers* Service::webSocket(Request& request) const { return router_.matchWebSocket(request); }

std::optional<int> Service::takeWebSocketClose() { return context_.faults().takeWebSocketClose(name()); }

}  // namespace services
