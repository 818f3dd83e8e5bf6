#pragma once
// An HTTP client bound to one base address: form requests, JSON replies, completions on
// the main queue. Send requests from the main thread.
//
//   auto api = net::HTTPManager::create("https://api.example/app");   // base ".../app/"
//   api->responseSerializer().setAcceptableContentTypes({"application/json", "text/html"});
//   api->POST("device/login", {{"id", 7}}, onSuccess, onFailure);     // → /app/device/login
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http_operation.h"
#include "platform/net/serializers.h"

namespace net {

class HTTPManager : public std::enable_shared_from_this<HTTPManager> {
 public:
  using Success = HTTPOperation::Success;
  using Failure = HTTPOperation::Failure;

  // A base address with a path gets a final "/"; an unusable one (or none) leaves the
  // manager without a base, where only absolute addresses work.
  explicit HTTPManager(const std::string& baseURL = {});
  virtual ~HTTPManager() = default;
  static std::shared_ptr<HTTPManager> create(const std::string& baseURL = {});

  // The normalised base address, or empty.
  const std::string& baseURL() const { return baseURL_; }
  // The absolute address a path stands for; nullopt when it cannot be made.
  std::optional<std::string> resolve(const std::string& path) const;

  HTTPRequestSerializer& requestSerializer() { return requestSerializer_; }
  JSONResponseSerializer& responseSerializer() { return responseSerializer_; }

  // Started requests. `parameters` is a JSON object or null. A path that does not resolve
  // fails with kErrorBadURL (through the failure block, on the main queue).
  std::shared_ptr<HTTPOperation> GET(const std::string& path, const nlohmann::json& parameters, Success success,
                                     Failure failure);
  std::shared_ptr<HTTPOperation> POST(const std::string& path, const nlohmann::json& parameters, Success success,
                                      Failure failure);
  // A multipart/form-data POST: the parameters as fields, then the parts `build` appends.
  std::shared_ptr<HTTPOperation> POST(const std::string& path, const nlohmann::json& parameters,
                                      const std::function<void(MultipartFormData&)>& build, Success success,
                                      Failure failure);

  // An unstarted operation for any method; start() sends it.
  std::shared_ptr<HTTPOperation> operation(const std::string& method, const std::string& path,
                                           const nlohmann::json& parameters, Success success, Failure failure);
  // An unstarted operation for a ready request, judged by this manager's serializer.
  std::shared_ptr<HTTPOperation> operation(const Request& request, Success success, Failure failure);

 private:
  std::shared_ptr<HTTPOperation> started(std::shared_ptr<HTTPOperation> operation);

  std::string baseURL_;
  HTTPRequestSerializer requestSerializer_;
  JSONResponseSerializer responseSerializer_;
};

}  // namespace net
