/*
 * Turns community replies into result objects and hands them to the caller's blocks. Each overload
 * that takes a JSON reference wraps the reply with BaseHttpResponseResult::keptReply and forwards
 * to its shared-pointer form. That form parses the envelope, fills parseResponseObject with
 * translated models when a class name is given and the reply succeeded, then calls prepare before
 * completion, with no error. The no-network methods build an otherwise empty result that carries
 * the no-network error's description, and pass the result and the error only to the completion.
 */
#include "kestrel/core/network/tvq_game_response_handle_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"

void TVQGameResponseHandleManager::handleListResponseObject(const nlohmann::json& reply,
                                                            const std::optional<std::string>& className,
                                                            const ListPrepare& prepare,
                                                            const ListCompletion& completion) {
  // A reply that is not a JSON object is forwarded as a null pointer instead of being kept.
  handleListResponseObject(reply.is_object() ? BaseHttpResponseResult::keptReply(reply) : nullptr, className, prepare,
                           completion);
}

void TVQGameResponseHandleManager::handleListResponseObject(std::shared_ptr<const nlohmann::json> reply,
                                                            const std::optional<std::string>& className,
                                                            const ListPrepare& prepare,
                                                            const ListCompletion& completion) {
  // Parsing may give no result. The model step checks for that, but prepare and completion receive
  // the result as it is.
  auto result = TVQGameListHttpResponseResult::parseJSONResponseObject(std::move(reply));
  if (result && className && result->succeed) {
    const nlohmann::json& kept = *result->originResponseObject;
    auto data = kept.find("data");
    // A reply without "data" leaves parseResponseObject empty instead of failing the call.
    auto models = data == kept.end() ? std::nullopt : TranslatorHelper::translateCollectionFromJSON(*data, *className);
    result->parseResponseObject = std::move(models);
  }
  if (prepare) prepare(result);
  if (completion) completion(result, std::nullopt);
}

void TVQGameResponseHandleManager::handleResponseObject(const nlohmann::json& reply,
                                                        const std::optional<std::string>& className,
                                                        const Prepare& prepare, const Completion& completion) {
  handleResponseObject(BaseHttpResponseResult::keptReply(reply), className, prepare, completion);
}

void TVQGameResponseHandleManager::handleResponseObject(std::shared_ptr<const nlohmann::json> shared,
                                                        const std::optional<std::string>& className,
                                                        const Prepare& prepare, const Completion& completion) {
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(std::move(shared));
  const nlohmann::json& reply = *result->originResponseObject;
  // The list form checks for an object before keeping the reply. This overload keeps any reply, so
  // the object check is made here.
  if (className && result->succeed && reply.is_object()) {
    // The single model is read from "datalist", not "data". When that key is missing, the model is
    // set to null.
    auto data = reply.find("datalist");
    result->parseResponseObject =
        data == reply.end() ? nullptr : TranslatorHelper::translateModelFromJSON(*data, *className);
  }
  if (prepare) prepare(result);
  if (completion) completion(result, std::nullopt);
}

base::Error TVQGameResponseHandleManager::initializerNotNetworkError() {
  return base::Error(kTVQNoNetworkErrorDomain, 404, kTVQNoNetworkMessage);
}

void TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(const ListCompletion& completion) {
  if (!completion) return;
  auto error = initializerNotNetworkError();
  auto result = std::make_shared<TVQGameListHttpResponseResult>();
  // The result carries the error's text in message, so a caller that reads only the result still
  // sees the reason.
  result->message = error.localizedDescription;
  completion(result, error);
}

void TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(const Completion& completion) {
  if (!completion) return;
  auto error = initializerNotNetworkError();
  auto result = std::make_shared<TVQGameNormalHttpResponseResult>();
  result->message = error.localizedDescription;
  // Only the single-object result gets the code "-1". The list result's errorcode stays as
  // constructed.
  result->errorcode = "-1";
  completion(result, error);
}
