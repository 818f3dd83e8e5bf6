// The chat server's two HTTP requests: what each completion gets for every kind of reply
// (the error texts the players see), and the requests' form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_api.h"
#include "kestrel/core/network/tvq_game_parameters_manager.h"
#include "platform/base/config.h"
#include "tests/support/fixture.h"
#include "tests/support/services.h"

namespace {

using nlohmann::json;

// Each test gets a fresh set of services under the fixture's root, and each role-list call goes
// through the same helper, which waits for the completion before returning.
class ChatRequestsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // The services are started after the base SetUp, and the ASSERT ends the test early if they
    // failed to start.
    services = test::startServices(root());
    ASSERT_TRUE(services);
  }
  // The flag tells "never called" apart from "called with nothing", and the two optionals keep a
  // reply and an error apart, so a case can check each on its own.
  struct Outcome {
    bool called = false;
    std::optional<json> reply;
    std::optional<base::Error> error;
  };
  // The completion copies both of its arguments, and the run loop turns until it fires; EXPECT is
  // used here because gtest's ASSERT can only sit in a function returning void.
  Outcome roleList() {
    Outcome outcome;
    TVQGameChatAPI::requestRoleListServerWithParam(nullptr, [&](const auto& reply, const auto& error) {
      outcome = {true, reply, error};
    });
    EXPECT_TRUE(runUntil([&] { return outcome.called; }));
    return outcome;
  }
  std::unique_ptr<services::KestrelServices> services;
};

TEST_F(ChatRequestsTest, EveryKindOfReplyReachesTheCompletionWithItsError) {
  struct Case {
    const char* name;
    std::string body;
    std::string type;
    bool hasReply;
    long code;  // 0: no error
    const char* text;
  } cases[] = {
      {"ok without data", R"({"ret":"ok"})", "application/json", true, 0, ""},
      {"refused with a text", R"({"ret":"账号不存在"})", "text/html", true, 0, ""},
      {"an object without ret", R"({"data":[]})", "application/json", true, 3, ""},
      {"a JSON value that is no object", "[1,2]", "text/plain", true, 3, ""},
      {"an empty body", "", "text/html", false, 2, "网络错误，请稍候重试。"},
      {"a body that is no JSON", "<html>maintenance</html>", "text/html", false, 2, "系统返回错误，请稍候重试。"},
      // A server error page is still the server's answer, not a transfer failure.
      {"no JSON with status 502", "Bad Gateway", "text/plain&status=502", false, 2, "系统返回错误，请稍候重试。"},
  };
  // Each case points the role-list address at the test service's reply endpoint with the body
  // URL-encoded; in the last case the type text carries an extra query pair, giving
  // "...&type=text/plain&status=502".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Config::set("service.chat-roles", services->baseAddress("test") + "reply?body=" +
                                                TVQGameParametersManager::urlEncodedString(c.body) + "&type=" + c.type);
    auto outcome = roleList();
    EXPECT_EQ(outcome.reply.has_value(), c.hasReply);
    // A parsed object that has a ret is no error even when ret refuses, so the player's text
    // arrives through the reply.
    if (c.code == 0) {
      EXPECT_FALSE(outcome.error) << outcome.error->debugDescription();
      continue;
    }
    // Code 3 comes with a reply that parsed but is no object with a ret; code 2 comes when there
    // is no reply, and each carries the text the player sees.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "ATDDomain");
    EXPECT_EQ(outcome.error->code, c.code);
    EXPECT_EQ(outcome.error->localizedDescription, c.text);
  }

  // A transfer that gets no reply at all hands on its own error.
  base::Config::set("service.chat-roles", "https://127.0.0.1:1/");
  // Nothing listens on port 1, so the transfer itself fails and its own error, outside ATDDomain,
  // reaches the completion.
  auto refused = roleList();
  EXPECT_FALSE(refused.reply);
  ASSERT_TRUE(refused.error);
  EXPECT_NE(refused.error->domain, "ATDDomain");
}

TEST_F(ChatRequestsTest, TheRequestsCarryThePrettyBodyAsTextXmlToTheConfiguredAddresses) {
  // The body's account follows this setting, so the fields are read from the configuration when
  // the request is built.
  base::Config::set("chat.account", "someone-else");
  auto request = TVQGameChatAPI::requestWithFields(TVQGameChatAPI::roleListAddress(), TVQGameChatAPI::roleListFields());
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, services->baseAddress("chat-roles"));
  EXPECT_EQ(request.headers.get("Content-Type"), "text/xml");
  EXPECT_EQ(request.headers.get("User-Agent"), "any-value");
  EXPECT_DOUBLE_EQ(request.timeoutInterval, 10);
  // A newline shows the body is pretty-printed, and a 36-character token fits a UUID's text form
  // (32 hex digits and 4 dashes).
  EXPECT_NE(request.body.find('\n'), std::string::npos);
  auto body = json::parse(request.body);
  EXPECT_EQ(body["account"], "someone-else");
  EXPECT_EQ(body["action"], "queryAccountRoleList");
  EXPECT_EQ(body["token"].get<std::string>().size(), 36u);
  EXPECT_EQ(TVQGameChatAPI::loginAddress(), services->baseAddress("chat-login") + "applogin");

  // Without configured services the one chat host answers on its two ports.
  base::Config::set("service.chat-login", "");
  base::Config::set("service.chat-roles", "");
  base::Config::set("chat.host", "chat.example");
  EXPECT_EQ(TVQGameChatAPI::loginAddress(), "http://chat.example:3114/applogin");
  EXPECT_EQ(TVQGameChatAPI::roleListAddress(), "http://chat.example:9003");
}

// These values come from the test account the services are seeded with: two role-list entries, the
// first holding two roles.
TEST_F(ChatRequestsTest, TheTestAccountLogsInAndListsItsRoles) {
  std::optional<json> login;
  TVQGameChatAPI::requestLoginServerWithParam(nullptr, [&](const auto& reply, const auto&) { login = reply.value_or(json()); });
  ASSERT_TRUE(runUntil([&] { return login.has_value(); }));
  EXPECT_EQ((*login)["ret"], "ok");
  EXPECT_EQ((*login)["data"]["guid"].get<std::string>().size(), 36u);
  EXPECT_TRUE((*login)["data"]["nPort"].is_number());

  auto roles = roleList();
  ASSERT_TRUE(roles.reply);
  EXPECT_EQ((*roles.reply)["ret"], "ok");
  ASSERT_EQ((*roles.reply)["data"].size(), 2u);
  EXPECT_EQ((*roles.reply)["data"][0]["role_list"].size(), 2u);

  // Another token for the same account is refused with the server's text.
  base::Config::set("chat.token", "00000000-0000-0000-0000-000000000000");
  auto refused = roleList();
  ASSERT_TRUE(refused.reply);
  EXPECT_EQ((*refused.reply)["ret"], "账号或令牌错误");
  // The refusal travels in ret with no error, like the "refused with a text" case above.
  EXPECT_FALSE(refused.error);
}

}  // namespace
