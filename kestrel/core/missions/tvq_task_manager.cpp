#include "kestrel/core/missions/tvq_task_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

void TVQTaskManager::doTaskWithActionName(const std::string& action) { doTaskWithActionName(action, AskedAccount()); }

void TVQTaskManager::doTaskWithActionName(const std::string& action, const AskedAccount& by) {
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParametersNeedTokened(false);
  if (by.account()) {
    auto token = by.loginToken();
    if (!token || token->empty()) return;
    parameters["_token"] = *token;
  }
  parameters["action"] = action;
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "do_custom_task");
  if (!sign.empty()) parameters["_sign"] = sign;
  TVQMyMissionDataSource::DoCustomTaskWithParam(
      parameters, [by](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        if (result && result->succeed && by.isCurrent()) result->showTaskHUD();
      });
}
