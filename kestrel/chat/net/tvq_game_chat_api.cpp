/*
 * Builds and sends the chat service's two HTTP POST requests and turns each transfer's outcome
 * into a (reply, error) pair for the caller. The account, token and host come from the
 * configuration, with built-in fallbacks. A request goes from requestWithFields through
 * sendChatRequest to an HTTP operation, and both its success and failure blocks end in
 * finishChatRequest. That function runs parseResponse and then processResponse, so the completion
 * gets either a transfer or parse error with no reply, or the parsed reply together with the
 * result of the "ret" check.
 */
#include "kestrel/chat/net/tvq_game_chat_api.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/base/config.h"
#include "platform/net/http_operation.h"

namespace {

using nlohmann::json;

// The project's test account of the chat server; kestrel-services accepts it by default.
constexpr const char* kDefaultChatAccount = "kestrel-chat-test";
constexpr const char* kDefaultChatToken = "3f2a9c1e-7b4d-4e8a-9c6f-1d2e3f4a5b6c";
constexpr const char* kDefaultChatHost = "chat.kestrel.example";

// The configured "chat.token" is used when present; the built-in token is only the fallback.
std::string chatToken() { return base::Config::get("chat.token", kDefaultChatToken); }

std::string chatHostAddress(const char* port) {
  return "http://" + base::Config::get("chat.host", kDefaultChatHost) + ":" + port;
}

// The localised description of a chat error: the text itself without a translation.
std::string chatLocalized(const char* text) { return text; }

// Parses what the transfer gave and calls the completion (the request's last steps).
void finishChatRequest(const std::shared_ptr<net::HTTPOperation>& operation, std::optional<base::Error> transferError,
                       const TVQGameChatAPI::Completion& completion) {
  // Without a completion nothing is parsed at all, because no one would receive the result.
  if (!completion) return;
  std::optional<base::Error> parseError;
  auto parsed = TVQGameChatAPI::parseResponse(operation->responseData(), transferError,
                                              [&parseError](const base::Error& error) { parseError = error; });
  // A transfer error outranks the parse error: parseResponse reports networkError() for it, but
  // the caller gets the transfer's own error instead.
  if (!parsed) {
    completion(std::nullopt, transferError ? transferError : parseError);
    return;
  }
  std::optional<base::Error> processed;
  // processResponse calls its block synchronously, so processed is set before the completion runs;
  // a reply without "ret" still reaches the caller, with the code-3 error beside it.
  TVQGameChatAPI::processResponse(*parsed, [&processed](const std::optional<base::Error>& error) { processed = error; });
  completion(parsed, processed);
}

void sendChatRequest(const std::string& url, const json& fields, TVQGameChatAPI::Completion completion) {
  // The serializer only has to carry the body here: it is read and judged by parseResponse.
  net::JSONResponseSerializer serializer;
  // Accepts top-level JSON values that are neither objects nor arrays, in line with parseResponse,
  // which also takes any JSON value.
  serializer.setAllowsFragments(true);
  auto operation = net::HTTPOperation::create(TVQGameChatAPI::requestWithFields(url, fields), serializer);
  // Both blocks end in finishChatRequest. A failure that still carries an HTTP status code passes
  // no transfer error, so a 500 reply with a JSON body is parsed and delivered as a reply.
  operation->setCompletionBlocks(
      [completion](const std::shared_ptr<net::HTTPOperation>& op, const json&) {
        finishChatRequest(op, std::nullopt, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>& op, const base::Error& error) {
        // A reply that arrived is the server's answer whatever its status or type; only a
        // transfer that got no reply is a transfer error.
        finishChatRequest(op, op->response().statusCode ? std::nullopt : std::optional<base::Error>(error),
                          completion);
      });
  operation->start();
}

}  // namespace

std::string TVQGameChatAPI::chatAccount() { return base::Config::get("chat.account", kDefaultChatAccount); }

std::string TVQGameChatAPI::loginAddress() {
  std::string base = base::Config::serviceAddress("chat-login");
  if (base.empty()) base = chatHostAddress("3114/");
  if (base.back() != '/') base += '/';
  return base + "applogin";
}

// Unlike the login, no path is added here: the role list posts to the base address itself, and the
// fallback is port 9003 without a trailing slash.
std::string TVQGameChatAPI::roleListAddress() {
  std::string base = base::Config::serviceAddress("chat-roles");
  return base.empty() ? chatHostAddress("9003") : base;
}

json TVQGameChatAPI::loginFields() { return json{{"account", chatAccount()}, {"token", chatToken()}}; }

json TVQGameChatAPI::roleListFields() {
  return json{{"account", chatAccount()}, {"token", chatToken()}, {"action", "queryAccountRoleList"}};
}

net::Request TVQGameChatAPI::requestWithFields(const std::string& url, const json& fields) {
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.timeoutInterval = kTimeoutInterval;
  request.cachePolicy = net::RequestCachePolicy::ReloadIgnoringLocalCacheData;
  request.headers.set("Content-Type", "text/xml");
  request.headers.set("User-Agent", "any-value");
  request.body = fields.dump(2);
  return request;
}

void TVQGameChatAPI::requestLoginServerWithParam(const json&, Completion completion) {
  sendChatRequest(loginAddress(), loginFields(), std::move(completion));
}

void TVQGameChatAPI::requestRoleListServerWithParam(const json&, Completion completion) {
  sendChatRequest(roleListAddress(), roleListFields(), std::move(completion));
}

base::Error TVQGameChatAPI::networkError() {
  return base::Error(kErrorDomain, kNetworkErrorCode, chatLocalized(kNetworkErrorText));
}

std::optional<json> TVQGameChatAPI::parseResponse(const std::string& body, const std::optional<base::Error>& lastError,
                                                  const ErrorBlock& whenError) {
  // A transfer error wins even when the body is not empty; in that case the body is not parsed at
  // all.
  if (lastError || body.empty()) {
    if (whenError) whenError(networkError());
    return std::nullopt;
  }
  // The false argument makes parsing report malformed text as a discarded value instead of
  // throwing an exception.
  auto parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    if (whenError) whenError(base::Error(kErrorDomain, kNetworkErrorCode, chatLocalized(kSystemErrorText)));
    return std::nullopt;
  }
  return parsed;
}

void TVQGameChatAPI::processResponse(const json& response, const ProcessBlock& then) {
  if (!then) return;
  // An array, a scalar or an object without "ret" gets the code-3 error with a "reason" entry; the
  // value of "ret" itself is not checked here.
  if (response.is_object() && response.contains("ret")) {
    then(std::nullopt);
  } else {
    then(base::Error(kErrorDomain, kNoRetErrorCode, {}, {{"reason", "the reply has no \"ret\""}}));
  }
}
