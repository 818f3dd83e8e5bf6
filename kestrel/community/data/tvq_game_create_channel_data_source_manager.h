#pragma once
// The channel creation's requests and the channel categories, with the categories of the last
// good reply kept in the object cache "channelCategoryCache" under "channelCategoryCacheKey".
// Completions run once on the main queue (the category list's twice when a list is cached).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/models/json_model.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/error.h"

class TVQGameNormalHttpResponseResult;
namespace store {
class ObjectCache;
}

// A channel category.
class TVQGameCreateChannelChannelCategoryModel : public JSONModel {
  KESTREL_MODEL(TVQGameCreateChannelChannelCategoryModel)
 public:
  ModelValue category_id;
  ModelValue title;
  ModelValue thumb;
};

class TVQGameCreateChannelDataSourceManager {
 public:
  using Categories = std::vector<std::shared_ptr<TVQGameCreateChannelChannelCategoryModel>>;
  // The reply (code 1) and no error; a refusal: no result, an error of "do.zod.erezavi" with
  // the reply's code and msg; a failed transfer: the no-network result and error.
  using Completion = std::function<void(const std::shared_ptr<TVQGameNormalHttpResponseResult>&,
                                        const std::optional<base::Error>&)>;
  using CategoriesCompletion = std::function<void(const std::optional<Categories>&, const std::optional<base::Error>&)>;

  static constexpr const char* kCacheName = "channelCategoryCache";
  static constexpr const char* kCacheKey = "channelCategoryCacheKey";

  // "create_channel", signed with the push-message service's signature (account key).
  static void createChannelWithParem(const nlohmann::json& parameters, Completion completion);
  // "show_category_channel_list", signed plainly.
  static void channelCategoryListWithParem(const nlohmann::json& parameters, Completion completion);
  // The cached categories at once (when there are any), then the fresh ones (stored), or
  // nothing and the error.
  static void loadChannelCategoryListCompletion(CategoriesCompletion completion);
  static std::shared_ptr<store::ObjectCache> categorysCache();
};

void registerCreateChannelModels();
