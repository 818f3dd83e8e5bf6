/*
 * Client for the push-message service and the community unread count. postMessageMethod is the one
 * path for the three message methods: it takes a lazily built HTTP client, puts the login token in
 * the body, merges "appId" under the caller's parameters, and signs them into the query with
 * prepareParams. List replies go through messagesFromListReply, which flattens three lists with
 * handleResponseObject and records "hasNextPage" in a process-wide state read by hasNextPage().
 * Each completion gets either a reply or a transfer error.
 */
#include "kestrel/personal/data/tvq_game_message_date_manager.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/codec.h"
#include "platform/base/config.h"
#include "platform/base/log.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/http_manager.h"

namespace {

bool isMessageMethod(const std::string& method) {
  // These three methods sign with the community key; any other method name uses the account key.
  return method == "getMessagesList" || method == "updateMessageStatus" || method == "hasNOReadMessagesOrNot";
}

// What the client keeps for the process: the last list reply's "hasNextPage".
struct MessageClientState {
  // This is set only by a list reply whose code is 1, and is false until then.
  bool hasNextPage = false;
};

std::shared_ptr<MessageClientState> messageClientState() {
  // The state exists once per process, so every caller sees the same object.
  static base::SingletonSlot<MessageClientState> slot;
  return slot.get();
}

std::shared_ptr<net::HTTPManager> messageServiceClient() {
  static base::SingletonSlot<net::HTTPManager> slot;
  // The factory runs on first use only; later calls return the same configured client.
  return slot.get([] {
    auto client = std::make_shared<net::HTTPManager>(base::Config::serviceAddress("message"));
    // Replies labelled as plain text or HTML are not rejected for their content type.
    client->responseSerializer().setAcceptableContentTypes({"text/json", "application/json", "text/plain", "text/html"});
    return client;
  });
}

// POSTs a message method: "appId" first, the caller's parameters over it, signed into the
// query; the login token in the body. A call that would carry the token over plain HTTP is not
// sent: it fails on the main queue's next turn.
void postMessageMethod(const std::string& method, const nlohmann::json& parameters,
                       std::function<void(const nlohmann::json&)> replied, std::function<void(const base::Error&)> failed) {
  auto client = messageServiceClient();
  nlohmann::json body = nlohmann::json::object();
  // The running work's account: a reply's follow-up goes for the account it was asked for.
  if (auto token = AskedAccount().loginToken(); token && !token->empty()) {
    // The check applies only when a non-empty token exists; without one, the request goes out with
    // an empty body.
    if (!TVQGameParametersManager::loginTokenMayTravelTo(client->baseURL())) {
      base::log::error("messages", "refusing to send the login token over plain HTTP");
      // The failure is posted rather than called, so a caller never has its failure callback run
      // before postMessageMethod returns.
      base::RunLoop::main().async(
          [failed, error = net::makeError(net::kErrorSecureConnectionFailed, client->baseURL())] { failed(error); });
      return;
    }
    body["_token"] = *token;
  }
  nlohmann::json all = {{"appId", TVQGameMessageDateManager::kAppId}};
  if (parameters.is_object()) {
    // The caller's keys are copied after "appId", so a caller's own "appId" replaces the default.
    for (const auto& [key, value] : parameters.items()) all[key] = value;
  }
  auto prepared = TVQGameMessageDateManager::prepareParams(all, method);
  client->POST(
      std::string(TVQGameMessageDateManager::kServicePath) + method + "?" + prepared.query, body,
      [replied = std::move(replied), failed](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // An empty body is no reply.
        if (reply.is_null()) {
          failed(base::Error(kTVQNoNetworkErrorDomain, 404, kTVQNoNetworkMessage));
        } else {
          replied(reply);
        }
      },
      [failed](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) { failed(error); });
}

bool replyCodeIsOne(const nlohmann::json& reply) {
  // The code is read through ModelValue, so a non-object reply or a missing code (null) does not
  // count as 1.
  return reply.is_object() && ModelValue::fromJSON(reply.value("code", nlohmann::json())).longLongValue() == 1;
}

}  // namespace

std::string TVQGameMessageDateManager::urlEncodedString(const std::string& text, bool keepPlus) {
  // With keepPlus, "+" stays literal so that it reads as an encoded space.
  return base::codec::percentEncode(text, keepPlus ? "_.!+" : "_.!");
}

TVQGameMessageDateManager::Prepared TVQGameMessageDateManager::prepareParams(const nlohmann::json& parameters,
                                                                            const std::string& method) {
  Prepared prepared;
  std::string signedText;
  // A non-object value (null or an array) gives an empty signed text and query, before the method
  // and key are added.
  if (parameters.is_object()) {
    // nlohmann keeps object keys in ascending byte order, the order of the signature.
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
      // Null values are left out of both the signature and the query.
      if (it.value().is_null()) continue;
      const std::string given = TVQGameParametersManager::parameterText(it.value());
      std::string escaped = given;
      if (it.value().is_string()) {
        // Example: the text "a b" is signed as "a+b" with the "+" kept, while the query carries "a
        // b" escaped. A text that already holds "+" keeps its spaces, and both characters are
        // escaped.
        const bool keepPlus = stringContainsString(given, " ") && !stringContainsString(given, "+");
        if (keepPlus) std::replace(escaped.begin(), escaped.end(), ' ', '+');
        escaped = urlEncodedString(escaped, keepPlus);
      }
      const char* separator = signedText.empty() ? "" : "&";
      signedText += separator + it.key() + "=" + escaped;
      // The query escapes the unmodified text, never the "+"-substituted one. Non-string values
      // are signed exactly as parameterText gives them but escaped here.
      prepared.query += separator + urlEncodedString(it.key()) + "=" + urlEncodedString(given);
    }
  }
  const std::string key = isMessageMethod(method) ? TVQGameParametersManager::communitySignKey()
                                                  : TVQGameParametersManager::accountSignKey();
  // Example: {"id":"7"} for getMessagesList signs "id=7:getMessagesList:" followed by the
  // community key; with no parameters the text starts at ":".
  signedText += ":" + method + ":" + key;
  // signedText is never empty at this point, so SignEncode always hashes.
  prepared.signature = SignEncode(signedText);
  // "sign" goes last and is escaped, since Base64 text can hold "+", "/" and "=".
  prepared.query += (prepared.query.empty() ? "sign=" : "&sign=") + urlEncodedString(prepared.signature);
  return prepared;
}

std::string TVQGameMessageDateManager::signedStringWithMethod(const std::string& method,
                                                              const nlohmann::json& parameters) {
  return prepareParams(parameters, method).signature;
}

bool TVQGameMessageDateManager::hasNextPage() { return messageClientState()->hasNextPage; }

void TVQGameMessageDateManager::checkNewMessagesWithParameters(const nlohmann::json& parameters,
                                                               ReplyCompletion completion) {
  postMessageMethod(
      "hasNOReadMessagesOrNot", parameters,
      [completion](const nlohmann::json& reply) {
        if (!completion) return;
        // A reply whose code is not 1 reaches the caller as neither reply nor error.
        if (replyCodeIsOne(reply)) {
          completion(reply, std::nullopt);
        } else {
          completion(std::nullopt, std::nullopt);
        }
      },
      [completion](const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}

void TVQGameMessageDateManager::handleMessageWithParameters(const nlohmann::json& parameters,
                                                            ReplyCompletion completion) {
  postMessageMethod(
      "updateMessageStatus", parameters,
      [completion](const nlohmann::json& reply) {
        if (completion) completion(reply, std::nullopt);
      },
      [completion](const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}

void TVQGameMessageDateManager::handleResponseObject(const nlohmann::json& reply, const std::string& key,
                                                     nlohmann::json& containerArray) {
  // Any wrong shape leaves containerArray unchanged.
  if (!reply.is_object() || !containerArray.is_array()) return;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return;
  auto list = data->find(key);
  if (list == data->end() || !list->is_array()) return;
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    auto extra = entry.find("extra");
    // Entries with no "extra", or a null one, are skipped entirely even when they have a
    // messageId.
    if (extra == entry.end() || extra->is_null()) continue;
    nlohmann::json merged = nlohmann::json::object();
    for (const char* field : {"messageId", "status"}) {
      if (auto it = entry.find(field); it != entry.end()) merged[field] = *it;
    }
    // A text "extra" is parsed without exceptions. Unparsable text gives a discarded value rather
    // than an object, so the entry keeps only messageId and status.
    nlohmann::json fields = extra->is_string() ? nlohmann::json::parse(extra->get<std::string>(), nullptr, false)
                                               : *extra;
    if (fields.is_object()) {
      // The fields of "extra" are written last and override: {messageId 5, status 0, extra
      // "{\"status\":1,\"title\":\"x\"}"} gives {messageId 5, status 1, title "x"}.
      for (const auto& [name, value] : fields.items()) merged[name] = value;
    }
    containerArray.push_back(std::move(merged));
  }
}

std::optional<std::vector<std::shared_ptr<JSONModel>>> TVQGameMessageDateManager::messagesFromListReply(
    const nlohmann::json& reply) {
  // A code other than 1 returns before hasNextPage is touched, so the previous value stays.
  if (!replyCodeIsOne(reply)) return std::nullopt;
  nlohmann::json entries = nlohmann::json::array();
  // The call order puts unread entries first, then the plain list, then read ones.
  for (const char* key : {"unReadList", "messageList", "readList"}) handleResponseObject(reply, key, entries);
  auto data = reply.find("data");
  messageClientState()->hasNextPage =
      data != reply.end() && data->is_object() && ModelValue::fromJSON(data->value("hasNextPage", nlohmann::json())).boolValue();
  // A translation that fails gives an empty list, which callers still treat as success.
  return TranslatorHelper::translateCollectionFromJSON(entries, "TVQGameMessageItem").value_or(std::vector<std::shared_ptr<JSONModel>>());
}

void TVQGameMessageDateManager::loadDataWithParameters(const nlohmann::json& parameters, ListCompletion completion) {
  postMessageMethod(
      "getMessagesList", parameters,
      [completion](const nlohmann::json& reply) {
        // Every reply gets a new result. When the code is not 1, only originResponseObject is set
        // and succeed is left untouched.
        auto result = std::make_shared<TVQGameListHttpResponseResult>();
        result->originResponseObject = std::make_shared<const nlohmann::json>(reply);
        if (auto models = messagesFromListReply(reply)) {
          result->parseResponseObject = std::move(*models);
          result->succeed = true;
        }
        if (completion) completion(result, std::nullopt);
      },
      [completion](const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

void TVQGameMessageDateManager::loadDataWithParametersCompletion(const nlohmann::json& parameters,
                                                                 HolderCompletion completion) {
  postMessageMethod(
      "getMessagesList", parameters,
      [completion](const nlohmann::json& reply) {
        std::any list;
        // When the code is not 1, list stays an empty std::any, and the holder is still delivered.
        if (auto models = messagesFromListReply(reply)) list = std::move(*models);
        if (completion) completion(BaseResponseSerialization::initStoreWithDataSource<BaseResponseSerialization>(std::move(list), ""), std::nullopt);
      },
      [completion](const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}

std::string TVQGameMessageDateManager::SignEncode(const std::string& text) {
  // An empty text is returned as is rather than hashed.
  return text.empty() ? text : TVQGameParametersManager::signEncode(text);
}

std::string TVQGameMessageDateManager::encodeSignWtihText(const std::string& text) {
  return urlEncodedString(SignEncode(text));
}

bool TVQGameMessageDateManager::stringContainsString(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void TVQGameMessageDateManager::checkNewAppreciationsAndCommentsCompletion(ReplyCompletion completion) {
  const std::string method = "user_unread_notification_count";
  auto parameters = TVQGameParametersManager::initializerVersionParameters();
  // The signature is computed before "_sign" is added, so it covers only the common parameters.
  // All of them travel in the body, not the query.
  parameters["_sign"] = TVQGameParametersManager::signCommunityParameters(parameters, method);
  TVQGameCommunityAPI::manager()->POST(
      "/index.php?app=api&mod=TvqApp&act=" + method, parameters,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // The reply is passed on whatever its code.
        if (completion) completion(reply, std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}
