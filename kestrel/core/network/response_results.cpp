/*
 * Turns a service's decoded JSON reply into a result. Each parseJSONResponseObject names its
 * envelope's code and message keys, reads them through read or readEnvelope, and sets succeed by
 * isSuccessCode. The base and community results also keep the reply, shared with its HTTP
 * operation when keptReply can, so the task helpers can later walk "data"."_task". The other
 * results keep nothing, and errorDescription turns any failure into a base::Error.
 */
#include "kestrel/core/network/response_results.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/models/message_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/views/bh_task_hud.h"
#include "platform/net/http_operation.h"

// Both checks are needed: a nil, object or array code never counts, whatever longLongValue would
// give. The number 1 and the text "1" pass; 0, "0" and a missing code fail.
bool isSuccessCode(const ModelValue& code) {
  return (code.isText() || code.isNumber()) && code.longLongValue() == 1;
}

namespace {

// A missing key gives a nil ModelValue, so callers can tell absence from a present zero or empty
// text through isNil.
ModelValue field(const nlohmann::json& reply, const char* key) {
  auto it = reply.find(key);
  return it == reply.end() ? ModelValue() : ModelValue::fromJSON(*it);
}

// A refusal's message: the text under `key`, or the server's words under another key when it
// has none there (an empty message stays empty, and the player then reads the app's sentence).
ModelValue refusalMessage(const nlohmann::json& reply, const char* key, ModelValue message) {
  if (!message.description().empty()) return message;
  if (auto words = refusalWords(reply, key)) return ModelValue(*words);
  return message;
}

// The code is narrowed from long long to long, and the message enters as its description text.
base::Error replyError(const char* domain, const ModelValue& code, const ModelValue& message) {
  return base::Error(domain, static_cast<long>(code.longLongValue()), message.description());
}

}  // namespace

// Fields are read only from an object. For any other reply errorcode and message keep their
// current values, nil on a fresh result, so succeed ends false.
void BaseHttpResponseResult::read(const nlohmann::json& reply, const char* codeKey, const char* messageKey) {
  if (reply.is_object()) {
    errorcode = field(reply, codeKey);
    message = field(reply, messageKey);
  }
  succeed = isSuccessCode(errorcode);
  // The message is replaced only on failure and only when empty, so a success keeps its message
  // exactly as sent.
  if (!succeed && reply.is_object()) message = refusalMessage(reply, messageKey, message);
}

void BaseHttpResponseResult::keep(std::shared_ptr<const nlohmann::json> reply, const char* codeKey,
                                  const char* messageKey) {
  // A null pointer becomes a JSON null, so originResponseObject is never null after keep; read
  // then sees a non-object and the result fails.
  if (!reply) reply = std::make_shared<const nlohmann::json>();
  originResponseObject = std::move(reply);
  read(*originResponseObject, codeKey, messageKey);
}

std::shared_ptr<const nlohmann::json> BaseHttpResponseResult::keptReply(const nlohmann::json& reply) {
  // Sharing the operation's reply avoids copying a large payload; only replies not handed out by
  // an operation are copied.
  if (auto shared = net::HTTPOperation::sharedReply(reply)) return shared;
  return std::make_shared<const nlohmann::json>(reply);
}

std::shared_ptr<BaseHttpResponseResult> BaseHttpResponseResult::parseJSONResponseObject(const nlohmann::json& reply) {
  auto result = std::make_shared<BaseHttpResponseResult>();
  result->keep(keptReply(reply), "errorcode", "message");
  return result;
}

// Nothing comes back when the reply is not an object, "data" is absent or not an object, or
// "_task" is missing. It also comes back when no reply was kept, as with
// TVQGameHttpResponseResult.
ModelList<TVQTaskItem> BaseHttpResponseResult::getTaskItemList() const {
  if (!originResponseObject || !originResponseObject->is_object()) return std::nullopt;
  auto data = originResponseObject->find("data");
  if (data == originResponseObject->end() || !data->is_object()) return std::nullopt;
  auto tasks = data->find("_task");
  if (tasks == data->end()) return std::nullopt;
  return TranslatorHelper::translateCollectionFromJSON<TVQTaskItem>(*tasks, "TVQTaskItem");
}

std::vector<std::string> BaseHttpResponseResult::getTaskStringList() const {
  std::vector<std::string> out;
  auto tasks = getTaskItemList();
  if (!tasks) return out;
  for (auto& task : *tasks) {
    // Null entries are skipped; a task with msg "Sign in" and reward "5" gives "Sign in,5".
    if (task) out.push_back(task->msg.description() + "," + task->reward.description());
  }
  return out;
}

bool BaseHttpResponseResult::hasTaskString() const { return !getTaskStringList().empty(); }

std::string BaseHttpResponseResult::getFormatTaskItemString() const {
  std::string out;
  auto tasks = getTaskItemList();
  if (!tasks) return out;
  // Only non-null tasks are numbered, so a null leaves no gap: A/x, null, B/y give "1 :A,x\n2
  // :B,y".
  unsigned index = 0;
  for (auto& task : *tasks) {
    if (!task) continue;
    if (index > 0) out += "\n";
    out += std::to_string(++index) + " :" + task->msg.description() + "," + task->reward.description();
  }
  return out;
}

void BaseHttpResponseResult::showTaskHUD() const {
  auto tasks = getTaskItemList();
  std::vector<std::shared_ptr<TVQTaskItem>> items;
  if (tasks) {
    for (auto& task : *tasks) {
      if (task) items.push_back(task);
    }
  }
  // Called even with no rewards, passing an empty list.
  BHTaskHUD::showTaskHUDWithTasks(items);
}

std::shared_ptr<TVQGameNormalHttpResponseResult> TVQGameNormalHttpResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  return parseJSONResponseObject(keptReply(reply));
}

std::shared_ptr<TVQGameNormalHttpResponseResult> TVQGameNormalHttpResponseResult::parseJSONResponseObject(
    std::shared_ptr<const nlohmann::json> reply) {
  auto result = std::make_shared<TVQGameNormalHttpResponseResult>();
  result->keep(std::move(reply), "code", "msg");
  return result;
}

void TVQGameHttpResponseResult::readEnvelope(const nlohmann::json& reply) { read(reply, "code", "msg"); }

std::shared_ptr<TVQGameHttpResponseResult> TVQGameHttpResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  auto result = std::make_shared<TVQGameHttpResponseResult>();
  // The reply is only read, not kept, so originResponseObject stays null here.
  result->readEnvelope(reply);
  return result;
}

std::optional<base::Error> BaseHttpResponseResult::errorDescription(const char* domain) const {
  if (succeed) return std::nullopt;
  return replyError(domain, errorcode, message);
}

std::shared_ptr<TVQGameArticleListResponseResult> TVQGameArticleListResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  auto result = std::make_shared<TVQGameArticleListResponseResult>();
  result->readEnvelope(reply);
  if (reply.is_object()) {
    result->status = field(reply, "status");
    result->isPage = field(reply, "isPage");
    result->page = field(reply, "page");
  }
  return result;
}

std::shared_ptr<TVQGameListHttpResponseResult> TVQGameListHttpResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  // Checked before keptReply, so a non-object reply is refused without being copied.
  if (!reply.is_object()) return nullptr;
  return parseJSONResponseObject(keptReply(reply));
}

std::shared_ptr<TVQGameListHttpResponseResult> TVQGameListHttpResponseResult::parseJSONResponseObject(
    std::shared_ptr<const nlohmann::json> shared) {
  if (!shared || !shared->is_object()) return nullptr;
  auto result = std::make_shared<TVQGameListHttpResponseResult>();
  result->keep(std::move(shared), "code", "msg");
  // Read through the result's own pointer because `shared` was moved into it.
  const nlohmann::json& reply = *result->originResponseObject;
  // Totals are read only on success; otherwise, or when "data" is not an object or a total is
  // missing, they stay 0.
  if (result->succeed) {
    auto data = reply.find("data");
    if (data != reply.end() && data->is_object()) {
      auto total = field(*data, "total");
      if (!total.isNil()) result->totalPage = total.longLongValue();
    }
    auto count = field(reply, "total_count");
    if (!count.isNil()) result->totalCount = count.longLongValue();
  }
  return result;
}

void StatusTipsResponseResult::readEnvelope(const nlohmann::json& reply) {
  if (reply.is_object()) {
    errorcode = field(reply, "status");
    message = field(reply, "tips");
  }
  succeed = isSuccessCode(errorcode);
  if (!succeed && reply.is_object()) message = refusalMessage(reply, "tips", message);
}

std::optional<base::Error> StatusTipsResponseResult::errorDescription() const {
  if (succeed) return std::nullopt;
  // The domain is fixed here, unlike the base class's errorDescription, which takes it as an
  // argument.
  return replyError(kTVQResponseErrorDomain, errorcode, message);
}

std::shared_ptr<TVQGameNEWCMSAPIResponseResult> TVQGameNEWCMSAPIResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  auto result = std::make_shared<TVQGameNEWCMSAPIResponseResult>();
  result->readEnvelope(reply);
  return result;
}

std::shared_ptr<TVQGameDornellResponseResult> TVQGameDornellResponseResult::parseJSONResponseObject(
    const nlohmann::json& reply) {
  auto result = std::make_shared<TVQGameDornellResponseResult>();
  result->readEnvelope(reply);
  return result;
}
