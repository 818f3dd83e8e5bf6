#include <gtest/gtest.h>

#include "kestrel/core/common/failure_text.h"
#include "kestrel/core/network/error_domains.h"
#include "platform/base/error.h"
#include "platform/net/errors.h"

namespace {

// What a failure says: its own words when it has some, the app's sentence when not, and never
// the system's description of a transfer that failed.
TEST(FailureTextTest, AFailureSaysItsOwnWordsOrTheAppsSentence) {
  EXPECT_EQ(failureText(""), "网络不给力");
  EXPECT_EQ(failureText("频道不存在"), "频道不存在");
  const std::pair<base::Error, const char*> errors[] = {
      {net::makeError(net::kErrorBadServerResponse, "https://127.0.0.1/x", {{"StatusCode", "500"}}), "网络不给力"},
      {net::makeError(net::kErrorNetworkConnectionLost), "网络不给力"},
      {net::makeError(net::kErrorTimedOut), "网络不给力"},
      {base::Error(kTVQResponseErrorDomain, 0, "礼包已领完"), "礼包已领完"},
      {base::Error(kTVQResponseErrorDomain, 0, ""), "网络不给力"},
  };
  for (const auto& [error, words] : errors) EXPECT_EQ(failureText(error), words) << error.localizedDescription;
  EXPECT_EQ(failureText(std::nullopt, "已经签到过了"), "已经签到过了");
  EXPECT_EQ(failureText(std::nullopt, ""), "网络不给力");
  EXPECT_EQ(failureText(std::optional(net::makeError(net::kErrorTimedOut)), "已经签到过了"), "网络不给力");
  // A failure with words for the case it has none.
  EXPECT_EQ(failureText(net::makeError(net::kErrorTimedOut), "加载数据失败"), "加载数据失败");
  EXPECT_EQ(failureText("", "抽奖失败"), "抽奖失败");
}

// Two sentences said together read as one.
TEST(FailureTextTest, JoinedSentencesReadAsOne) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"网络不给力", "评论已存入草稿箱", "网络不给力，评论已存入草稿箱"},
      {"请求失败。", "评论已存入草稿箱", "请求失败，评论已存入草稿箱"},
      {"发言太快了！", "评论已存入草稿箱", "发言太快了，评论已存入草稿箱"},
      {"Too fast. ", "评论已存入草稿箱", "Too fast，评论已存入草稿箱"},
      {"", "评论已存入草稿箱", "评论已存入草稿箱"},
      {"网络不给力。", "", "网络不给力"},
  };
  for (const auto& [first, second, joined] : cases) EXPECT_EQ(joinedSentences(first, second), joined);
}

}  // namespace
