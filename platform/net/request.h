#pragma once
// An HTTP request and the head of its reply, as plain values.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Header fields in the order they were given; names compare without regard to case.
class HeaderFields {
 public:
  // Replaces every field of that name.
  void set(const std::string& name, const std::string& value);
  void add(const std::string& name, const std::string& value);
  void remove(const std::string& name);
  std::optional<std::string> get(const std::string& name) const;
  bool has(const std::string& name) const { return get(name).has_value(); }
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Where a GET's reply may come from (net::URLCache::shared()). Requests of other methods, for
// a range, or made conditional by the caller always go to the server and are not stored.
//  - UseProtocolCachePolicy: a stored reply that is still fresh (Cache-Control max-age, or
//    Expires) answers without a request; a stale one with a validator (ETag, Last-Modified)
//    is revalidated, and a 304 gives the stored reply back.
//  - ReloadIgnoringLocalCacheData: always the server, nothing stored is used.
//  - ReloadIgnoringLocalAndRemoteCacheData: the same, and caches on the way are told not to
//    answer ("Cache-Control: no-cache", "Pragma: no-cache").
//  - ReturnCacheDataElseLoad: a stored reply whatever its age, else the server.
//  - ReturnCacheDataDontLoad: a stored reply, else the error kErrorResourceUnavailable.
//  - ReloadRevalidatingCacheData: the server, revalidating a stored reply that has a validator.
// Every policy stores a 200 reply to a GET unless the request or the reply says "no-store"
// (or the body is streamed rather than kept).
enum class RequestCachePolicy {
  UseProtocolCachePolicy,
  ReloadIgnoringLocalCacheData,
  ReloadIgnoringLocalAndRemoteCacheData,
  ReturnCacheDataElseLoad,
  ReturnCacheDataDontLoad,
  ReloadRevalidatingCacheData,
};

struct Request {
  std::string method = "GET";
  std::string url;  // absolute http or https address
  HeaderFields headers;
  std::string body;  // raw bytes; sent when not empty, and always for POST and PUT
  // Seconds without any progress (connecting, sending or receiving) before the request
  // fails with the time-out error.
  double timeoutInterval = 60;
  RequestCachePolicy cachePolicy = RequestCachePolicy::UseProtocolCachePolicy;
};

struct Response {
  long statusCode = 0;
  std::string url;  // the address that answered (after redirects)
  HeaderFields headers;

  std::optional<std::string> header(const std::string& name) const { return headers.get(name); }
  // The Content-Type's media type in lower case without parameters ("application/json"),
  // empty when there is none.
  std::string mimeType() const;
  // The Content-Type's "charset" parameter in lower case, empty when there is none.
  std::string textEncodingName() const;
  // The Content-Length, or -1 when unknown.
  std::int64_t expectedContentLength() const;
};

}  // namespace net
