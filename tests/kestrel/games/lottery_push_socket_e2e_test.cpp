// The lottery push socket client against kestrel-services' push server: the subscription,
// the round's state and its change, a refusal followed by the server's close, reads gathered
// into chunks with characters kept whole, overlong lines and chunks refused, and disconnects
// reported.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/games/data/tvq_lotterty_data_source.h"
#include "platform/base/config.h"
#include "services/lottery_push_server.h"
#include "tests/kestrel/games/lottery_test_support.h"
#include "tests/support/fixture.h"

namespace {

using PushSource = TVQLottertyDataSource;
using PushMessages = std::vector<std::optional<std::string>>;

class LotteryPushSocketTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    services.start(root());
  }
  void TearDown() override {
    services.stop();
    KestrelTest::TearDown();
  }
  // A source of the configured push server subscribed with `query`, noting messages and
  // disconnects.
  std::shared_ptr<PushSource> subscribe(const std::string& query) {
    auto source = PushSource::initWithConfiguredServer();
    EXPECT_TRUE(source);
    if (!source) return nullptr;
    source->didDisconnectBlock = [this](const std::optional<base::Error>& error) { disconnects.push_back(error); };
    source->startConnectWithSuburl(query, [this](const std::optional<std::string>& m) { messages.push_back(m); });
    return source;
  }
  // The "lottery_status" of each message so far ("" for one that is no such JSON).
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (const auto& message : messages) {
      auto json = nlohmann::json::parse(message.value_or(""), nullptr, false);
      out.push_back(json.is_object() ? json.value("lottery_status", "") : "");
    }
    return out;
  }

  test::LotteryServices services;
  PushMessages messages;
  std::vector<std::optional<base::Error>> disconnects;
};

TEST_F(LotteryPushSocketTest, SubscribesGetsTheStateAndItsChangeAndReportsTheServersClose) {
  auto source = subscribe("round=1");
  ASSERT_TRUE(source);
  EXPECT_EQ(source->subscriptionRequest(),
            "GET /sub/?round=1 HTTP/1.1\r\nUser-Agent: iOS\r\nHost: 127.0.0.1:" +
                std::to_string(services.running->lotteryPush().port()) +
                "\r\nAccept: */*\r\n\r\ncontent-Type: application/json\r\n");
  ASSERT_TRUE(runUntil([&] { return messages.size() == 1; }));
  EXPECT_EQ(states(), (std::vector<std::string>{"1"}));
  services.setRound(test::LotteryServices::Round::Ended);
  services.running->lotteryPush().checkNow();
  ASSERT_TRUE(runUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(states(), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(disconnects.empty());

  // The topic form names the round as its channel; a round the server lacks is refused with a
  // reason, and the server's close is reported without an error.
  messages.clear();
  auto unknown = PushSource::initWithConfiguredServer();
  unknown->didDisconnectBlock = [this](const std::optional<base::Error>& error) { disconnects.push_back(error); };
  unknown->startConnectWithTopic("lottery", "99", [this](const std::optional<std::string>& m) {
    messages.push_back(m);
  });
  ASSERT_TRUE(runUntil([&] { return disconnects.size() == 1; }));
  ASSERT_EQ(messages.size(), 1u);
  auto refusal = nlohmann::json::parse(messages[0].value_or(""), nullptr, false);
  EXPECT_EQ(refusal.value("code", 0), 404);
  EXPECT_FALSE(disconnects[0]) << "a peer close carries no error";
  EXPECT_FALSE(unknown->asyncSocket());

  // Once the server is gone, the subscribed source hears of it, and a new connect is refused.
  unsigned short port = services.running->lotteryPush().port();
  services.running->lotteryPush().stop();
  ASSERT_TRUE(runUntil([&] { return disconnects.size() == 2; }));
  auto refused = PushSource::initWithHost("127.0.0.1", port);
  refused->didDisconnectBlock = [this](const std::optional<base::Error>& error) { disconnects.push_back(error); };
  refused->startConnectWithSuburl("round=1", nullptr);
  ASSERT_TRUE(runUntil([&] { return disconnects.size() == 3; }));
  EXPECT_TRUE(disconnects[2].has_value());
}

TEST_F(LotteryPushSocketTest, WithoutAPushServerConfiguredThereIsNoSource) {
  for (const char* address : {"", "http://127.0.0.1:80/", "tcp://127.0.0.1", "tcp://127.0.0.1:99999"}) {
    base::Config::set(std::string("service.") + PushSource::kPushService, address);
    EXPECT_FALSE(PushSource::initWithConfiguredServer()) << address;
  }
}

// Reads fed to a subscribed source one at a time, as its socket would deliver them.
struct PushReadsCase {
  const char* name;
  std::vector<std::string> reads;
  PushMessages expected;
  std::optional<long> refusal;  // the error code when the connection is refused
};

TEST_F(LotteryPushSocketTest, GathersReadsIntoChunksKeepsCharactersWholeAndRefusesOverlongInput) {
  const std::string longest(PushSource::kMaxLineBytes, 'x');
  const std::vector<PushReadsCase> cases = {
      {"message split across reads", {"id:7\r\n{\"st", "atus\":1}\r", "\n\r\n"}, {"{\"status\":1}"}, {}},
      {"character split across reads", {"\xE4\xB8", "\x80等\r\n\r\n"}, {"一等"}, {}},
      {"two chunks and a partial one", {"a\r\n\r\nb\r\n", "\r\nc\r\n"}, {"a", "b"}, {}},
      {"four lines yield the last", {"a\r\nb\r\nc\r\nd\r\n\r\n"}, {"d"}, {}},
      {"invalid UTF-8 gives nothing", {"\xFF\xFE\r\n\r\n"}, {std::nullopt}, {}},
      {"a line at the limit passes", {longest, "\r\n\r\n"}, {longest}, {}},
      {"a line over the limit in one read", {longest + "y\r\n\r\n"}, {}, PushSource::kLineTooLong},
      {"a line over the limit across reads", {"ok\r\n\r\n", longest, "y"}, {"ok"}, PushSource::kLineTooLong},
      {"a chunk over the limit", std::vector<std::string>(9, longest + "\r\n"), {}, PushSource::kChunkTooLong},
  };
  auto& server = services.running->lotteryPush();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    disconnects.clear();
    auto source = subscribe("round=1");
    ASSERT_TRUE(runUntil([&] { return messages.size() == 1; })) << "subscribed";
    messages.clear();
    for (const auto& read : c.reads) {
      if (!source->asyncSocket()) break;
      source->socketDidRead(*source->asyncSocket(), read, 0);
    }
    EXPECT_EQ(messages, c.expected);
    if (c.refusal) {
      ASSERT_EQ(disconnects.size(), 1u);
      ASSERT_TRUE(disconnects[0].has_value());
      EXPECT_EQ(disconnects[0]->code, *c.refusal);
      EXPECT_FALSE(source->asyncSocket());
    } else {
      EXPECT_TRUE(disconnects.empty());
      ASSERT_TRUE(source->asyncSocket());
      source->closeConnect();
    }
    EXPECT_TRUE(runUntil([&] { return server.openConnections() == 0; })) << "the server sees the connection end";
    EXPECT_EQ(disconnects.size(), c.refusal ? 1u : 0u) << "closeConnect reports nothing";
  }
}

}  // namespace
