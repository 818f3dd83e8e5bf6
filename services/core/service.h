#pragma once
// A service: its name, whether it speaks TLS, the tables it keeps and its routes. Each
// service lives in one file under services/ that returns its ServiceDefinition; the catalog
// (services/catalog.cpp) lists them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/core/context.h"
#include "services/core/reply.h"
#include "services/core/request.h"
#include "services/core/router.h"

namespace services {

struct ServiceDefinition {
  std::string name;
  bool tls = false;
  // SQL run on every start, before the seed is loaded into a new store
  // ("CREATE TABLE IF NOT EXISTS ...").
  std::vector<std::string> schema;
  // Parameters the request log never shows besides the usual secret-looking ones (lower-case
  // names): a cipher that wraps a login token, say.
  std::vector<std::string> secretFields;
  // Adds the service's routes. The context outlives the router and every request.
  std::function<void(Router&, Context&)> routes;
};

// A running service's request handling, apart from the sockets: the admin endpoints, the
// service's routes, injected faults and the request log.
class Service {
 public:
  Service(ServiceDefinition definition, Context& context);

  const std::string& name() const { return definition_.name; }
  bool tls() const { return definition_.tls; }
  Context& context() { return context_; }

  struct Answer {
    Reply reply;
    bool truncate = false;  // declare the full length, send half the body, close
  };
  // The answer to an HTTP request. Never throws. A body holding JSON nested deeper than
  // kMaxJsonDepth (the body itself, or a field of an urlencoded form) is refused with 400
  // before any handler sees it.
  Answer respond(Request& request);
  // What the server may read of a request to this method and path.
  Limits limits(const std::string& method, const std::string& path) const;
  // The handlers of a websocket endpoint, or nullptr (the upgrade is then answered as a
  // plain request).
  const WebSocketHandlers* webSocket(Request& request) const;
  // The close code when an injected fault turns the next outgoing websocket frame into a close.
  std::optional<int> takeWebSocketClose();
  // The seconds an injected fault holds the next outgoing websocket frame back.
  std::optional<double> takeWebSocketDelay();

 private:
  ServiceDefinition definition_;
  Context& context_;
  Router router_;
  Router admin_;
};

}  // namespace services
