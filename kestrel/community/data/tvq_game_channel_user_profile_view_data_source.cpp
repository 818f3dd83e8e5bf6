/*
 * Profile, follow, works, fans and post requests, each a signed POST through the community API
 * manager. List acts go through postList, which gives the reply to the shared list handling
 * together with an optional prepare step. That step is readList, which turns "data"."list" into
 * models of a named class and can take the total from "data". Transport failures become either the
 * handler's no-network pair or a null result with the error, chosen per call. A follow or unfollow
 * that goes through posts a SharedChange before the caller's completion runs. The preference post
 * reports only a bool.
 */
#include "kestrel/community/data/tvq_game_channel_user_profile_view_data_source.h"

#include <nlohmann/json.hpp>

#include "kestrel/community/data/tvq_image_collection_cell_model.h"
#include "kestrel/core/helpers/collection_helpers.h"
#include "kestrel/core/helpers/count_step.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

namespace {

using nlohmann::json;
using DataSource = TVQGameChannelUserProfileViewDataSource;

constexpr const char* kUserInfoPath = "/index.php?app=api&mod=TvqApp&act=user_info";
constexpr const char* kFollowPath = "/index.php?app=api&mod=TvqAppFollow&act=follow_user";
constexpr const char* kUnfollowPath = "/index.php?app=api&mod=TvqAppFollow&act=un_follow_user";
constexpr const char* kCollectionsPath = "/index.php?app=api&mod=TvqApp&act=collections_feed_list";
constexpr const char* kFollowListPath = "/index.php?app=api&mod=TvqAppFollow&act=user_follow_list";
constexpr const char* kFansListPath = "/index.php?app=api&mod=TvqAppFollow&act=user_fans_list";
constexpr const char* kFollowUsersPath = "/index.php?app=api&mod=TvqAppFollow&act=follow_users";
constexpr const char* kUserFeedsPath = "/index.php?app=api&mod=TvqApp&act=user_feed_list";

// "data"."list" as models of `className` when "data" is an object; with `totalFromData`
// "data"."total" is the total, else the envelope's totals stay.
void readList(const std::shared_ptr<TVQGameListHttpResponseResult>& result, const char* className, bool totalFromData) {
  // A result without the raw reply is left exactly as the handler made it.
  if (!result || !result->originResponseObject) return;
  const json& reply = *result->originResponseObject;
  auto data = reply.is_object() ? reply.find("data") : reply.end();
  // The total is reset before "data" is checked, so with totalFromData a reply whose "data" is
  // missing or not an object ends with 0, not the envelope's total.
  if (totalFromData) result->totalCount = 0;
  if (data == reply.end() || !data->is_object()) return;
  // For example, "data" holding a total of 25 and a list of ten entries gives totalCount 25, and
  // up to ten models.
  if (auto total = data->find("total"); totalFromData && total != data->end()) {
    result->totalCount = ModelValue::fromJSON(*total).longLongValue();
  }
  auto list = data->find("list");
  // A missing "list", or one that fails to translate, becomes an empty vector. Once "data" is an
  // object, parseResponseObject is therefore always replaced.
  auto made = list == data->end() ? std::nullopt : TranslatorHelper::translateCollectionFromJSON(*list, className);
  result->parseResponseObject = made.value_or(std::vector<std::shared_ptr<JSONModel>>{});
}

// A list act: the reply through the list handling (with `prepare`), a transport failure as the
// no-network pair (`noNetworkPair`) or as no result and the error.
void postList(const std::string& path, const json& body, TVQGameResponseHandleManager::ListPrepare prepare,
              bool noNetworkPair, DataSource::ListCompletion completion) {
  TVQGameCommunityAPI::manager()->POST(
      path, body,
      [prepare, completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleListResponseObject(reply, std::nullopt, prepare, completion);
      },
      [noNetworkPair, completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        // The no-network helper produces the completion's arguments itself, and this error is
        // dropped.
        if (noNetworkPair) {
          TVQGameResponseHandleManager::handleNotNetworkWithArrayRequestCompletion(completion);
        } else if (completion) {
          completion(nullptr, error);
        }
      });
}

}  // namespace

void DataSource::requestUserInfoWithParameters(const json& parameters, ListCompletion completion) {
  postList(kUserInfoPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "user_info", true), nullptr, true,
           std::move(completion));
}

void DataSource::followOrUnfollowUserWithWithParameters(const json& parameters, bool follow, Completion completion) {
  const char* act = follow ? "follow_user" : "un_follow_user";
  // A missing "follow_uid" gives an empty uid; the request is still sent, but no SharedChange is
  // posted.
  const std::string uid = NSDictionaryTVQUtilities::parseTextForKey(parameters, "follow_uid").value_or("");
  TVQGameCommunityAPI::manager()->POST(
      follow ? kFollowPath : kUnfollowPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, act, true),
      [completion, uid, follow, asked = askOrder()](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        TVQGameResponseHandleManager::handleResponseObject(
            reply, std::nullopt, nullptr,
            [completion, uid, follow, asked](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result,
                                             const std::optional<base::Error>& error) {
              // Every screen that shows the player's follow, or counts it, takes the change,
              // whoever asked.
              const bool done = result && (result->succeed || (follow && result->errorcode.longLongValue() == kTVQAlreadyFollowedCode));
              // The change carries "1" for a follow and "0" for an unfollow, keyed by the followed
              // uid.
              if (done && !uid.empty()) SharedChange::post(SharedChange::Kind::Follow, uid, follow ? "1" : "0", asked);
              if (completion) completion(result, error);
            });
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        // A transport failure posts no change.
        if (completion) completion(nullptr, error);
      });
}

void DataSource::collectionsListWithParameters(const json& parameters, ListCompletion completion) {
  // The image collection models are registered before the post, ahead of readList translating
  // TVQImageCollectionCellModel.
  registerImageCollectionModels();
  // The prepare step calls readList without checking succeed, so posts are read whenever "data" is
  // an object. With totalFromData false, the envelope's totals stay.
  postList(kCollectionsPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "collections_feed_list", false),
           [](const auto& result) { readList(result, "TVQImageCollectionCellModel", false); }, false, std::move(completion));
}

void DataSource::fansOrFollowedUsersListWithParameters(const json& parameters, unsigned contentToShow,
                                                       ListCompletion completion) {
  // Any non-zero contentToShow asks for followings, 2 as well as 1; only zero asks for fans.
  const char* act = contentToShow ? "user_follow_list" : "user_fans_list";
  postList(contentToShow ? kFollowListPath : kFansListPath,
           TVQGameCommunityAPI::signedParametersWithParas(parameters, act, true), [](const auto& result) {
             // Unlike the collections list, this one reads models and the total only from a
             // succeeded reply.
             if (result && result->succeed) readList(result, "TVQFansModel", true);
           },
           false, std::move(completion));
}

void DataSource::postPreferenceDataWithParameters(const json& parameters,
                                                  std::function<void(bool, const std::optional<base::Error>&)> completion) {
  TVQGameCommunityAPI::manager()->POST(
      kFollowUsersPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "follow_users", true, true),
      [completion](const std::shared_ptr<net::HTTPOperation>&, const json& reply) {
        if (completion) completion(TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply)->succeed, std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        // A transport failure gives false together with the error; a reply never gives an error.
        if (completion) completion(false, error);
      });
}

void TVQGameChannelMyDiscussionControllerDataSourceManager::requestMyDiscussionsWithParameters(
    const json& parameters, TVQGameResponseHandleManager::ListCompletion completion) {
  // This is the same shape as the user info request, with the no-network pair on a transport
  // failure.
  postList(kUserFeedsPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "user_feed_list", true), nullptr,
           true, std::move(completion));
}
