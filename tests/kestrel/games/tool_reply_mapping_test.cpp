// How the activity server's status reply reaches the tools tab, and which action each type sends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/games/data/game_web_address.h"
#include "kestrel/games/data/tvq_game_tool_data_source.h"

namespace {

using nlohmann::json;
using MappingSource = TVQGameToolDataSource;
using MappingOutcome = std::pair<long long, std::optional<std::string>>;

// Each row feeds one raw reply to statusOfReply and expects a status and optional message. An
// outer status of 1 means the call was carried out, so the inner data status is returned: -3
// becomes -1, "5" as a string gives 5, and an empty data object gives 0. The inner message comes
// back only with 307. Outer -5 passes through with its tips. Any other refusal becomes 400.
TEST(ToolReplyMapping, StatusRepliesMapToTheCallersStatusAndMessage) {
  const struct {
    const char* reply;
    MappingOutcome expected;
  } cases[] = {
      {R"({"status": 1, "data": {"status": -3, "msg": "冻结"}})", {-1, std::nullopt}},
      {R"({"status": 1, "data": {"status": 0, "msg": "正常"}})", {0, std::nullopt}},
      {R"({"status": "1", "data": {"status": "5"}})", {5, std::nullopt}},
      {R"({"status": 1, "data": {"status": 307, "msg": "暂不支持"}})", {307, "暂不支持"}},
      {R"({"status": 1, "data": {"status": 307}})", {307, std::nullopt}},
      {R"({"status": 1, "data": {}})", {0, std::nullopt}},
      // A carried-out call without its state fails instead of leaving the caller waiting.
      {R"({"status": 1, "data": "frozen"})", {400, "数据出错"}},
      {R"({"status": 1})", {400, "数据出错"}},
      {R"({"status": -5, "tips": "登录失效"})", {-5, "登录失效"}},
      {R"({"status": 2, "tips": "繁忙"})", {400, "繁忙"}},
      {R"({"tips": "?"})", {400, "?"}},
      // A refusal says the server's words whichever field they came under, else the app's.
      {R"({"status": 2, "tips": ""})", {400, "网络不给力"}},
      {R"({"status": 0})", {400, "网络不给力"}},
      {R"({"status": 0, "msg": "维护中"})", {400, "维护中"}},
      {R"({"code": 0, "message": "繁忙"})", {400, "繁忙"}},
      {R"([1, 2])", {400, "数据出错"}},
      {R"("text")", {400, "数据出错"}},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE attaches the raw reply to any failure, so a failing row in the loop can be told
    // apart from the others.
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(MappingSource::statusOfReply(json::parse(c.reply)), c.expected);
  }
}

// Only types 0, 1 and 2 map to an action; 3 and -1 give an empty optional, so a type outside that
// range sends nothing.
TEST(ToolReplyMapping, ActionTypesSendTheirActionAndOthersNone) {
  EXPECT_EQ(MappingSource::actionOfType(0), "freeze");
  EXPECT_EQ(MappingSource::actionOfType(1), "unfreeze");
  EXPECT_EQ(MappingSource::actionOfType(2), "kickaccount");
  EXPECT_FALSE(MappingSource::actionOfType(3));
  EXPECT_FALSE(MappingSource::actionOfType(-1));
}

// The accepted cases show the scheme match ignores case and surrounding spaces. The refused ones
// show that any other scheme is rejected, as are a host path with no scheme, the empty string and
// the near miss "httpx".
TEST(ToolReplyMapping, OnlyHttpAndHttpsAddressesOpenAWebPage) {
  for (const char* yes : {"http://a.example/x", "HTTPS://a.example", "  https://a.example/  "}) {
    EXPECT_TRUE(GameWebAddress::isWebPageAddress(yes)) << yes;
  }
  for (const char* no : {"javascript:alert(1)", "file:///etc/passwd", "vesko://tool", "a.example/page", "", "httpx://a"}) {
    EXPECT_FALSE(GameWebAddress::isWebPageAddress(no)) << no;
  }
}

}  // namespace
