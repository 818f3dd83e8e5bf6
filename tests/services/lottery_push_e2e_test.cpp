// The lottery's plain-TCP push server: a subscription answered with the round's state and its
// changes, and the bad input it refuses (overlong lines and requests, bad UTF-8, requests that are
// no subscription, floods after it, slow and silent clients, too many connections).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "services/lottery_push_server.h"
#include "tests/services/services_fixture.h"

namespace {

using services::LotteryPushServer;

// A raw client of the push server; every wait is bounded.
class PushClient {
 public:
  explicit PushClient(unsigned short port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~PushClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  void send(const std::string& bytes) {
    if (fd_ >= 0) ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void subscribe(const std::string& query) {
    send("GET /sub/?" + query + " HTTP/1.1\r\nUser-Agent: test\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n");
  }
  // The next message: the JSON line of the next whole chunk; nullopt at the end or after 10 s.
  std::optional<nlohmann::json> next() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      if (auto end = buffer_.find("\r\n\r\n"); end != std::string::npos) {
        std::string chunk = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        auto line = chunk.find("\r\n");
        return nlohmann::json::parse(chunk.substr(line == std::string::npos ? 0 : line + 2), nullptr, false);
      }
      if (!readSome(deadline)) return std::nullopt;
    }
  }
  // Whether the server ends the connection (after any further chunks) within 10 s.
  bool closedByServer() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (readSome(deadline)) {
    }
    return ended_;
  }

 private:
  bool readSome(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0 || ended_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1) return false;
    char bytes[4096];
    auto got = ::recv(fd_, bytes, sizeof bytes, 0);
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(bytes, static_cast<std::size_t>(got));
    return true;
  }
  int fd_ = -1;
  bool ended_ = false;
  std::string buffer_;
};

class LotteryPushTest : public test::KestrelServicesTest {
 protected:
  unsigned short pushPort() { return services->lotteryPush().port(); }
  void endRound() {
    services->context().store().run("UPDATE lottery_rounds SET closes = ? WHERE id = 1",
                                    {services->context().now() - 1});
  }
  // A second push server over the same state, with limits of the test's own.
  std::unique_ptr<LotteryPushServer> serverWith(const services::LotteryPushLimits& limits) {
    auto server = LotteryPushServer::start(services->context(), "127.0.0.1", 0, limits);
    EXPECT_TRUE(server);
    return server;
  }
};

TEST_F(LotteryPushTest, ASubscriptionGetsTheRoundsStateAndEachChange) {
  EXPECT_EQ(services->addresses().at(services::kLotteryPushService),
            "tcp://127.0.0.1:" + std::to_string(pushPort()));
  PushClient byRound(pushPort()), byTopic(pushPort());
  byRound.subscribe("round=1");
  // The client's topic form, with the body line it sends after the header block.
  byTopic.send("GET /sub/?topic=lottery&channel=1 HTTP/1.1\r\nHost: x\r\n\r\ncontent-Type: application/json\r\n");
  for (auto* client : {&byRound, &byTopic}) {
    auto first = client->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (nlohmann::json{{"type", "lottery_status"}, {"round", 1}, {"stage", "spring"},
                                      {"lottery_status", "1"}, {"winners", 0}}));
  }
  services->lotteryPush().checkNow();  // nothing changed: nothing pushed
  endRound();
  services->lotteryPush().checkNow();
  for (auto* client : {&byRound, &byTopic}) {
    auto change = client->next();
    ASSERT_TRUE(change);
    EXPECT_EQ((*change)["lottery_status"], "2");
  }
}

TEST_F(LotteryPushTest, BadRequestsAreRefusedWithAReasonAndTheConnectionEnds) {
  const std::string tail = " HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    bool subscribedFirst;
  } cases[] = {
      {"request line over the limit", "GET /sub/?round=1&x=" + std::string(LotteryPushServer::kLongestLine, 'a'), 431,
       false},
      {"header over the limit", "GET /sub/?round=1 HTTP/1.1\r\n" + std::string(5, ' ') +
                                    [] {
                                      std::string lines;
                                      while (lines.size() <= LotteryPushServer::kLargestRequest) lines += "X-A: b\r\n";
                                      return lines;
                                    }(),
       431, false},
      {"not UTF-8", "GET /sub/?round=1" + std::string(" HTTP/1.1\r\nX-Name: \xFF\xFE") + "\r\n\r\n", 400, false},
      {"no subscription", "GET / HTTP/1.1\r\n\r\n", 400, false},
      {"another method", "POST /sub/?round=1" + tail, 400, false},
      {"a round that is no number", "GET /sub/?round=1%3B" + tail, 400, false},
      {"another topic", "GET /sub/?topic=news&channel=1" + tail, 400, false},
      {"an unknown round", "GET /sub/?round=99" + tail, 404, false},
      {"a flood after the subscription",
       "GET /sub/?round=1" + tail + std::string(LotteryPushServer::kMostTrailingBytes + 1, 'z'), 413, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushClient client(pushPort());
    ASSERT_TRUE(client.connected());
    client.send(c.bytes);
    if (c.subscribedFirst) {
      auto state = client.next();
      ASSERT_TRUE(state);
      EXPECT_EQ((*state)["type"], "lottery_status");
    }
    auto refusal = client.next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ((*refusal)["type"], "error");
    EXPECT_EQ((*refusal)["code"], c.code);
    EXPECT_FALSE((*refusal)["msg"].get<std::string>().empty());
    EXPECT_TRUE(client.closedByServer());
  }
  // The server serves on.
  PushClient after(pushPort());
  after.subscribe("round=1");
  EXPECT_TRUE(after.next());
}

TEST_F(LotteryPushTest, SlowAndSilentClientsAreTimedOut) {
  auto server = serverWith({.subscribeSeconds = 0.2});
  PushClient silent(server->port()), slow(server->port());
  slow.send("GET /sub/?rou");
  for (auto* client : {&silent, &slow}) {
    auto refusal = client->next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ((*refusal)["code"], 408);
    EXPECT_TRUE(client->closedByServer());
  }
}

// A newcomer beyond the server's places, or beyond its address's share, takes the place of the
// connection idle longest, subscribed or not: subscribers once kept every newcomer out.
TEST_F(LotteryPushTest, ANewcomerTakesThePlaceOfTheConnectionIdleLongest) {
  auto server = serverWith({.connections = 2, .perAddress = 8});
  PushClient waiting(server->port()), subscribed(server->port());
  subscribed.subscribe("round=1");
  ASSERT_TRUE(subscribed.next());
  PushClient newcomer(server->port());
  EXPECT_TRUE(waiting.closedByServer());
  newcomer.subscribe("round=1");
  ASSERT_TRUE(newcomer.next());
  // Every place held by a subscriber: the one caught up longest ago gives way.
  PushClient later(server->port());
  EXPECT_TRUE(subscribed.closedByServer());
  later.subscribe("round=1");
  ASSERT_TRUE(later.next());

  // One address at its share: its own connection idle longest gives way.
  auto narrow = serverWith({.connections = 8, .perAddress = 1});
  PushClient first(narrow->port());
  first.subscribe("round=1");
  ASSERT_TRUE(first.next());
  PushClient second(narrow->port());
  EXPECT_TRUE(first.closedByServer());
  second.subscribe("round=1");
  auto state = second.next();
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["type"], "lottery_status");
}

}  // namespace
