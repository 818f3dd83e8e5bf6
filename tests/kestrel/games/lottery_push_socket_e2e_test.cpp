// The lottery push socket client against a loopback plain-TCP server in the
// test: the subscription request, messages gathered across reads with
// characters kept whole, overlong lines and chunks refused, and disconnects
// reported.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "kestrel/games/data/tvq_lotterty_data_source.h"
#include "tests/support/fixture.h"

namespace {

using PushSource = TVQLottertyDataSource;
using PushMessages = std::vector<std::optional<std::string>>;

// Accepts one client, reads its subscription request, writes `pushes`, then
// closes when `closeAfterPushes`, else waits for the client to close. Every
// wait is bounded.
class LoopbackPushServer {
public:
  LoopbackPushServer(std::vector<std::string> pushes, bool closeAfterPushes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), length) !=
            0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address),
                      &length) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
    thread_ = std::thread([this, pushes = std::move(pushes), closeAfterPushes] {
      serve(pushes, closeAfterPushes);
    });
  }
  ~LoopbackPushServer() {
    if (thread_.joinable())
      thread_.join();
    ::close(listener_);
  }
  std::string request() {
    std::lock_guard lock(mutex_);
    return request_;
  }

  std::uint16_t port = 0;
  std::atomic<bool> requestRead{false};
  std::atomic<bool> clientClosed{false};

private:
  static bool ready(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 10'000) == 1;
  }
  void serve(const std::vector<std::string> &pushes, bool closeAfterPushes) {
    if (!ready(listener_))
      return;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
      return;
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char bytes[4096];
    while (request().find("content-Type: application/json\r\n") ==
               std::string::npos &&
           ready(client)) {
      auto got = ::recv(client, bytes, sizeof bytes, 0);
      if (got <= 0)
        break;
      std::lock_guard lock(mutex_);
      request_.append(bytes, static_cast<std::size_t>(got));
    }
    requestRead = true;
    for (const auto &push : pushes)
      ::send(client, push.data(), push.size(), MSG_NOSIGNAL);
    while (!closeAfterPushes && ready(client)) {
      if (::recv(client, bytes, sizeof bytes, 0) <= 0) {
        clientClosed = true;
        break;
      }
    }
    ::close(client);
  }

  int listener_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::string request_;
};

class LotteryPushSocketTest : public test::KestrelTest {
protected:
  // A source subscribed to `server`, noting messages and disconnects.
  std::shared_ptr<PushSource> subscribe(LoopbackPushServer &server,
                                        const std::string &query = "a=1&b=2") {
    auto source = PushSource::initWithHost("127.0.0.1", server.port);
    source->didDisconnectBlock =
        [this](const std::optional<base::Error> &error) {
          disconnects.push_back(error);
        };
    source->startConnectWithSuburl(
        query,
        [this](const std::optional<std::string> &m) { messages.push_back(m); });
    return source;
  }

  PushMessages messages;
  std::vector<std::optional<base::Error>> disconnects;
};

TEST_F(LotteryPushSocketTest,
       SubscribesPassesPushedMessagesAndReportsTheServersClose) {
  std::uint16_t closedPort = 0;
  {
    LoopbackPushServer server(
        {"id:1\r\n{\"prize\":\"一等奖\"}\r\n\r\n", "only\r\n\r\n"}, true);
    ASSERT_NE(server.port, 0);
    closedPort = server.port;
    auto source = subscribe(server);
    ASSERT_TRUE(runUntil([&] { return !disconnects.empty(); }));
    EXPECT_EQ(
        server.request(),
        "GET /sub/?a=1&b=2 HTTP/1.1\r\nUser-Agent: iOS\r\nHost: 127.0.0.1:" +
            std::to_string(server.port) +
            "\r\nAccept: */*\r\n\r\ncontent-Type: application/json\r\n");
    EXPECT_EQ(messages, (PushMessages{"{\"prize\":\"一等奖\"}", "only"}));
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_FALSE(disconnects[0]) << "a peer close carries no error";
    EXPECT_FALSE(source->asyncSocket());
  }

  // A refused connect (the server is gone) is reported too, with its error.
  disconnects.clear();
  auto refused = PushSource::initWithHost("127.0.0.1", closedPort);
  refused->didDisconnectBlock =
      [this](const std::optional<base::Error> &error) {
        disconnects.push_back(error);
      };
  refused->startConnectWithSuburl("q", nullptr);
  ASSERT_TRUE(runUntil([&] { return !disconnects.empty(); }));
  ASSERT_EQ(disconnects.size(), 1u);
  EXPECT_TRUE(disconnects[0].has_value());
}

// Reads fed to a subscribed source one at a time, as its socket would deliver
// them.
struct PushReadsCase {
  const char *name;
  std::vector<std::string> reads;
  PushMessages expected;
  std::optional<long> refusal; // the error code when the connection is refused
};

TEST_F(LotteryPushSocketTest,
       GathersReadsIntoChunksKeepsCharactersWholeAndRefusesOverlongInput) {
  const std::string longest(PushSource::kMaxLineBytes, 'x');
  const std::vector<PushReadsCase> cases = {
      {"message split across reads",
       {"id:7\r\n{\"st", "atus\":1}\r", "\n\r\n"},
       {"{\"status\":1}"},
       {}},
      {"character split across reads",
       {"\xE4\xB8", "\x80等\r\n\r\n"},
       {"一等"},
       {}},
      {"two chunks and a partial one",
       {"a\r\n\r\nb\r\n", "\r\nc\r\n"},
       {"a", "b"},
       {}},
      {"four lines yield the last", {"a\r\nb\r\nc\r\nd\r\n\r\n"}, {"d"}, {}},
      {"invalid UTF-8 gives nothing", {"\xFF\xFE\r\n\r\n"}, {std::nullopt}, {}},
      {"a line at the limit passes", {longest, "\r\n\r\n"}, {longest}, {}},
      {"a line over the limit in one read",
       {longest + "y\r\n\r\n"},
       {},
       PushSource::kLineTooLong},
      {"a line over the limit across reads",
       {"ok\r\n\r\n", longest, "y"},
       {"ok"},
       PushSource::kLineTooLong},
      {"a chunk over the limit",
       std::vector<std::string>(9, longest + "\r\n"),
       {},
       PushSource::kChunkTooLong},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPushServer server({}, false);
    ASSERT_NE(server.port, 0);
    messages.clear();
    disconnects.clear();
    auto source = subscribe(server);
    ASSERT_TRUE(runUntil([&] { return server.requestRead.load(); }));
    for (const auto &read : c.reads) {
      if (!source->asyncSocket())
        break;
      source->socketDidRead(*source->asyncSocket(), read, 0);
    }
    EXPECT_EQ(messages, c.expected);
    if (c.refusal) {
      ASSERT_EQ(disconnects.size(), 1u);
      ASSERT_TRUE(disconnects[0].has_value());
      EXPECT_EQ(disconnects[0]->code, *c.refusal);
      EXPECT_FALSE(source->asyncSocket());
      EXPECT_TRUE(runUntil([&] { return server.clientClosed.load(); }))
          << "the server sees the connection end";
    } else {
      EXPECT_TRUE(disconnects.empty());
      ASSERT_TRUE(source->asyncSocket());
      source->closeConnect();
      EXPECT_TRUE(runUntil([&] { return server.clientClosed.load(); }));
      EXPECT_TRUE(disconnects.empty()) << "closeConnect reports nothing";
    }
  }
}

} // namespace
