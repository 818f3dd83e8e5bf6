#include "kestrel/community/data/tvq_game_community_data_source_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/accounts/tvq_game_user_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/network/http_clients.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/log.h"
#include "platform/base/notification_center.h"

namespace {

constexpr const char* kUserInfoPath = "/index.php?app=api&mod=TvqApp&act=user_info";
constexpr long long kTokenExpired = -90001;

// The login expired: forget the account, the device id and every login token.
void handleTokenFailure() {
  auto accounts = TVQGameUserAccountManager::sharedUserAccountManager();
  auto users = TVQGameUserManager::shareUserManager();
  if (auto current = accounts->currentUser(); current && !current->account.isNil()) {
    users->unBindAccount(current->account.description(), nullptr);
  }
  if (accounts->isLogin()) {
    users->reloadUUID();
    accounts->logout();
  }
  base::log::error("community", std::string("请求接口：") + kUserInfoPath + "，后台返回-90001");
  base::NotificationCenter::defaultCenter().post(kTVQTokenFailedNotification);
}

}  // namespace

void TVQGameCommunityDataSourceManager::requestUserInfoWithAccount(
    const std::string& account, TVQGameResponseHandleManager::Completion requestCompletion, bool clearAccounted) {
  nlohmann::json parameters = nlohmann::json::object();
  if (auto token = TVQGameUserManager::shareUserManager()->loadTokenWithAccount(account); token && !token->empty()) {
    parameters["_token"] = *token;
  }
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "user_info");
  if (!sign.empty()) parameters["_sign"] = sign;

  auto prepare = [clearAccounted](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result) {
    if (clearAccounted && result && result->errorcode.longLongValue() == kTokenExpired) handleTokenFailure();
  };
  TVQGameCommunityAPI::manager()->POST(
      kUserInfoPath, parameters,
      [prepare, requestCompletion](const std::shared_ptr<net::HTTPOperation>&, const nlohmann::json& reply) {
        TVQGameResponseHandleManager::handleResponseObject(reply, std::nullopt, prepare, requestCompletion);
      },
      [requestCompletion](const std::shared_ptr<net::HTTPOperation>&, const base::Error&) {
        TVQGameResponseHandleManager::handleNotNetworkWithRequestCompletion(requestCompletion);
      });
}

void TVQGameCommunityDataSourceManager::requestUserInfoRequestCompletion(
    TVQGameResponseHandleManager::Completion requestCompletion) {
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  std::string account = current && !current->account.isNil() ? current->account.description() : std::string();
  requestUserInfoWithAccount(account, std::move(requestCompletion), true);
}
