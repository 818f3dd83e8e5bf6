#pragma once
// The client of the community API's mission module: the player's missions, the report of a
// finished custom action and the experience history. The callers put the common parameters and
// "_sign" for the act in the parameters; the service only sends them and hands back the result.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/response_results.h"
#include "platform/base/error.h"

inline constexpr const char* kTVQMissionErrorDomain = "do.zod.erezavi";

class TVQMyMissionDataSource {
 public:
  // Called exactly once on the main queue: (result, nothing) on code 1; else (nothing, an error
  // of kTVQMissionErrorDomain with the reply's code and "msg"), or the client's own error.
  using Completion =
      std::function<void(const std::shared_ptr<TVQGameNormalHttpResponseResult>&, const std::optional<base::Error>&)>;

  // Reports a finished custom action; the caller puts the common parameters, "action" and
  // "_sign" for "do_custom_task" in `param`. Rewards ride under "data"."_task".
  static void DoCustomTaskWithParam(const nlohmann::json& param, Completion completion);
  // "user_task_list": "data" is the level with the growth and novice missions.
  static void requestUserTaskListWithParam(const nlohmann::json& param, Completion completion);
  // "user_exp_history_list" with "page" (from 1) and "count": "data" is one page of the history.
  static void requestUserExpHistoryListWithParam(const nlohmann::json& param, Completion completion);

  // The error of a refused reply: kTVQMissionErrorDomain, the reply's "code" read as an integer
  // (a number or a text) and its "msg" as the description.
  static base::Error errorOfReply(const nlohmann::json& reply);

 private:
  static void request(const std::string& act, const nlohmann::json& param, Completion completion);
};
