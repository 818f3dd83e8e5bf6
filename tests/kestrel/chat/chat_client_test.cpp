// The forms of the chat server's messages the client reads: a code as a number, a numeric text
// or absent; a refusal's notice; what is ignored.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/chat/net/tvq_game_chat_client.h"
#include "platform/ui/components/progress_hud.h"
#include "platform/ui/window/window.h"
#include "tests/support/fixture.h"

namespace {

using nlohmann::json;

class ChatClientTest : public test::KestrelTest {};

TEST_F(ChatClientTest, PushesAreDispatchedByCodeAndEverythingElseIsIgnored) {
  // The window is made key and visible so that refusal notices have a view to show on, and the
  // checks look them up on it.
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
  window->makeKeyAndVisible();
  // Messages are fed straight into receiveMessage, so the client is never connected to this
  // address.
  auto client = TVQGameChatClient::initWithUrlString("http://127.0.0.1:1");
  std::vector<std::string> heard;
  // Each dispatch records the action with its data, so one entry means exactly one delivery.
  client->onReceiveAction("add_friend", {}, [&](const std::string& action, const json& push) {
    heard.push_back(action + ":" + push.value("data", json()).dump());
  });
  // binary sends the text as a binary frame; notice is the expected label of the notice, empty
  // when none shows.
  struct Case {
    const char* name;
    std::string message;
    bool binary;
    bool dispatched;
    const char* notice;
  } cases[] = {
      {"code 0", R"({"code":0,"action":"add_friend","data":1})", false, true, ""},
      {"no code", R"({"action":"add_friend","data":2})", false, true, ""},
      {"code as text", R"({"code":"0","action":"add_friend","data":3})", false, true, ""},
      {"refused", R"({"code":"1","msg":"好友已满","action":"add_friend","data":4})", false, false, "好友已满"},
      {"refused without msg", R"({"code":2,"action":"add_friend"})", false, false, "网络不给力"},
      {"binary", R"({"code":0,"action":"add_friend","data":5})", true, false, ""},
      {"no JSON", "add_friend", false, false, ""},
      {"no object", "[0]", false, false, ""},
      {"nobody listens", R"({"action":"del_friend"})", false, false, ""},
      {"a reply nobody waits for", R"({"action":"result_"})", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // Each case starts with no notice on the window, so the check sees only that case's notice.
    ui::ProgressHUD::hideHUDForView(window, false);
    client->receiveMessage(c.message, c.binary);
    EXPECT_EQ(heard.size(), c.dispatched ? 1u : 0u);
    auto hud = ui::ProgressHUD::HUDForView(window);
    // A missing notice counts as empty text.
    EXPECT_EQ(hud ? hud->labelText().value_or("") : "", c.notice);
  }
  // A long refusal is the notice's detail text.
  ui::ProgressHUD::hideHUDForView(window, false);
  // The long message appears as the notice's detail text instead of its label.
  client->receiveMessage(R"({"code":1,"msg":"服务器正在维护中，请稍后再试一次吧","action":"x"})", false);
  auto hud = ui::ProgressHUD::HUDForView(window);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->detailsLabelText(), "服务器正在维护中，请稍后再试一次吧");
}

}  // namespace
