/*
 * Two request classes: a paged list of like notices and the report post. The like list reads
 * "data"."total" and "data"."list" into TVQGameCommunityAppreciationCellModel models in its
 * prepare step, but only for a succeeded reply. Its transport failures become the no-network pair,
 * and the error is dropped. The report goes through the same list handling without a prepare step,
 * and a transport failure gives a null result and the error.
 */
#include "kestrel/community/data/tvq_game_community_appreciation_data_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"

namespace {

using nlohmann::json;

constexpr const char* kSendDiggPath = "/index.php?app=api&mod=TvqApp&act=send_digg_list";
constexpr const char* kReceiveDiggPath = "/index.php?app=api&mod=TvqApp&act=receive_digg_list";
constexpr const char* kReportPath = "/index.php?app=api&mod=TvqApp&act=create_report";

}  // namespace

void TVQGameCommunityAppreciationDataManager::requestAppreciationsListWithParas(
    const json& paras, unsigned long dataType, TVQGameResponseHandleManager::ListCompletion completion) {
  // Any non-zero dataType picks the sent list; zero picks the received list.
  const char* act = dataType ? "send_digg_list" : "receive_digg_list";
  TVQGameCommunityAPI::manager()->POST(
      dataType ? kSendDiggPath : kReceiveDiggPath,
      TVQGameCommunityAPI::signedParametersWithParas(paras, act, true),
      [completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(
            reply, std::nullopt,
            [](const std::shared_ptr<TVQGameListHttpResponseResult>& result) {
              // A failed reply keeps the result the handler built.
              if (!result || !result->succeed || !result->originResponseObject) return;
              const json& whole = *result->originResponseObject;
              auto data = whole.find("data");
              // When "data" is missing or not an object, the totals and models are left as the
              // handler set them.
              if (data == whole.end() || !data->is_object()) return;
              auto total = data->find("total");
              // A missing "total" sets totalCount to 0 instead of keeping the envelope's value.
              result->totalCount = total == data->end() ? 0 : ModelValue::fromJSON(*total).longLongValue();
              auto list = data->find("list");
              auto made = list == data->end() ? std::nullopt
                                              : TranslatorHelper::translateCollectionFromJSON(
                                                    *list, "TVQGameCommunityAppreciationCellModel");
              // A missing or untranslatable "list" gives an empty vector.
              result->parseResponseObject = made.value_or(std::vector<std::shared_ptr<JSONModel>>{});
            },
            completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // The error is not passed on; the caller gets the handler's no-network pair.
        TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(completion);
      });
}

void TVQGameChannelSendComplaintManager::requestSendComplaintWithParameters(
    const json& parameters, TVQGameResponseHandleManager::ListCompletion completion) {
  TVQGameCommunityAPI::manager()->POST(
      kReportPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "create_report", false, true),
      [completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        // With no prepare step, parseResponseObject stays as the handler leaves it.
        TVQGameResponseHandleManager::handleListResponseObject(reply, std::nullopt, nullptr, completion);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}
