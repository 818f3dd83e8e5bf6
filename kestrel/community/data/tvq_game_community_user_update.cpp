// The profile update ("update_user_info"): one or more changed fields of the current user.
#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/community/data/tvq_game_community_data_source_manager.h"
#include "kestrel/core/helpers/shared_change.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/net/image_cache.h"
#include "platform/net/image_downloader.h"

namespace {
// On the host root, without "/index.php".
constexpr const char* kUpdateUserInfoPath = "/?app=api&mod=TvqApp&act=update_user_info";
}

void TVQGameCommunityDataSourceManager::modifyUserInfoWithAccountName(
    const std::string& account, const std::optional<std::string>& nickName, const std::optional<long long>& gender,
    const std::optional<std::string>& birth, const std::optional<std::string>& portraitPath,
    const std::optional<std::string>& backgroundImagePath, TVQGameResponseHandleManager::Completion requestCompletion) {
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParametersNeedTokened(false);
  if (auto token = TVQGameUserManager::shareUserManager()->loadTokenWithAccount(account); token && !token->empty()) {
    parameters["_token"] = *token;
  }
  if (nickName) parameters["uname"] = *nickName;
  if (gender) parameters["sex"] = std::to_string(*gender);
  if (birth) parameters["birth"] = *birth;
  if (portraitPath) parameters["avatar_url"] = *portraitPath;
  if (backgroundImagePath) parameters["background_url"] = *backgroundImagePath;
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "update_user_info", true);
  if (!sign.empty()) parameters["_sign"] = sign;

  // On success the account asked for takes the new values before the caller hears of it, if
  // it is still current: after a switch or a logout the reply is nobody's to take.
  bool newPortrait = portraitPath.has_value();
  auto prepare = [account, nickName, gender, birth, newPortrait](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
    if (!result || !result->succeed) return;
    auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
    auto current = accounts->currentUser();
    if (!current || !accounts->isCurrentAccount(account)) return;
    auto updated = std::make_shared<TVQGameChannelUserProfileChannelUserInfoModel>(*current);
    if (nickName) updated->uname = *nickName;
    if (gender) updated->sex = ModelValue::integer(*gender);
    if (birth) updated->birth = *birth;
    if (result->originResponseObject && result->originResponseObject->is_object()) {
      auto data = result->originResponseObject->find("data");
      if (data != result->originResponseObject->end() && data->is_object()) {
        if (auto avatar = data->find("avatar"); avatar != data->end() && avatar->is_string()) {
          updated->avatar = avatar->get<std::string>();
        }
        if (auto middle = data->find("avatar_middle"); middle != data->end() && middle->is_string()) {
          updated->avatar_middle = middle->get<std::string>();
        }
      }
    }
    accounts->updateCurrentUser(updated);
    // Every screen that shows the account's profile (the information page) takes it.
    SharedChange::post(SharedChange::Kind::Profile, account, updated->uname.description());
    // The avatar may keep its address: drop the cached picture so that the new one is fetched.
    if (newPortrait && !updated->avatar_middle.description().empty()) {
      net::ImageDownloader::shared()->cache()->removeImage(updated->avatar_middle.description());
    }
  };
  TVQGameCommunityAPI::manager()->POST(
      kUpdateUserInfoPath, parameters,
      [prepare, requestCompletion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        TVQGameResponseHandleManager::handleResponseObject(reply, std::nullopt, prepare, requestCompletion);
      },
      [requestCompletion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(requestCompletion);
      });
}
