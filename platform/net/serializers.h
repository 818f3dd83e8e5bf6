#pragma once
// How a manager turns parameters into a request and judges a reply.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/net/form.h"
#include "platform/net/request.h"

namespace net {

// Form requests: the parameters of GET, HEAD and DELETE go into the query (appended with
// "&" when the address has one already), those of other methods into an
// "application/x-www-form-urlencoded" body (empty when there are none).
class HTTPRequestSerializer {
 public:
  // Seconds without progress before a request fails with kErrorTimedOut (60 by default).
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  // A header field sent with every request (an empty value removes it).
  void setValue(const std::string& value, const std::string& field);
  std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const { return headers_.get(field); }

  // The request for a method, an absolute address and parameters.
  Request request(const std::string& method, const std::string& url, const nlohmann::json& parameters) const;
  // A multipart/form-data request: the parameters as plain fields first, then the parts
  // that `build` appends.
  Request multipartRequest(const std::string& method, const std::string& url, const nlohmann::json& parameters,
                           const std::function<void(MultipartFormData&)>& build) const;

 private:
  // A request with the common headers and time-out and nothing else.
  Request bare(const std::string& method, const std::string& url) const;

  double timeoutInterval_ = 60;
  HeaderFields headers_;
};

// JSON replies: a reply succeeds when its status is 2xx, its media type is one of the
// acceptable content types and its body parses as JSON (an object or an array, any JSON
// value with fragments allowed). An empty body with no Content-Type (or an accepted one)
// succeeds with null.
class JSONResponseSerializer {
 public:
  JSONResponseSerializer();

  // Media types in lower case; the set replaces the default one
  // ("application/json", "text/json", "text/javascript").
  const std::set<std::string>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::set<std::string> types);

  bool allowsFragments() const { return allowsFragments_; }
  void setAllowsFragments(bool allow) { allowsFragments_ = allow; }

  // Judges a reply: true with `object` filled, or false with `error` filled
  // (kErrorBadServerResponse, kErrorUnacceptableContentType, kErrorCannotParseResponse).
  bool serialize(const Response& response, std::string_view body, nlohmann::json& object, base::Error& error) const;

 private:
  std::set<std::string> acceptableContentTypes_;
  bool allowsFragments_ = false;
};

}  // namespace net
