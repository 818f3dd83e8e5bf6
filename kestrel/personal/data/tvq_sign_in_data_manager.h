#pragma once
// The daily sign-in's requests to the community API's mission module: the month's check-in list
// ("user_check_in_list") and the check-in ("check_in"). Each starts from the common parameters,
// adds the caller's entries and "_sign" for its act. The completion runs exactly once, on the
// main queue:
// - the list: (a succeeded result whose parseResponseObject is a TVQSignInDataModel, nothing) for
//   a reply with code 1 and a "data" object; else (nothing, an error of "do.zod.erezavi" with
//   the reply's code and message) — a refused list is never dropped;
// - the check-in: (a result with the whole reply, nothing) for code 1; else (nothing, that error);
// - a failed transfer: (nothing, the HTTP client's error).
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/core/network/response_results.h"
#include "platform/base/error.h"

class TVQSignInDataManager {
 public:
  using Completion =
      std::function<void(const std::shared_ptr<BaseHttpResponseResult>&, const std::optional<base::Error>&)>;

  static void requestUserCheckInListWithParameters(const nlohmann::json& parameters, Completion completion);
  static void requestCheckInWithParameters(const nlohmann::json& parameters, Completion completion);
};
