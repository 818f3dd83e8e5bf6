/*
 * Builds HTTP operations against one base address: a path is resolved against the normalised base,
 * made into a request by the request serializer and paired with a copy of the response serializer.
 * When a path cannot be resolved, an operation set to fail with kErrorBadURL takes its place, so
 * callers still get an operation and the error reaches the failure block once it starts. GET and
 * POST start what they build; operation() leaves starting to the caller.
 */
#include "platform/net/http_manager.h"

#include <nlohmann/json.hpp>

#include "platform/net/errors.h"
#include "platform/net/url.h"

namespace net {

HTTPManager::HTTPManager(const std::string& baseURL) : baseURL_(normalizeBaseURL(baseURL)) {}

std::shared_ptr<HTTPManager> HTTPManager::create(const std::string& baseURL) {
  return std::make_shared<HTTPManager>(baseURL);
}

std::optional<std::string> HTTPManager::resolve(const std::string& path) const { return resolveURL(baseURL_, path); }

std::shared_ptr<HTTPOperation> HTTPManager::operation(const std::string& method, const std::string& path,
                                                      const nlohmann::json& parameters, Success success,
                                                      Failure failure) {
  std::shared_ptr<HTTPOperation> operation;
  if (auto url = resolve(path)) {
    // create takes the serializer by value, so later changes through responseSerializer() do not
    // reach operations already built.
    operation = HTTPOperation::create(requestSerializer_.request(method, *url, parameters), responseSerializer_);
  } else {
    Request request;
    request.method = method;
    request.url = path;
    // The unresolved path goes into both the request's url and the error's failing URL, so the
    // failure names what the caller passed.
    operation = HTTPOperation::failing(request, makeError(kErrorBadURL, path));
  }
  operation->setCompletionBlocks(std::move(success), std::move(failure));
  return operation;
}

std::shared_ptr<HTTPOperation> HTTPManager::operation(const Request& request, Success success, Failure failure) {
  // The ready request is used as it is, with no resolution against the base address.
  auto operation = HTTPOperation::create(request, responseSerializer_);
  operation->setCompletionBlocks(std::move(success), std::move(failure));
  return operation;
}

std::shared_ptr<HTTPOperation> HTTPManager::started(std::shared_ptr<HTTPOperation> operation) {
  operation->start();
  return operation;
}

std::shared_ptr<HTTPOperation> HTTPManager::GET(const std::string& path, const nlohmann::json& parameters,
                                                Success success, Failure failure) {
  return started(operation("GET", path, parameters, std::move(success), std::move(failure)));
}

std::shared_ptr<HTTPOperation> HTTPManager::POST(const std::string& path, const nlohmann::json& parameters,
                                                 Success success, Failure failure) {
  return started(operation("POST", path, parameters, std::move(success), std::move(failure)));
}

std::shared_ptr<HTTPOperation> HTTPManager::POST(const std::string& path, const nlohmann::json& parameters,
                                                 const std::function<void(MultipartFormData&)>& build,
                                                 Success success, Failure failure) {
  std::shared_ptr<HTTPOperation> operation;
  if (auto url = resolve(path)) {
    // Same as the form path above, except that multipartRequest builds the body from the
    // parameters and the build callback.
    operation = HTTPOperation::create(requestSerializer_.multipartRequest("POST", *url, parameters, build),
                                      responseSerializer_);
  } else {
    Request request;
    request.method = "POST";
    request.url = path;
    operation = HTTPOperation::failing(request, makeError(kErrorBadURL, path));
  }
  operation->setCompletionBlocks(std::move(success), std::move(failure));
  return started(operation);
}

}  // namespace net
