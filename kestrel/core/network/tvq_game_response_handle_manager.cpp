#include "kestrel/core/network/tvq_game_response_handle_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"

void TVQGameResponseHandleManager::handleListResponseObject(const nlohmann::json& reply,
                                                            const std::optional<std::string>& className,
                                                            const ListPrepare& prepare,
                                                            const ListCompletion& completion) {
  auto result = TVQGameListHttpResponseResult::parseJSONResponseObject(reply);
  if (result && className && result->succeed) {
    auto data = reply.find("data");
    auto models = data == reply.end() ? std::nullopt : TranslatorHelper::translateCollectionFromJSON(*data, *className);
    result->parseResponseObject = models;
  }
  if (prepare) prepare(result);
  if (completion) completion(result, std::nullopt);
}

void TVQGameResponseHandleManager::handleResponseObject(const nlohmann::json& reply,
                                                        const std::optional<std::string>& className,
                                                        const Prepare& prepare, const Completion& completion) {
  auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
  if (className && result->succeed && reply.is_object()) {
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
  result->message = error.localizedDescription;
  completion(result, error);
}

void TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(const Completion& completion) {
  if (!completion) return;
  auto error = initializerNotNetworkError();
  auto result = std::make_shared<TVQGameNormalHttpResponseResult>();
  result->message = error.localizedDescription;
  result->errorcode = "-1";
  completion(result, error);
}
