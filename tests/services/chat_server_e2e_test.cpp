// The chat server: the login and role list check the account's token, the websocket binds a
// socket to the account its guid was issued to and lets it act only as that account's roles,
// and frames that are too large, malformed or too many close the socket.
#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

// The token that the chat test account accepts; sent with any other account, login is refused.
constexpr const char* kChatTestToken = "3f2a9c1e-7b4d-4e8a-9c6f-1d2e3f4a5b6c";

class ChatServerTest : public KestrelServicesTest {
 protected:
  // Posts the JSON labeled as text/xml, expects HTTP 200, and parses without throwing, so a body
  // that is not JSON yields a discarded value.
  json chatPost(const std::string& service, const std::string& path, const json& body) {
    auto response = post(service, path, body.dump(2), {{"Content-Type", "text/xml"}});
    EXPECT_EQ(response.status, 200) << response.error;
    return json::parse(response.body, nullptr, false);
  }
  // Returns an empty string when ret is not "ok", so a refused login still gives a value that can
  // be sent as a guid.
  std::string guid(const std::string& account = "kestrel-chat-test", const std::string& token = kChatTestToken) {
    auto reply = chatPost("chat-login", "applogin", {{"account", account}, {"token", token}});
    return reply["ret"] == "ok" ? reply["data"]["guid"].get<std::string>() : std::string();
  }
  // Sends one action and reads its reply.
  json act(rawclient::WebSocketClient& client, const std::string& action, const json& data) {
    EXPECT_TRUE(client.send(json{{"action", action}, {"data", data}}.dump(), true));
    std::string frame;
    bool binary = false;
    // A failed read, such as after the server closes the socket, returns a null json, so the field
    // checks fail instead of throwing.
    if (!client.read(frame, binary)) return json();
    return json::parse(frame, nullptr, false);
  }
  void connect(rawclient::WebSocketClient& client) {
    ASSERT_TRUE(client.connect(webSocketUrl("chat", ""))) << client.error();
  }
};

TEST_F(ChatServerTest, LoginAndRoleListAnswerOnlyTheAccountsOwnToken) {
  auto login = chatPost("chat-login", "applogin", {{"account", "kestrel-chat-test"}, {"token", kChatTestToken}});
  ASSERT_EQ(login["ret"], "ok");
  EXPECT_EQ(login["data"]["szHost"], "127.0.0.1");
  // The port in the login reply must match the chat service's own base address, so clients are
  // sent back to this same server.
  EXPECT_EQ("https://127.0.0.1:" + std::to_string(login["data"]["nPort"].get<int>()) + "/",
            services->baseAddress("chat"));

  auto roles = chatPost("chat-roles", "",
                        {{"account", "kestrel-chat-test"}, {"token", kChatTestToken}, {"action", "queryAccountRoleList"}});
  ASSERT_EQ(roles["ret"], "ok");
  // The account has roles on two servers; the first has at least two roles and the second has one.
  ASSERT_EQ(roles["data"].size(), 2u);
  EXPECT_EQ(roles["data"][0]["server_id"], "3001");
  EXPECT_EQ(roles["data"][0]["role_list"][1]["role_name"], "夜雨听竹");
  EXPECT_EQ(roles["data"][1]["role_list"].size(), 1u);

  struct Case {
    const char* name;
    const char* service;
    std::string body;
    const char* ret;
  } refusals[] = {
      {"another account's token", "chat-login",
       json{{"account", "kestrel-chat-other"}, {"token", kChatTestToken}}.dump(), "账号或令牌错误"},
      {"no token", "chat-roles", json{{"account", "kestrel-chat-test"}, {"action", "queryAccountRoleList"}}.dump(),
       "账号或令牌错误"},
      {"token as a number", "chat-login", json{{"account", "kestrel-chat-test"}, {"token", 7}}.dump(),
       "账号或令牌错误"},
      {"another action", "chat-roles",
       json{{"account", "kestrel-chat-test"}, {"token", kChatTestToken}, {"action", "dropRoles"}}.dump(), "参数错误"},
      {"no JSON", "chat-login", "account=kestrel-chat-test", "参数错误"},
      {"an array", "chat-roles", "[]", "参数错误"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    // Only chat-login uses the applogin path; chat-roles is posted to the service root.
    auto response = post(c.service, std::string(c.service) == "chat-login" ? "applogin" : "", c.body);
    // Refusals still return HTTP 200; the reason is carried in ret.
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(json::parse(response.body, nullptr, false)["ret"], c.ret);
  }
}

TEST_F(ChatServerTest, ASocketActsOnlyAsTheAccountItsGuidWasIssuedTo) {
  rawclient::WebSocketClient client(services->caCertificatePath());
  connect(client);
  // Nothing before the login.
  auto early = act(client, "set_account_name", {{"game", "九渊"}, {"rolename", "风起青萍"}, {"serverid", "3001"}});
  EXPECT_EQ(early["code"], 1);
  EXPECT_EQ(early["msg"], "请先登录");
  EXPECT_EQ(early["action"], "result_set_account_name");

  // Another account's guid is no way in as the test account.
  auto otherGuid = guid("kestrel-chat-other", "8d0e6b2f-1c3a-4f5e-a7b9-0c1d2e3f4a5b");
  // A guid issued to another account cannot log in as the test account, even when the request
  // names the test account.
  auto posing = act(client, "login_member", {{"game", "九渊"}, {"guid", otherGuid}, {"account", "kestrel-chat-test"}});
  EXPECT_EQ(posing["code"], 1);
  auto member = act(client, "login_member", {{"game", "九渊"}, {"guid", guid()}, {"account", "kestrel-chat-test"}});
  EXPECT_EQ(member["code"], 0);

  struct Case {
    const char* name;
    const char* action;
    json data;
    const char* msg;
  } refusals[] = {
      {"another account's role", "set_account_name",
       {{"game", "九渊"}, {"rolename", "墨染流年"}, {"serverid", "3001"}}, "角色不存在"},
      {"the own role on another server", "set_account_name",
       {{"game", "九渊"}, {"rolename", "风起青萍"}, {"serverid", "3002"}}, "角色不存在"},
      {"the sync of another account", "enable_app_sync", {{"account", "kestrel-chat-other"}, {"enable", 1}}, "无权操作"},
      {"a push sent by a client", "add_friend", {{"name", "x"}}, "未知操作"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    auto reply = act(client, c.action, c.data);
    // Every refusal keeps the socket open and answers with code 1 and its own message, so the next
    // case can use the same client.
    EXPECT_EQ(reply["code"], 1);
    EXPECT_EQ(reply["msg"], c.msg);
  }

  // The own role, then the sync: the reply, then one push per friend of the role.
  EXPECT_EQ(act(client, "set_account_name", {{"game", "九渊"}, {"rolename", "夜雨听竹"}, {"serverid", "3001"}})["code"], 0);
  // Sync needs the role set just above; its reply comes first, then the pushes.
  auto sync = act(client, "enable_app_sync", {{"game", "九渊"}, {"account", "kestrel-chat-test"}, {"enable", 1}});
  EXPECT_EQ(sync["code"], 0);
  EXPECT_EQ(sync["data"]["msg"], "已开启游戏消息接收");
  std::string frame;
  // binary starts true, so the check after the read shows that the read itself cleared it for a
  // text frame.
  bool binary = true;
  ASSERT_TRUE(client.read(frame, binary));
  EXPECT_FALSE(binary);
  auto push = json::parse(frame);
  EXPECT_EQ(push["action"], "add_friend");
  EXPECT_EQ(push["data"], (json{{"name", "月下独酌"}, {"game", "九渊"}, {"group", "好友"}, {"serverid", "3001"}}));
}

TEST_F(ChatServerTest, OversizedMalformedAndFloodingFramesCloseTheSocket) {
  struct Case {
    const char* name;
    std::string frame;
    int code;
  } cases[] = {
      {"too large", json{{"action", "login_member"}, {"data", {{"guid", std::string(9000, 'x')}}}}.dump(), 1009},
      {"not JSON", "{nope", 1007},
      {"an array", "[]", 1007},
      {"no data", R"({"action":"login_member"})", 1007},
      {"data not an object", R"({"action":"login_member","data":"x"})", 1007},
      {"action not plain", R"({"action":"../x","data":{}})", 1007},
      {"action a number", R"({"action":7,"data":{}})", 1007},
  };
  // Each bad frame gets a new connection, because the server closes the socket on it: 1009
  // (message too big) for the oversized frame and 1007 (invalid payload) for malformed content.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rawclient::WebSocketClient client(services->caCertificatePath());
    connect(client);
    ASSERT_TRUE(client.send(c.frame, true));
    std::string data;
    bool binary = false;
    EXPECT_FALSE(client.read(data, binary));
    EXPECT_EQ(client.closeCode(), c.code);
  }
  rawclient::WebSocketClient chatty(services->caCertificatePath());
  connect(chatty);
  std::string data;
  bool binary = false;
  // Thirty-one frames sent back to back are enough to trip the flood limit. The loop then drains
  // any replies until the close, which carries 1008, the policy-violation code.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(chatty.send(R"({"action":"nothing","data":{}})"));
  while (chatty.read(data, binary)) {
  }
  EXPECT_EQ(chatty.closeCode(), 1008);
}

}  // namespace
