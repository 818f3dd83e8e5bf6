#pragma once
// How an account-server reply becomes the (status, message) pair that every account call
// reports. Statuses: 0 success, 1 no reply ("网络不给力"), 2 refused (the server's words, its
// "msg" or whichever field it put them in, "网络不给力" without any, or "数据出错" for a reply
// that is no JSON object), 3 code -9, 4 code 604.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

inline constexpr int kAccountStatusSuccess = 0;
inline constexpr int kAccountStatusNoNetwork = 1;
inline constexpr int kAccountStatusRefused = 2;
inline constexpr int kAccountStatusNeedsAccountInfo = 3;
inline constexpr int kAccountStatusTooFrequent = 4;

inline constexpr const char* kAccountNoNetworkMessage = "网络不给力";
inline constexpr const char* kAccountBadDataMessage = "数据出错";
inline constexpr const char* kAccountTooFrequentMessage = "别急，休息下再登O(∩_∩)O~~";

// Which special codes a call knows besides 1.
enum class AccountSpecialCodes {
  None,
  Bind,           // -9 checked before 1, then 604
  DetailInfo,     // 1, then -9
  LoginSmsCheck,  // 1, then 604
};

struct AccountReplyOutcome {
  int status = kAccountStatusRefused;
  std::optional<std::string> message;
  bool operator==(const AccountReplyOutcome&) const = default;
};

// `reply` is null for a transfer that failed (no reply at all).
AccountReplyOutcome accountReplyOutcome(const nlohmann::json* reply, AccountSpecialCodes specials);
