/*
 * Turns an account request's reply into a status and an optional message. A missing reply means no
 * network, and a reply that is not an object is refused as bad data. Otherwise the "code" field is
 * checked against the codes that the caller's kind of request accepts. Any other code is a refusal
 * that carries the server's text.
 */
#include "kestrel/accounts/account_reply.h"

#include <nlohmann/json.hpp>

#include "kestrel/core/common/failure_text.h"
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
  // A missing "code" reads as 0, which matches no accepted code, so the reply falls through to a
  // refusal.
  long long code = codeIt == reply->end() ? 0 : ModelValue::fromJSON(*codeIt).longLongValue();
  const AccountReplyOutcome success{kAccountStatusSuccess, std::nullopt};
  const AccountReplyOutcome needsInfo{kAccountStatusNeedsAccountInfo, std::nullopt};
  const AccountReplyOutcome tooFrequent{kAccountStatusTooFrequent, kAccountTooFrequentMessage};

  // Each kind accepts only the codes listed under it. For example, 604 under DetailInfo is a plain
  // refusal, not "too frequent".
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
  // The server's words, whichever field they came under; a refusal without any says the app's
  // sentence rather than nothing.
  return {kAccountStatusRefused, refusalText(*reply, "msg", kAccountNoNetworkMessage)};
}
