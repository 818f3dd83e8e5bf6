// Injected faults and the websocket endpoints of kestrel-services.
#include <chrono>
#include <future>

#include <nlohmann/json.hpp>

#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;

TEST_F(KestrelServicesTest, InjectedFaultsLastForTheirCountThenGo) {
  // Through the admin endpoint: two replies fail, the third is sound again.
  auto set = adminPost("test", "_admin/fault?service=test-plain&kind=status&count=2&value=503");
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(get("test-plain", "echo").status, 503);
  EXPECT_EQ(get("test-plain", "echo").status, 503);
  EXPECT_EQ(get("test-plain", "echo").status, 200);
  EXPECT_EQ(get("test", "echo").status, 200);  // another service is untouched

  using Kind = services::Fault::Kind;
  services->injectFault("test", {Kind::ContentType, 1, "text/html"});
  auto typed = get("test", "reply");
  EXPECT_EQ(typed.header("content-type"), "text/html");

  services->injectFault("test", {Kind::InvalidJson, 1, ""});
  auto invalid = get("test", "reply?body=%7B%22a%22%3A1%7D");
  EXPECT_EQ(invalid.status, 200);
  EXPECT_TRUE(json::parse(invalid.body, nullptr, false).is_discarded());

  // A fault's own body over a byte range is answered whole: the range no longer describes it.
  for (Kind kind : {Kind::Refuse, Kind::InvalidJson}) {
    services->injectFault("misc", {kind, 1, ""});
    auto refused = get("misc", "activity/package.zip", {{"Range", "bytes=4-9"}});
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.header("content-range"), "");
    EXPECT_NE(refused.body.find("\"code\""), std::string::npos) << refused.body;
  }

  // A refusal is the message in the code/msg envelope, or a whole body of another shape.
  services->injectFault("test", {Kind::Refuse, 1, "维护中"});
  EXPECT_EQ(json::parse(get("test", "reply").body, nullptr, false), (json{{"code", 0}, {"msg", "维护中"}}));
  services->injectFault("test", {Kind::Refuse, 1, R"({"status": 0, "tips": ""})"});
  EXPECT_EQ(json::parse(get("test", "reply").body, nullptr, false), (json{{"status", 0}, {"tips", ""}}));

  services->injectFault("test", {Kind::Truncate, 1, ""});
  auto truncated = get("test", "reply?body=0123456789");
  EXPECT_FALSE(truncated.error.empty());
  EXPECT_NE(truncated.body, "0123456789");

  services->injectFault("test", {Kind::Delay, 1, "0.3"});
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));

  // A release lets a held reply go at once, and drops what is left of the delay.
  services->injectFault("test", {Kind::Delay, 2, "60"});
  before = std::chrono::steady_clock::now();
  auto held = std::async(std::launch::async, [this] { return get("test", "reply").status; });
  ASSERT_EQ(held.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(adminPost("test", "_admin/release").status, 200);
  EXPECT_EQ(held.get(), 200);
  EXPECT_EQ(get("test", "reply").status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));

  auto after = get("test", "reply?body=0123456789");
  EXPECT_EQ(after.status, 200);
  EXPECT_EQ(after.header("content-type"), "application/json");
  EXPECT_EQ(after.body, "0123456789");

  EXPECT_EQ(adminPost("test", "_admin/fault?kind=explode").status, 400);
  EXPECT_EQ(adminPost("test", "_admin/fault?kind=status&value=abc").status, 400);
  EXPECT_EQ(adminPost("test", "_admin/fault?service=nobody&kind=truncate").status, 404);
}

TEST_F(KestrelServicesTest, WebSocketEchoesAndClosesWhenAsked) {
  rawclient::WebSocketClient secure(services->caCertificatePath());
  ASSERT_TRUE(secure.connect(webSocketUrl("test", "ws/echo"))) << secure.error();
  std::string data;
  bool binary = true;
  ASSERT_TRUE(secure.send("你好"));
  ASSERT_TRUE(secure.read(data, binary));
  EXPECT_EQ(data, "你好");
  EXPECT_FALSE(binary);
  const std::string bytes("\x00\xff\x10", 3);
  ASSERT_TRUE(secure.send(bytes, true));
  ASSERT_TRUE(secure.read(data, binary));
  EXPECT_EQ(data, bytes);
  EXPECT_TRUE(binary);
  ASSERT_TRUE(secure.send("close:4001:going away now"));
  EXPECT_FALSE(secure.read(data, binary));
  EXPECT_EQ(secure.closeCode(), 4001);
  EXPECT_EQ(secure.closeReason(), "going away now");

  // An injected close-ws fault turns the next frame into a close.
  services->injectFault("test-plain", {services::Fault::Kind::CloseWebSocket, 1, "1013"});
  rawclient::WebSocketClient plain;
  ASSERT_TRUE(plain.connect(webSocketUrl("test-plain", "ws/echo"))) << plain.error();
  ASSERT_TRUE(plain.send("hello"));
  EXPECT_FALSE(plain.read(data, binary));
  EXPECT_EQ(plain.closeCode(), 1013);

  rawclient::WebSocketClient again;
  ASSERT_TRUE(again.connect(webSocketUrl("test-plain", "ws/echo")));
  ASSERT_TRUE(again.send("hello"));
  ASSERT_TRUE(again.read(data, binary));
  EXPECT_EQ(data, "hello");

  // An injected delay-ws fault holds the next frame back; the frames behind it keep their order.
  services->injectFault("test-plain", {services::Fault::Kind::DelayWebSocket, 1, "0.3"});
  auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(again.send("first"));
  ASSERT_TRUE(again.send("second"));
  ASSERT_TRUE(again.read(data, binary));
  EXPECT_EQ(data, "first");
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
  ASSERT_TRUE(again.read(data, binary));
  EXPECT_EQ(data, "second");

  // A release lets a frame held for ten minutes go at once, as it does a held reply.
  services->injectFault("test-plain", {services::Fault::Kind::DelayWebSocket, 1, "600"});
  ASSERT_TRUE(again.send("held"));
  auto held = std::async(std::launch::async, [&again] {
    std::string frame;
    bool isBinary = false;
    return again.read(frame, isBinary) ? frame : std::string("nothing");
  });
  ASSERT_EQ(held.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(adminPost("test", "_admin/release").status, 200);
  ASSERT_EQ(held.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(held.get(), "held");
}

}  // namespace
