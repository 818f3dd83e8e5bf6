#pragma once
// The push-message service's client: the unread check ("hasNOReadMessagesOrNot"), the message
// list ("getMessagesList") and the read report ("updateMessageStatus"), each a POST to
// "<service.message>/vaRariZavudu/<method>?<query>" whose query carries "appId" "nhmzivmw",
// the caller's parameters and "sign". The current account's login token, when there is one,
// travels in the form body as "_token" (never in the address), so the service can check that
// the account is the caller's. Also the community API's unread comment and like counts, and the
// signature the channel creation borrows ("create_channel" is not a message method, so it
// takes the account key and gets no "appId"). Class methods only; completions run on the main
// queue. Main thread.
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "platform/base/error.h"

class BaseResponseSerialization;
class JSONModel;

class TVQGameMessageDateManager {
 public:
  static constexpr const char* kAppId = "nhmzivmw";
  static constexpr const char* kServicePath = "vaRariZavudu/";

  // (the parsed reply or nothing, the transfer error or nothing).
  using ReplyCompletion = std::function<void(const std::optional<nlohmann::json>&, const std::optional<base::Error>&)>;
  using ListCompletion = TVQGameResponseHandleManager::ListCompletion;

  // The whole reply when its "code" is 1, else nothing (and no error); a failed transfer gives
  // nothing and its error.
  static void checkNewMessagesWithParameters(const nlohmann::json& parameters, ReplyCompletion completion);
  // Marks a message read; the reply unchecked.
  static void handleMessageWithParameters(const nlohmann::json& parameters, ReplyCompletion completion);
  // A page of messages: on a reply a new result, successful with the TVQGameMessageItem list
  // (unread entries first, then the plain list, then the read ones) when "code" is 1, which
  // also updates hasNextPage(); an empty unsuccessful result otherwise. A failed transfer gives
  // no result and its error.
  static void loadDataWithParameters(const nlohmann::json& parameters, ListCompletion completion);
  // The same page in a holder: on a reply a holder whose dataSource is the message list
  // (std::vector<std::shared_ptr<JSONModel>>) when "code" is 1, an empty holder otherwise; a
  // failed transfer gives no holder and its error. Nothing calls it.
  using HolderCompletion =
      std::function<void(const std::shared_ptr<BaseResponseSerialization>&, const std::optional<base::Error>&)>;
  static void loadDataWithParametersCompletion(const nlohmann::json& parameters, HolderCompletion completion);
  // The messages of a list reply whose "code" is 1 (updating hasNextPage()); nothing otherwise.
  static std::optional<std::vector<std::shared_ptr<JSONModel>>> messagesFromListReply(const nlohmann::json& reply);
  // The community API's "user_unread_notification_count" with the common parameters; the reply
  // unchecked.
  static void checkNewAppreciationsAndCommentsCompletion(ReplyCompletion completion);

  // "data"."hasNextPage" of the last successful list reply; NO before the first.
  static bool hasNextPage();
  // Appends the entries of "data".<key> that carry "extra": "messageId" and "status" with the
  // fields of "extra" (a JSON object in a text) over them. Other entries are skipped.
  static void handleResponseObject(const nlohmann::json& reply, const std::string& key, nlohmann::json& containerArray);

  // The signature alone (Base64, unescaped) of the parameters for `method`; the parameters are
  // not changed. Keys sorted ascending; each value escaped as urlEncodedString does it (a text
  // with a space and no "+" has its spaces written as a kept "+"); then ":method:key", the
  // community key for the three message methods, the account key for any other.
  static std::string signedStringWithMethod(const std::string& method, const nlohmann::json& parameters);
  // The signature and the query ("k=v&...&sign=..."): the query's keys and values are
  // percent-escaped for transport, so the service reads back exactly what was signed.
  struct Prepared {
    std::string query;
    std::string signature;
  };
  static Prepared prepareParams(const nlohmann::json& parameters, const std::string& method);
  // Base64 of the MD5 of a text's UTF-8 bytes; an empty text comes back as it is.
  static std::string SignEncode(const std::string& text);
  // The escaped SignEncode of a text; nothing calls it.
  static std::string encodeSignWtihText(const std::string& text);
  // Whether `part` occurs in `text`.
  static bool stringContainsString(const std::string& text, const std::string& part);
  // Percent-escaping that keeps only ASCII letters, digits, "_", "." and "!" (and "+" when
  // `keepPlus`, where "+" stands for a space).
  static std::string urlEncodedString(const std::string& text, bool keepPlus = false);
};
