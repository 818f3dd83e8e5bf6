// How account-server replies map to the status and message every account call reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/accounts/account_reply.h"

namespace {

using nlohmann::json;
using Specials = AccountSpecialCodes;

// Each row pairs an account-server reply, or no reply at all, and the call's special codes with
// the status and message accountReplyOutcome must report. The same code can map differently by
// call. For example, -9 gives 3 for Bind and DetailInfo but 2 with the server's words for
// LoginSmsCheck, and 604 gives 4 for Bind and LoginSmsCheck but 2 for None and DetailInfo.
TEST(AccountReplyTest, StatusMapping) {
  struct Case {
    const char* name;
    // An empty optional is passed on as a null pointer. That stands for a failed transfer, which
    // maps to status 1 whatever the specials are.
    std::optional<json> reply;  // nothing: no reply at all
    Specials specials;
    AccountReplyOutcome expected;
  };
  // A refusal with code 0 that carries its own words, which are reported unchanged with status 2.
  const json refused = {{"code", 0}, {"msg", "帐号或密码错误"}};
  // The code is read from a number or from text alike, so "1" counts as success and "-9" as the -9
  // special.
  const Case cases[] = {
      {"transfer failed", std::nullopt, Specials::Bind, {1, "网络不给力"}},
      {"not an object", json::array({1}), Specials::None, {2, "数据出错"}},
      {"success", json{{"code", 1}}, Specials::None, {0, std::nullopt}},
      {"success as text", json{{"code", "1"}, {"msg", "ok"}}, Specials::LoginSmsCheck, {0, std::nullopt}},
      {"refused", refused, Specials::None, {2, "帐号或密码错误"}},
      {"no code", json{{"msg", "坏了"}}, Specials::None, {2, "坏了"}},
      // A refusal without words of its own says the app's sentence; words under another key are
      // the server's.
      {"msg not text", json{{"code", 0}, {"msg", nullptr}}, Specials::None, {2, "网络不给力"}},
      {"msg empty", json{{"code", 0}, {"msg", ""}}, Specials::Bind, {2, "网络不给力"}},
      {"no msg", json{{"code", 0}}, Specials::LoginSmsCheck, {2, "网络不给力"}},
      {"words under message", json{{"code", 0}, {"msg", " "}, {"message", "帐号已冻结"}}, Specials::None, {2, "帐号已冻结"}},
      {"bind -9", json{{"code", -9}, {"msg", "x"}}, Specials::Bind, {3, std::nullopt}},
      {"detail -9", json{{"code", "-9"}}, Specials::DetailInfo, {3, std::nullopt}},
      {"sms check -9", json{{"code", -9}, {"msg", "已绑定"}}, Specials::LoginSmsCheck, {2, "已绑定"}},
      {"bind 604", json{{"code", 604}, {"msg", "x"}}, Specials::Bind, {4, "别急，休息下再登O(∩_∩)O~~"}},
      {"sms check 604", json{{"code", 604}}, Specials::LoginSmsCheck, {4, "别急，休息下再登O(∩_∩)O~~"}},
      {"phone binding 604", json{{"code", 604}, {"msg", "太频繁"}}, Specials::None, {2, "太频繁"}},
      {"detail 604", json{{"code", 604}, {"msg", "太频繁"}}, Specials::DetailInfo, {2, "太频繁"}},
  };
  // Each failure is tagged with the row's name, so the message shows which mapping broke.
  for (const auto& c : cases) {
    EXPECT_EQ(accountReplyOutcome(c.reply ? &*c.reply : nullptr, c.specials), c.expected) << c.name;
  }
}

}  // namespace
