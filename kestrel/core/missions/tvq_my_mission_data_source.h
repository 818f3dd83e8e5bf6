#pragma once
// The client of the community API's mission module.
#include <functional>
#include <memory>
#include <optional>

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
};
