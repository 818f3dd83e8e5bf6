/*
 * Sends the channel-creation and category-list requests and turns the category reply into models.
 * Both requests go through postCreateAct, which posts to the act's path and reports either the
 * parsed result or a refusal error, never both. The category loader first hands over any cached
 * list, then requests up to 100 categories and, once the caller has them, stores the raw list for
 * the next load. The category model is looked up by its registered name, so
 * registerCreateChannelModels has to run before the translation can produce any model.
 */
#include "kestrel/community/data/tvq_game_create_channel_data_source_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "kestrel/core/network/tvq_game_response_handle_manager.h"
#include "kestrel/personal/data/tvq_game_message_date_manager.h"
#include "platform/base/class_registry.h"
#include "platform/store/object_cache.h"

namespace {

using nlohmann::json;
using CreateManager = TVQGameCreateChannelDataSourceManager;

constexpr const char* kCreateChannelPath = "/index.php?app=api&mod=TvqApp&act=";

void postCreateAct(const std::string& act, const json& parameters, CreateManager::Completion completion) {
  TVQGameCommunityAPI::manager()->POST(
      kCreateChannelPath + act, parameters,
      [completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        // A reply whose code is not a success yields an error description, and the completion then
        // gets a null result, so callers only need to check the error.
        auto refusal = result->errorDescription(kTVQPostErrorDomain);
        if (completion) completion(refusal ? nullptr : result, refusal);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        // A failed transfer gets the shared no-network result and its error rather than a null
        // pair.
        TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(completion);
      });
}

}  // namespace

const ModelSchema& TVQGameCreateChannelChannelCategoryModel::modelSchema() {
  using T = TVQGameCreateChannelChannelCategoryModel;
  // Maps the reply keys to fields of the same names; the schema is built once and shared by every
  // call.
  static const ModelSchema schema = SchemaBuilder<T>("TVQGameCreateChannelChannelCategoryModel")
                                        .value("category_id", &T::category_id)
                                        .value("title", &T::title)
                                        .value("thumb", &T::thumb)
                                        .build();
  return schema;
}

void registerCreateChannelModels() {
  // This name is the one fromJSON passes to the translator; if the two differed, every loaded
  // category list would come out empty.
  base::ClassRegistry::add<JSONModel, TVQGameCreateChannelChannelCategoryModel>(
      "TVQGameCreateChannelChannelCategoryModel");
}

void CreateManager::createChannelWithParem(const json& parameters, Completion completion) {
  // Parameters that are not a JSON object are replaced by an empty object, so the signature and
  // "_sign" always go into an object.
  json signedParameters = parameters.is_object() ? parameters : json::object();
  auto signature = TVQGameMessageDateManager::signedStringWithMethod("create_channel", signedParameters);
  if (!signature.empty()) signedParameters["_sign"] = signature;
  postCreateAct("create_channel", signedParameters, std::move(completion));
}

void CreateManager::channelCategoryListWithParem(const json& parameters, Completion completion) {
  json signedParameters = parameters.is_object() ? parameters : json::object();
  auto signature = TVQGameParametersManager::signCommunityParameters(signedParameters, "show_category_channel_list");
  if (!signature.empty()) signedParameters["_sign"] = signature;
  postCreateAct("show_category_channel_list", signedParameters, std::move(completion));
}

std::shared_ptr<store::ObjectCache> CreateManager::categorysCache() { return store::ObjectCache::named(kCacheName); }

void CreateManager::loadChannelCategoryListCompletion(CategoriesCompletion completion) {
  auto fromJSON = [](const json& list) {
    Categories out;
    auto models = TranslatorHelper::translateCollectionFromJSON(list, "TVQGameCreateChannelChannelCategoryModel");
    for (const auto& model : models.value_or(std::vector<std::shared_ptr<JSONModel>>{})) {
      // Models of any other class are dropped, and a failed translation gives an empty list
      // through value_or.
      if (auto category = std::dynamic_pointer_cast<TVQGameCreateChannelChannelCategoryModel>(model)) {
        out.push_back(category);
      }
    }
    return out;
  };
  // A cached array is delivered at once, so the caller may hear twice: first the cached
  // categories, then the fresh ones or the error.
  if (auto cached = categorysCache()->jsonForKey(kCacheKey); cached && cached->is_array()) {
    if (completion) completion(fromJSON(*cached), std::nullopt);
  }
  channelCategoryListWithParem(
      {{"count", "100"}},
      [completion, fromJSON](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                             const std::optional<base::Error>& error) {
        // Without a successful parsed reply the caller gets no list and the error, and the cached
        // list is left as it was.
        if (!result || !result->succeed || !result->originResponseObject) {
          if (completion) completion(std::nullopt, error);
          return;
        }
        const json& reply = *result->originResponseObject;
        json list = json::array();
        // A reply without an object "data" holding an array "list" counts as an empty list, and
        // that empty list is cached too.
        if (auto data = reply.find("data"); data != reply.end() && data->is_object()) {
          if (auto found = data->find("list"); found != data->end() && found->is_array()) list = *found;
        }
        auto categories = fromJSON(list);
        if (completion) completion(categories, std::nullopt);
        // The cache is written only after the caller has the fresh categories.
        categorysCache()->setJSON(list, kCacheKey);
      });
}
