#include "kestrel/accounts/account_reply.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_value.h"

namespace {
constexpr long long kCodeSuccess = 1;
constexpr long long kCodeNeedsAccountInfo = -9;
constexpr long long kCodeTooFrequent = 604;
}  // namespace

AccountReplyOutcome accountReplyOutcome(const nlohmann::json* reply, AccountSpecialCodes specials) {
  if (!reply) return {kAccountStatusNoNetwork, kAccountNoNetworkMessage};
  if (!reply->is_object()) return {kAccountStatusRefused, kAccountBadDataMessage};

  auto codeIt = reply->find("code");
  long long code = codeIt == reply->end() ? 0 : ModelValue::fromJSON(*codeIt).longLongValue();
  const AccountReplyOutcome success{kAccountStatusSuccess, std::nullopt};
  const AccountReplyOutcome needsInfo{kAccountStatusNeedsAccountInfo, std::nullopt};
  const AccountReplyOutcome tooFrequent{kAccountStatusTooFrequent, kAccountTooFrequentMessage};

  switch (specials) {
    case AccountSpecialCodes::Bind:
      if (code == kCodeNeedsAccountInfo) return needsInfo;
      if (code == kCodeSuccess) return success;
      if (code == kCodeTooFrequent) return tooFrequent;
      break;
    case AccountSpecialCodes::DetailInfo:
      if (code == kCodeSuccess) return success;
      if (code == kCodeNeedsAccountInfo) return needsInfo;
      break;
    case AccountSpecialCodes::LoginSmsCheck:
      if (code == kCodeSuccess) return success;
      if (code == kCodeTooFrequent) return tooFrequent;
      break;
    case AccountSpecialCodes::None:
      if (code == kCodeSuccess) return success;
      break;
  }
  // A "msg" that is no text (a null, a number) gives no message.
  auto msg = reply->find("msg");
  if (msg != reply->end() && msg->is_string()) return {kAccountStatusRefused, msg->get<std::string>()};
  return {kAccountStatusRefused, std::nullopt};
}
