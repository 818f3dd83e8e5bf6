/*
 * Two hot-list requests against the community API: a paged list of hot users and the list of hot
 * groups. The user request puts a progress HUD on the key window, if there is one, and hides it
 * before the completion runs on either the reply path or the failure path. That request always
 * builds a list result when a reply arrives and fills its users from "data"."list". The group
 * request shows no HUD and hands back the raw "data"."list" JSON, or nothing.
 */
#include "kestrel/community/data/tvq_community_hot_data_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/response_results.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/window.h"

namespace {

// Each path names the same act string that its request passes to signedParametersWithParas.
constexpr const char* kHotUserListPath = "/index.php?app=api&mod=TvqApp&act=hot_user_list";
constexpr const char* kHotGroupListPath = "/index.php?app=api&mod=TvqApp&act=hot_group_list";

}  // namespace

void TVQCommunityHotDataManager::requestDataListWithParameters(const nlohmann::json& parameters,
                                                               TVQGameResponseHandleManager::ListCompletion completion) {
  // The spinner stays null when there is no key window, and finish then skips hiding it.
  std::shared_ptr<ui::ProgressHUD> spinner;
  if (auto window = ui::Application::shared()->keyWindow()) {
    spinner = ui::ProgressHUD::showHUDAddedTo(window, true);
    spinner->setUserInteractionEnabled(false);
  }
  // finish holds the HUD's shared_ptr by value, so the HUD lives until a reply or failure arrives.
  // It hides the HUD and then runs `then` synchronously, which is why the callers can capture by
  // reference with [&].
  auto finish = [spinner](const auto& then) {
    if (spinner) spinner->hide(true);
    then();
  };
  TVQGameCommunityAPI::manager()->POST(
      kHotUserListPath, TVQGameCommunityAPI::signedParametersWithParas(parameters, "hot_user_list", true),
      [finish, completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        finish([&] {
          auto result = TVQGameListHttpResponseResult::parseJSONResponseObject(reply);
          if (!result) {  // no JSON object: a refusal without code
            result = std::make_shared<TVQGameListHttpResponseResult>();
            result->originResponseObject = BaseHttpResponseResult::keptReply(reply);
          }
          // Any reply that is not an object takes reply.end(), so arrays, strings and null skip
          // the whole data branch.
          auto data = reply.is_object() ? reply.find("data") : reply.end();
          // Only a succeeded result whose "data" is an object gets users. A failed result, or the
          // fallback built above, keeps whatever parsing left in it.
          if (result->succeed && data != reply.end() && data->is_object()) {
            // This list's total is "data"."total".
            result->totalCount = result->totalPage;
            std::vector<std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>> users;
            // A missing or non-array "list" still assigns an empty vector. Entries that fail
            // translation are dropped, so a list of three with one bad entry gives two users.
            if (auto list = data->find("list"); list != data->end() && list->is_array()) {
              for (const auto& entry : *list) {
                if (auto user = TranslatorHelper::translateModelFromJSON<TVQGameChannelUserProfileChannelUserInfoModel>(
                        entry, "TVQGameChannelUserProfileChannelUserInfoModel")) {
                  users.push_back(user);
                }
              }
            }
            result->parseResponseObject = users;
          }
          // Whenever a reply arrived, the error is nullopt, even when the result is not a success.
          if (completion) completion(result, std::nullopt);
        });
      },
      [finish, completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        finish([&] {
          // A transport failure gives a null result, so callers must check the pointer before
          // reading it.
          if (completion) completion(nullptr, error);
        });
      });
}

void TVQCommunityHotDataManager::requestGroupListCompletion(GroupListCompletion completion) {
  TVQGameCommunityAPI::manager()->POST(
      kHotGroupListPath,
      TVQGameCommunityAPI::signedParametersWithParas(nlohmann::json::object(), "hot_group_list", false),
      [completion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        // The result can be null here; the list then stays nullopt.
        auto result = TVQGameNormalHttpResponseResult::parseJSONResponseObject(reply);
        std::optional<nlohmann::json> list;
        auto data = reply.is_object() ? reply.find("data") : reply.end();
        if (result && result->succeed && data != reply.end() && data->is_object()) {
          // "list" is passed through as it is, whatever its JSON type, so a "list" of null gives
          // an optional that holds JSON null.
          if (auto found = data->find("list"); found != data->end()) list = *found;
        }
        // The error is nullopt for every reply, so a caller can tell a bad reply only by the
        // missing list.
        if (completion) completion(list, std::nullopt);
      },
      [completion](const std::shared_ptr<net::HTTPOperation>&, const base::Error& error) {
        if (completion) completion(std::nullopt, error);
      });
}
