#pragma once
// Results of the services' replies: one class per envelope shape, with the success flag,
// the server's code and message, the raw reply and the models made from it.
//
// A reply succeeded when its code's integer value is 1 (the number 1 or the text "1").
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/core/network/error_domains.h"
#include "platform/base/error.h"

class TVQTaskItem;

class BaseHttpResponseResult {
 public:
  virtual ~BaseHttpResponseResult() = default;

  ModelValue errorcode;  // the reply's code as it came
  ModelValue message;
  bool succeed = false;
  std::any parseResponseObject;                                // the models made from the payload
  std::shared_ptr<const nlohmann::json> originResponseObject;  // the whole reply

  // Code from "errorcode", message from "message".
  static std::shared_ptr<BaseHttpResponseResult> parseJSONResponseObject(const nlohmann::json& reply);

  // The reply to keep: the one an HTTP operation is handing to its success block, shared;
  // else a copy.
  static std::shared_ptr<const nlohmann::json> keptReply(const nlohmann::json& reply);

  // The rewards under "data"."_task" of the reply; nothing when there is none.
  ModelList<TVQTaskItem> getTaskItemList() const;
  // "msg,reward" per reward.
  std::vector<std::string> getTaskStringList() const;
  bool hasTaskString() const;
  // "1 :msg,reward" lines joined by "\n"; "" when there are none.
  std::string getFormatTaskItemString() const;
  // Hands the rewards to the reward notice.
  void showTaskHUD() const;

  // Nothing when the reply succeeded; else an error of the domain with the reply's code and
  // its message as text ("" without one).
  std::optional<base::Error> errorDescription(const char* domain = kTVQResponseErrorDomain) const;

 protected:
  // Reads code and message from the given keys.
  void read(const nlohmann::json& reply, const char* codeKey, const char* messageKey);
  // The same, keeping the reply (null reads as a JSON null).
  void keep(std::shared_ptr<const nlohmann::json> reply, const char* codeKey, const char* messageKey);
};

// The code/msg envelope of the community server's single replies.
class TVQGameNormalHttpResponseResult : public BaseHttpResponseResult {
 public:
  static std::shared_ptr<TVQGameNormalHttpResponseResult> parseJSONResponseObject(const nlohmann::json& reply);
  // The same, keeping `reply` itself.
  static std::shared_ptr<TVQGameNormalHttpResponseResult> parseJSONResponseObject(
      std::shared_ptr<const nlohmann::json> reply);
};

// The code/msg envelope of the content-management server (the reply is not kept).
class TVQGameHttpResponseResult : public BaseHttpResponseResult {
 public:
  static std::shared_ptr<TVQGameHttpResponseResult> parseJSONResponseObject(const nlohmann::json& reply);

 protected:
  void readEnvelope(const nlohmann::json& reply);
};

// Article and activity lists of the content-management server.
class TVQGameArticleListResponseResult : public TVQGameHttpResponseResult {
 public:
  ModelValue status;
  ModelValue isPage;
  ModelValue page;
  static std::shared_ptr<TVQGameArticleListResponseResult> parseJSONResponseObject(const nlohmann::json& reply);
};

// The code/msg envelope of the community server's list replies.
class TVQGameListHttpResponseResult : public BaseHttpResponseResult {
 public:
  long long totalPage = 0;   // "data"."total"
  long long totalCount = 0;  // "total_count"
  // Nothing when the reply is not a JSON object.
  static std::shared_ptr<TVQGameListHttpResponseResult> parseJSONResponseObject(const nlohmann::json& reply);
  // The same, keeping `reply` itself.
  static std::shared_ptr<TVQGameListHttpResponseResult> parseJSONResponseObject(
      std::shared_ptr<const nlohmann::json> reply);
};

// The status/tips envelope (gift-card and lottery servers).
class StatusTipsResponseResult {
 public:
  virtual ~StatusTipsResponseResult() = default;
  ModelValue errorcode;  // "status"
  ModelValue message;    // "tips"
  bool succeed = false;
  std::optional<base::Error> errorDescription() const;

 protected:
  void readEnvelope(const nlohmann::json& reply);
};

class TVQGameNEWCMSAPIResponseResult : public StatusTipsResponseResult {
 public:
  static std::shared_ptr<TVQGameNEWCMSAPIResponseResult> parseJSONResponseObject(const nlohmann::json& reply);
};

class TVQGameDornellResponseResult : public StatusTipsResponseResult {
 public:
  static std::shared_ptr<TVQGameDornellResponseResult> parseJSONResponseObject(const nlohmann::json& reply);
};

// Whether a reply code means success.
bool isSuccessCode(const ModelValue& code);
