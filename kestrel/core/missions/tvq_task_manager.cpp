/*
 * Signs and sends one custom-task report per action and account. A shared gate holds each report
 * until its reply comes back, and the rewards show only while the reporting account is still
 * current.
 */
#include "kestrel/core/missions/tvq_task_manager.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/account_session.h"
#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/core/missions/tvq_my_mission_data_source.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"

namespace {
// The reports out, by action and account.
RequestGates& taskManagerReportsOut() {
  static RequestGates reports;
  return reports;
}
}  // namespace

void TVQTaskManager::doTaskWithActionName(const std::string& action) { doTaskWithActionName(action, AskedAccount()); }

void TVQTaskManager::doTaskWithActionName(const std::string& action, const AskedAccount& by) {
  nlohmann::json parameters = TVQGameParametersManager::initializerVersionParametersOf(by);
  // A logged-in account whose parameters have no token sends nothing; with no account, the report
  // still goes out.
  if (by.account() && !parameters.contains("_token")) return;
  // The key joins the action and the account with a newline; with no account the account part is
  // empty, e.g. "share\n".
  auto pass = taskManagerReportsOut().enter(action + '\n' + by.account().value_or(""));
  if (!pass) return;
  parameters["action"] = action;
  auto sign = TVQGameParametersManager::signCommunityParameters(parameters, "do_custom_task");
  // An empty signature leaves "_sign" out rather than sending it empty.
  if (!sign.empty()) parameters["_sign"] = sign;
  TVQMyMissionDataSource::DoCustomTaskWithParam(
      parameters, [by, pass](const std::shared_ptr<TVQGameNormalHttpResponseResult>& result, const std::optional<base::Error>&) {
        // The gate is freed first, whatever the outcome, so a later report of the same action can
        // go out.
        pass.release();
        if (result && result->succeed && by.isCurrent()) result->showTaskHUD();
      });
}
