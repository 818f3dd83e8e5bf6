#pragma once
// The chat's two HTTP requests to the chat login service: the chat login, whose reply names
// the chat server's websocket host, port and session guid, and the role list, which names
// the game's servers with the player's roles on each. Class operations only; no state.
//
// Both requests identify the player by the chat account and chat token of the configuration
// ("chat.account", "chat.token"; the defaults are the project's test account), never by the
// logged-in app account. Neither value is ever written to a log.
//
// Addresses: the configured services "chat-login" (the login is its path "applogin") and
// "chat-roles" (the role list is its base address itself); without a configured service,
// "http://" + the setting "chat.host" + ":3114/" and ":9003".
//
// Both requests: POST, 10-second time-out, "Content-Type: text/xml" (the body is JSON all the
// same), "User-Agent: any-value", the body the pretty-printed JSON of the fields.
//
// What a completion receives (on the main queue):
//   a reply object with "ret" (any value)      → (reply, nothing)
//   a reply that parses but has no "ret"       → (reply, ATDDomain code 3)
//   a failed transfer                          → (nothing, the transfer's error)
//   an empty body                              → (nothing, ATDDomain code 2 "网络错误，请稍候重试。")
//   a body that is not JSON                    → (nothing, ATDDomain code 2 "系统返回错误，请稍候重试。")
// Callers compare "ret" with "ok" and show any other "ret" text themselves.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/error.h"
#include "platform/net/request.h"

class TVQGameChatAPI {
 public:
  static constexpr const char* kErrorDomain = "ATDDomain";
  static constexpr long kNetworkErrorCode = 2;
  static constexpr long kNoRetErrorCode = 3;
  static constexpr const char* kNetworkErrorText = "网络错误，请稍候重试。";
  static constexpr const char* kSystemErrorText = "系统返回错误，请稍候重试。";
  static constexpr double kTimeoutInterval = 10;

  using Completion =
      std::function<void(const std::optional<nlohmann::json>& reply, const std::optional<base::Error>& error)>;
  using ErrorBlock = std::function<void(const base::Error&)>;
  using ProcessBlock = std::function<void(const std::optional<base::Error>&)>;

  // `param` is not read (callers pass null).
  static void requestLoginServerWithParam(const nlohmann::json& param, Completion completion);
  static void requestRoleListServerWithParam(const nlohmann::json& param, Completion completion);

  // The parsed body (any JSON value), or nothing after calling `whenError` once: with
  // networkError() for a transfer error or an empty body, with the code-2 "系统返回错误"
  // error for a body that is not JSON.
  static std::optional<nlohmann::json> parseResponse(const std::string& body,
                                                     const std::optional<base::Error>& lastError,
                                                     const ErrorBlock& whenError);
  // Calls `then` once: nothing when the reply is an object with "ret", else the code-3 error.
  static void processResponse(const nlohmann::json& response, const ProcessBlock& then);
  // The code-2 network error, "网络错误，请稍候重试。".
  static base::Error networkError();

  // The configured chat account (also the "account" of the websocket's "login_member" and
  // "enable_app_sync").
  static std::string chatAccount();
  // The absolute addresses of the two requests.
  static std::string loginAddress();
  static std::string roleListAddress();
  // The request of a body dictionary (its method, headers, time-out and pretty-printed body).
  static net::Request requestWithFields(const std::string& url, const nlohmann::json& fields);
  // The body fields of the chat login and of the role list (account and token, and the
  // role list's "action").
  static nlohmann::json loginFields();
  static nlohmann::json roleListFields();
};
