/*
 * Builds requests from the serializer's common headers and time-out, putting form parameters in
 * the query or the body, and judges replies as JSON. JSONResponseSerializer::serialize checks the
 * status, then the media type, then parses, and stops at the first check that fails.
 */
#include "platform/net/serializers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "platform/base/text.h"
#include "platform/net/errors.h"

namespace net {

// An empty value is how a header is removed, so a header with an empty value can't be set this
// way.
void HTTPRequestSerializer::setValue(const std::string& value, const std::string& field) {
  if (value.empty()) {
    headers_.remove(field);
  } else {
    headers_.set(field, value);
  }
}

Request HTTPRequestSerializer::bare(const std::string& method, const std::string& url) const {
  Request request;
  request.method = method;
  request.url = url;
  request.headers = headers_;
  request.timeoutInterval = timeoutInterval_;
  return request;
}

Request HTTPRequestSerializer::request(const std::string& method, const std::string& url,
                                       const nlohmann::json& parameters) const {
  Request request = bare(method, url);
  std::string query = formQueryString(parameters);
  // Method names compare case-sensitively, so "get" takes the body path.
  if (method == "GET" || method == "HEAD" || method == "DELETE") {
    if (!query.empty()) {
      // Before any fragment, after any query the address carries already.
      std::string fragment;
      if (auto hash = request.url.find('#'); hash != std::string::npos) {
        fragment = request.url.substr(hash);
        request.url.erase(hash);
      }
      request.url += (request.url.find('?') == std::string::npos ? "?" : "&") + query + fragment;
    }
  } else {
    // A Content-Type among the common headers wins over the form type.
    if (!request.headers.has("Content-Type")) {
      request.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    request.body = query;
  }
  return request;
}

Request HTTPRequestSerializer::multipartRequest(const std::string& method, const std::string& url,
                                                const nlohmann::json& parameters,
                                                const std::function<void(MultipartFormData&)>& build) const {
  Request request = bare(method, url);
  MultipartFormData form;
  form.appendParameters(parameters);
  if (build) build(form);
  // Always set, replacing any common Content-Type, so it matches the body the form produced.
  request.headers.set("Content-Type", form.contentType());
  request.body = form.body();
  return request;
}

JSONResponseSerializer::JSONResponseSerializer()
    : acceptableContentTypes_{"application/json", "text/json", "text/javascript"} {}

void JSONResponseSerializer::setAcceptableContentTypes(std::set<std::string> types) {
  acceptableContentTypes_.clear();
  // Stored lower-cased; serialize looks up the reply's mimeType() exactly as it is.
  for (const auto& type : types) acceptableContentTypes_.insert(base::text::asciiLower(type));
}

bool JSONResponseSerializer::serialize(const Response& response, std::string_view body, nlohmann::json& object,
                                       base::Error& error) const {
  // Every error below carries the status code.
  std::map<std::string, std::string> info{{base::kErrorStatusCodeKey, std::to_string(response.statusCode)}};
  if (response.statusCode < 200 || response.statusCode > 299) {
    error = makeError(kErrorBadServerResponse, response.url, info,
                      "请求失败：服务器返回状态码 " + std::to_string(response.statusCode) + "。");
    return false;
  }
  // A UTF-8 byte-order mark is no part of the JSON text.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // Checked after the BOM is cut, so a body made only of a BOM and spaces counts as blank.
  bool blank = std::all_of(body.begin(), body.end(), [](unsigned char c) { return std::isspace(c); });
  std::string mimeType = response.mimeType();
  bool accepted = acceptableContentTypes_.count(mimeType) > 0;
  // A blank body with no media type passes, as with a 204; a blank text/html body still fails.
  if (!accepted && !(mimeType.empty() && blank)) {
    info[kErrorContentTypeKey] = mimeType;
    error = makeError(kErrorUnacceptableContentType, response.url, info,
                      "请求失败：无法识别的内容类型“" + mimeType + "”。");
    return false;
  }
  if (blank) {
    object = nullptr;
    return true;
  }
  // Parses without exceptions, so invalid text comes back discarded. Without fragments, a bare
  // value such as 42 or "ok" is refused.
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || (!allowsFragments_ && !parsed.is_object() && !parsed.is_array())) {
    error = makeError(kErrorCannotParseResponse, response.url, info);
    return false;
  }
  object = std::move(parsed);
  return true;
}

}  // namespace net
