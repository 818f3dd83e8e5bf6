#pragma once
// Route matching: a service registers its endpoints by method and path pattern, and its
// websocket endpoints by path pattern.
//
// Patterns are paths whose segments may be ":name" (one segment, captured in
// request.params["name"]) and whose last segment may be "*" (the rest of the path, possibly
// empty, captured in request.params["*"]; "/echo/*" matches "/echo" too). Routes are tried
// in the order they were added.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/core/reply.h"
#include "services/core/request.h"

namespace services {

using Handler = std::function<Reply(Request&)>;

// What a route reads of a request before the server refuses it: the request line with its
// headers (431 beyond) and the body (413 beyond). Small unless a route takes uploads.
struct Limits {
  std::size_t headerBytes = 16 * 1024;
  std::uint64_t bodyBytes = 1024 * 1024;
};
// No route may take more than this.
inline constexpr std::uint64_t kLargestBody = 64ull * 1024 * 1024;
inline constexpr std::size_t kLargestHeader = 64 * 1024;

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
  void add(const std::string& methods, const std::string& pattern, Handler handler, Limits limits = {});
  void get(const std::string& pattern, Handler handler, Limits limits = {}) {
    add("GET|HEAD", pattern, std::move(handler), limits);
  }
  void post(const std::string& pattern, Handler handler, Limits limits = {}) {
    add("POST", pattern, std::move(handler), limits);
  }
  void any(const std::string& pattern, Handler handler, Limits limits = {}) {
    add("*", pattern, std::move(handler), limits);
  }
  void websocket(const std::string& pattern, WebSocketHandlers handlers);

  // The handler of the first route matching the request's method and path (its captures
  // set in request.params), or nullptr; `pathKnown` tells whether some route had the path.
  const Handler* match(Request& request, bool* pathKnown = nullptr) const;
  const WebSocketHandlers* matchWebSocket(Request& request) const;
  // The limits of the route a request goes to; the defaults when none matches.
  Limits limits(const std::string& method, const std::string& path) const;

 private:
  struct Route {
    std::vector<std::string> methods;  // empty: any
    std::string pattern;
    Handler handler;
    Limits limits;
  };
  struct SocketRoute {
    std::string pattern;
    WebSocketHandlers handlers;
  };
  std::vector<Route> routes_;
  std::vector<SocketRoute> sockets_;
};

}  // namespace services
