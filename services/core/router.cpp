/*
 * Matches paths against route patterns segment by segment, and keeps a service's routes in the
 * order they were added. match() and limits() scan the same list with the same test. So the limits
 * a request is read under belong to the route that later handles it. matchWebSocket() checks
 * patterns only, with no method.
 */
#include "services/core/router.h"

#include <algorithm>

namespace services {
namespace {

std::vector<std::string> split(const std::string& text, std::string_view separator) {
  std::vector<std::string> out;
  forEachPiece(text, separator, [&](std::string_view piece) { out.emplace_back(piece); });
  return out;
}

}  // namespace

bool isValidCloseCode(long long code) {
  // Allowed codes are 1000–1003, 1007–1014 and 3000–4999; 1005 or 1015, for example, gives false.
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

bool matchPattern(const std::string& pattern, const std::string& path,
                  std::map<std::string, std::string>& params) {
  // "/a/b" splits into "", "a", "b", and a trailing slash adds an empty segment, so "/a/" never
  // matches "/a".
  std::vector<std::string> want = split(pattern, "/");
  std::vector<std::string> have = split(path, "/");
  std::map<std::string, std::string> captured;
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "*" && i + 1 == want.size()) {
      std::string rest;
      for (size_t j = i; j < have.size(); ++j) rest += (j > i ? "/" : "") + have[j];
      captured["*"] = rest;
      params = std::move(captured);
      return true;
    }
    if (i >= have.size()) return false;
    if (!want[i].empty() && want[i][0] == ':') {
      // A ":name" segment needs text: "/user/" does not match "/user/:id".
      if (have[i].empty()) return false;
      captured[want[i].substr(1)] = have[i];
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  if (want.size() != have.size()) return false;
  // params is written only on success, so a failed match leaves the caller's map untouched.
  params = std::move(captured);
  return true;
}

void Router::add(const std::string& methods, const std::string& pattern, Handler handler, Limits limits) {
  Route route;
  limits.headerBytes = std::min(limits.headerBytes, kLargestHeader);
  limits.bodyBytes = std::min(limits.bodyBytes, kLargestBody);
  route.limits = limits;
  // "GET|HEAD" becomes two names compared exactly and case-sensitively; "*" leaves the list empty,
  // meaning any method.
  if (methods != "*") route.methods = split(methods, "|");
  route.pattern = pattern;
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
}

void Router::websocket(const std::string& pattern, WebSocketHandlers handlers) {
  sockets_.push_back(SocketRoute{pattern, std::move(handlers)});
}

const Handler* Router::match(Request& request, bool* pathKnown) const {
  if (pathKnown) *pathKnown = false;
  for (const auto& route : routes_) {
    std::map<std::string, std::string> params;
    if (!matchPattern(route.pattern, request.path, params)) continue;
    // Set as soon as the path fits, even if the method does not, so a caller can tell an unknown
    // path from a method that the path's routes do not take.
    if (pathKnown) *pathKnown = true;
    if (!route.methods.empty() &&
        std::find(route.methods.begin(), route.methods.end(), request.method) == route.methods.end()) {
      continue;
    }
    request.params = std::move(params);
    return &route.handler;
  }
  return nullptr;
}

Limits Router::limits(const std::string& method, const std::string& path) const {
  for (const auto& route : routes_) {
    std::map<std::string, std::string> params;
    if (!matchPattern(route.pattern, path, params)) continue;
    if (route.methods.empty() || std::find(route.methods.begin(), route.methods.end(), method) != route.methods.end()) {
      return route.limits;
    }
  }
  return {};
}

const WebSocketHandlers* Router::matchWebSocket(Request& request) const {
  for (const auto& route : sockets_) {
    std::map<std::string, std::string> params;
    if (matchPattern(route.pattern, request.path, params)) {
      request.params = std::move(params);
      return &route.handlers;
    }
  }
  return nullptr;
}

}  // namespace services
