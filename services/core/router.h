#pragma once
// Route matching: a service registers its endpoints by method and path pattern, and its
// websocket endpoints by path pattern.
//
// Patterns are paths whose segments may be ":name" (one segment, captured in
// request.params["name"]) and whose last segment may be "*" (the rest of the path, possibly
// empty, captured in request.params["*"]; "/echo/*" matches "/echo" too). Routes are tried
// in the order they were added.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/core/reply.h"
#include "services/core/request.h"

namespace services {

using Handler = std::function<Reply(Request&)>;

// One open websocket connection. Every method may be called from any thread; frames go out
// in the order they were sent. Calls after the connection closed do nothing.
class WebSocket {
 public:
  virtual ~WebSocket() = default;
  virtual const Request& request() const = 0;
  virtual void sendText(std::string text) = 0;
  virtual void sendBinary(std::string data) = 0;
  virtual void close(int code, std::string reason) = 0;
};

struct WebSocketHandlers {
  std::function<void(const std::shared_ptr<WebSocket>&)> onOpen;
  std::function<void(const std::shared_ptr<WebSocket>&, const std::string& data, bool binary)> onMessage;
  std::function<void(const std::shared_ptr<WebSocket>&)> onClose;
};

// Whether a server may close a websocket with this code (RFC 6455 §7.4).
bool isValidCloseCode(long long code);

// Whether a path matches a pattern; captures go to `params`.
bool matchPattern(const std::string& pattern, const std::string& path,
                  std::map<std::string, std::string>& params);

class Router {
 public:
  // `methods` is "GET", "GET|HEAD", ... or "*" for any method.
  void add(const std::string& methods, const std::string& pattern, Handler handler);
  void get(const std::string& pattern, Handler handler) { add("GET|HEAD", pattern, std::move(handler)); }
  void post(const std::string& pattern, Handler handler) { add("POST", pattern, std::move(handler)); }
  void any(const std::string& pattern, Handler handler) { add("*", pattern, std::move(handler)); }
  void websocket(const std::string& pattern, WebSocketHandlers handlers);

  // The handler of the first route matching the request's method and path (its captures
  // set in request.params), or nullptr; `pathKnown` tells whether some route had the path.
  const Handler* match(Request& request, bool* pathKnown = nullptr) const;
  const WebSocketHandlers* matchWebSocket(Request& request) const;

 private:
  struct Route {
    std::vector<std::string> methods;  // empty: any
    std::string pattern;
    Handler handler;
  };
  struct SocketRoute {
    std::string pattern;
    WebSocketHandlers handlers;
  };
  std::vector<Route> routes_;
  std::vector<SocketRoute> sockets_;
};

}  // namespace services
