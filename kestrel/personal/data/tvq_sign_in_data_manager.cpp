/*
 * Sends the two sign-in acts to the community API's mission module through postSignInAct.
 * postSignInAct builds and signs the parameters, checks the reply's envelope and lets each act
 * turn an accepted reply into its result. The list act translates "data" into a
 * TVQSignInDataModel, and the check-in act returns the parsed envelope itself. Any reply that is
 * not turned into a result is reported as an error built from that reply.
 */
#include "kestrel/personal/data/tvq_sign_in_data_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/personal/data/tvq_mission_models.h"

namespace {

constexpr const char* kSignInModulePath = "/index.php?app=api&mod=TvqAppTask&act=";

// Posts the common parameters, the caller's and "_sign" for the act; `accept` turns a reply
// with code 1 into the result, or gives null when the reply is refused all the same.
void postSignInAct(const std::string& act, const nlohmann::json& extra,
                   std::function<std::shared_ptr<BaseHttpResponseResult>(const nlohmann::json&)> accept,
                   TVQSignInDataManager::Completion completion) {
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParameters();
  if (extra.is_object()) {
    // The caller's entries go in after the common ones, so a key present in both takes the
    // caller's value. A non-object extra adds nothing.
    for (auto it = extra.begin(); it != extra.end(); ++it) parameters[it.key()] = it.value();
  }
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, act);
  // Signed after the merge, so the signature covers the caller's entries. An empty signature sends
  // no "_sign" key.
  if (!sign.empty()) parameters["_sign"] = sign;
  TVQGameCommunityAPI::manager()->POST(
      kSignInModulePath + act, parameters,
      [accept, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        auto envelope = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        std::shared_ptr<BaseHttpResponseResult> result;
        // accept is called only for a succeeded envelope. A refused reply and a reply accept
        // rejects both reach the error branch.
        if (envelope && envelope->succeed) result = accept(reply);
        if (result) {
          completion(result, std::nullopt);
        } else {
          // The error is built from the reply itself, so a refusal carries the server's code
          // rather than a transfer error.
          completion(nullptr, TVQMyMissionDataSource::errorOfReply(reply));
        }
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) { completion(nullptr, error); });
}

}  // namespace

void TVQSignInDataManager::requestUserCheckInListWithParameters(const nlohmann::json& parameters, Completion completion) {
  postSignInAct(
      "user_check_in_list", parameters,
      [](const nlohmann::json& reply) -> std::shared_ptr<BaseHttpResponseResult> {
        auto data = reply.find("data");
        // A succeeded reply without a "data" object, or one the translator cannot turn into a
        // model, counts as refused.
        if (data == reply.end() || !data->is_object()) return nullptr;
        auto model = TranslatorHelper::translateModelFromJSON<TVQSignInDataModel>(*data, "TVQSignInDataModel");
        if (!model) return nullptr;
        auto result = std::make_shared<TVQGameNormalHttpResponseResult>();
        result->succeed = true;
        result->parseResponseObject = model;
        // The whole reply is kept as originResponseObject beside the parsed model.
        result->originResponseObject = BaseHttpResponseResult::keptReply(reply);
        return result;
      },
      std::move(completion));
}

void TVQSignInDataManager::requestCheckInWithParameters(const nlohmann::json& parameters, Completion completion) {
  postSignInAct(
      "check_in", parameters,
      [](const nlohmann::json& reply) -> std::shared_ptr<BaseHttpResponseResult> {
        // Parses the envelope a second time; that result, already known to have succeeded, is what
        // the completion gets.
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        return result;
      },
      std::move(completion));
}
