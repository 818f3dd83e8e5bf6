// The danmaku service: the seeded list of a sample video, a new item from a logged-in player
// echoed to the video's live subscribers with the sender's account, refusals of unsigned,
// anonymous and malformed requests, and the live channel closing on frames it does not take.
#include <nlohmann/json.hpp>

#include "services/core/community_sign.h"
#include "tests/services/services_fixture.h"

namespace {

using nlohmann::json;
using test::KestrelServicesTest;
using Form = std::map<std::string, std::string>;

// The signature is computed over the fields before "_sign" is added and depends on the method
// name, so a form signed for "list" is not valid for "create"; the form is taken by value, so the
// caller's copy stays unsigned.
Form signedForm(Form form, const std::string& method) {
  form["_sign"] = services::communitySignature(form, method, false);
  return form;
}

// Parsing with exceptions off turns a malformed reply into a discarded value, so a bad body fails
// the assertions below instead of throwing out of the test.
json body(const rawclient::Response& response) { return json::parse(response.body, nullptr, false); }

TEST_F(KestrelServicesTest, DanmakuListAndCreateEchoToTheVideosSubscribers) {
  auto list = body(postForm("danmaku", "danmaku/list", signedForm({{"res_id", "20038"}}, "list")));
  ASSERT_EQ(list["code"], 1) << list.dump();
  // The sample video 20038 is seeded with at least 30 items, each carrying the six keys checked
  // next.
  ASSERT_GE(list["data"].size(), 30u);
  const auto& first = list["data"][0];
  for (const char* key : {"id", "t", "mode", "content", "fc", "uid"}) EXPECT_TRUE(first.contains(key)) << key;
  // An unknown video yields an empty list, not an error code.
  EXPECT_EQ(body(postForm("danmaku", "danmaku/list", signedForm({{"res_id", "nobody"}}, "list")))["data"], json::array());

  // Both subscribers connect before anything is created, so the push for 20038 can only reach the
  // watcher of that video.
  rawclient::WebSocketClient watcher(services->caCertificatePath()), other(services->caCertificatePath());
  ASSERT_TRUE(watcher.connect(webSocketUrl("danmaku", "danmaku/ws/20038"))) << watcher.error();
  ASSERT_TRUE(other.connect(webSocketUrl("danmaku", "danmaku/ws/20039"))) << other.error();

  // The time is sent as the text "3.25" and must come back as the number 3.25.
  Form sent = {{"_token", "seed-token-player1"}, {"content", "好看！"}, {"res_id", "20038"}, {"t", "3.25"}};
  auto created = body(postForm("danmaku", "danmaku/create", signedForm(sent, "create")));
  ASSERT_EQ(created["code"], 1) << created.dump();

  // Reading the live frame comes after the create call has already returned success.
  std::string frame;
  bool binary = true;
  ASSERT_TRUE(watcher.read(frame, binary));
  auto pushed = json::parse(frame);
  EXPECT_EQ(pushed["code"], 1);
  ASSERT_EQ(pushed["data"].size(), 1u);
  // The sender is named by the account behind "seed-token-player1", not by any field in the form.
  EXPECT_EQ(pushed["data"][0]["uid"], "player1");
  EXPECT_EQ(pushed["data"][0]["content"], "好看！");
  EXPECT_EQ(pushed["data"][0]["t"], 3.25);
  EXPECT_EQ(pushed["data"][0]["id"], created["data"]["id"]);

  // The other video's subscriber heard nothing: the next item for its own video comes first.
  sent["res_id"] = "20039";
  ASSERT_EQ(body(postForm("danmaku", "danmaku/create", signedForm(sent, "create")))["code"], 1);
  ASSERT_TRUE(other.read(frame, binary));
  // Ids are decimal strings that rise by one, so if create returned "41", the other video's next
  // item must be "42"; had "41" leaked to this subscriber, it would be read first and fail.
  EXPECT_EQ(json::parse(frame)["data"][0]["id"], std::to_string(std::stoll(created["data"]["id"].get<std::string>()) + 1));
}

TEST_F(KestrelServicesTest, DanmakuRefusesWhatItMustNotKeep) {
  // Each case differs from this valid form in one field, so its code points at that field alone.
  const Form good = {{"_token", "seed-token-player1"}, {"content", "hi"}, {"res_id", "20038"}, {"t", "1"}};
  struct Case {
    const char* name;
    Form form;
    bool sign;
    int code;
  } cases[] = {
      {"unsigned", good, false, 0},
      {"no login", [&] { auto f = good; f.erase("_token"); return f; }(), true, -90001},
      {"unknown token", [&] { auto f = good; f["_token"] = "forged"; return f; }(), true, -90001},
      {"empty text", [&] { auto f = good; f["content"] = "  "; return f; }(), true, 0},
      {"text too long", [&] { auto f = good; f["content"] = std::string(400, 'x'); return f; }(), true, 0},
      {"time not a number", [&] { auto f = good; f["t"] = "soon"; return f; }(), true, 0},
      {"negative time", [&] { auto f = good; f["t"] = "-1"; return f; }(), true, 0},
      {"time not finite", [&] { auto f = good; f["t"] = "inf"; return f; }(), true, 0},
      {"video id with a slash", [&] { auto f = good; f["res_id"] = "../x"; return f; }(), true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The unsigned case posts the form as it is, without "_sign".
    auto reply = body(postForm("danmaku", "danmaku/create", c.sign ? signedForm(c.form, "create") : c.form));
    EXPECT_EQ(reply["code"], c.code) << reply.dump();
  }
  // A list request carrying an extra field and signed for "create" does not match its signature,
  // and is answered with code 0.
  auto list = body(postForm("danmaku", "danmaku/list", signedForm({{"res_id", "20038"}, {"x", "1"}}, "create")));
  EXPECT_EQ(list["code"], 0);
}

// The expected close codes are the standard ones for unsupported data (1003), an invalid payload
// (1007) and a message too big (1009).
TEST_F(KestrelServicesTest, LiveDanmakuClosesOnFramesItDoesNotTake) {
  struct Case {
    const char* name;
    std::string frame;
    bool binary;
    int code;
  } cases[] = {
      {"binary", std::string("\x01\x02", 2), true, 1003},
      {"not JSON", "{nope", false, 1007},
      {"too large", "{\"a\":\"" + std::string(5000, 'x') + "\"}", false, 1009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh client for each case, since every case ends with the server closing the connection.
    rawclient::WebSocketClient client(services->caCertificatePath());
    ASSERT_TRUE(client.connect(webSocketUrl("danmaku", "danmaku/ws/20038"))) << client.error();
    ASSERT_TRUE(client.send(c.frame, c.binary));
    std::string data;
    bool binary = false;
    // The read fails because the server closes instead of answering, and the close code and reason
    // are what is left to check.
    EXPECT_FALSE(client.read(data, binary));
    EXPECT_EQ(client.closeCode(), c.code);
    EXPECT_FALSE(client.closeReason().empty());
  }
  // Well-formed frames are let be, up to the rate limit.
  rawclient::WebSocketClient chatty(services->caCertificatePath());
  ASSERT_TRUE(chatty.connect(webSocketUrl("danmaku", "danmaku/ws/20038")));
  // Twenty-one empty JSON objects are well-formed, so the close that follows comes from their
  // number alone, with code 1008.
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(chatty.send("{}"));
  std::string data;
  bool binary = false;
  EXPECT_FALSE(chatty.read(data, binary));
  EXPECT_EQ(chatty.closeCode(), 1008);
  EXPECT_EQ(chatty.closeReason(), "too many frames");
}

}  // namespace
