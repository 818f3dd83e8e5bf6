/*
 * Fetches the game zone's current activity with one GET to the content-management API. The
 * request's object parameters form the query. The reply's status is checked with the article-list
 * result type, and its "data" object is translated into one activity model. The completion gets
 * either a result holding that model or an error.
 */
#include "kestrel/games/data/tvq_game_morvane_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/network/response_results.h"

void TVQGameMorvaneDataSource::getMorvaneActivityDataSourceWithRequestSerializer(
    const std::shared_ptr<BaseRequestSerializer>& request, Completion completion) {
  // A missing request or parameters that are no object are sent as an empty object.
  nlohmann::json parameters = request && request->parameters && request->parameters->is_object()
                                  ? *request->parameters
                                  : nlohmann::json::object();
  TVQGameCMSAPI::manager()->GET(
      kActivityPath, parameters,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        if (!completion) return;
        auto result = TVQGameArticleListResponseResult::parseJSONResponseObject(reply);
        if (!result->succeed) {
          // A failed status without an error description falls back to code 0 with empty text.
          return completion(nullptr, result->errorDescription().value_or(base::Error(kTVQResponseErrorDomain, 0, "")));
        }
        auto data = reply.find("data");
        // "data" must be an object; an array or any other value skips the translation.
        auto activity = data != reply.end() && data->is_object()
                            ? TranslatorHelper::translateModelFromJSON<TVQGameMorvaneActivityItem>(
                                  *data, "TVQGameMorvaneActivityItem")
                            : nullptr;
        // A "data" that is no object, or whose translation yields nothing, gives code 400 with its
        // fixed text.
        if (!activity) return completion(nullptr, base::Error(kTVQResponseErrorDomain, 400, "数据出错"));
        completion(BaseResponseSerialization::initStoreWithDataSource(activity, ""), std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(nullptr, error);
      });
}
