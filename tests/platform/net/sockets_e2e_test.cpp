// The websocket and TCP clients against kestrel-services.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/run_loop.h"
#include "platform/net/errors.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/url.h"
#include "platform/net/web_socket.h"
#include "tests/platform/net/services_fixture.h"

namespace {

// Turns each websocket callback into a string in arrival order, so a test can compare the whole
// sequence at once.
struct SocketLog : net::WebSocketDelegate {
  std::vector<std::string> events;  // in order: "open", "text:…", "data:…", "pong:…", "fail", "close:code:reason:clean"
  std::optional<base::Error> error;
  bool offMain = false;
  void note(std::string event) {
    // The flag stays true once any callback arrives off the main thread.
    offMain = offMain || !base::RunLoop::isMainThread();
    events.push_back(std::move(event));
  }
  void webSocketDidOpen(net::WebSocket& socket) override {
    note("open");
    // The state must already be Open when the open callback runs. Likewise, it must already be
    // Closed when the fail callback runs.
    EXPECT_EQ(socket.readyState(), net::WebSocket::Open);
  }
  void webSocketDidReceiveMessage(net::WebSocket&, const std::string& message, bool binary) override {
    note((binary ? "data:" : "text:") + message);
  }
  void webSocketDidFail(net::WebSocket& socket, const base::Error& e) override {
    error = e;
    note("fail");
    EXPECT_EQ(socket.readyState(), net::WebSocket::Closed);
  }
  void webSocketDidClose(net::WebSocket&, int code, const std::string& reason, bool clean) override {
    note("close:" + std::to_string(code) + ":" + reason + ":" + (clean ? "clean" : "unclean"));
  }
  void webSocketDidReceivePong(net::WebSocket&, const std::string& payload) override { note("pong:" + payload); }
};

class SocketsTest : public test::NetServicesTest {
 protected:
  // Pumps the run loop until at least `count` events have arrived, and returns false if that never
  // happens.
  bool waitFor(const SocketLog& log, size_t count) {
    return runUntil([&] { return log.events.size() >= count; });
  }
};

TEST_F(SocketsTest, WebSocketEchoesTextAndBinaryOverWsAndWss) {
  // The same exchange runs over plain ws and over TLS wss.
  for (const char* service : {"test-plain", "test"}) {
    SCOPED_TRACE(service);
    auto log = std::make_shared<SocketLog>();
    auto socket = net::WebSocket::create(webSocketURL(service, "ws/echo"));
    socket->setDelegate(log);
    EXPECT_EQ(socket->readyState(), net::WebSocket::Connecting);
    // send returns false until the socket is open.
    EXPECT_FALSE(socket->send("too early"));
    socket->open();
    ASSERT_TRUE(waitFor(*log, 1));
    ASSERT_EQ(log->events[0], "open") << (log->error ? log->error->debugDescription() : "");
    std::string binary("\x00\xff\x10", 3);
    EXPECT_TRUE(socket->send("弹幕 hello"));
    EXPECT_TRUE(socket->sendData(binary));
    EXPECT_TRUE(socket->sendPing("p"));
    // Four events are expected: open, both echoes and the pong.
    ASSERT_TRUE(waitFor(*log, 4));
    // Messages come back in order; the pong may overtake the echoes.
    std::erase(log->events, "pong:p");
    EXPECT_EQ(log->events, (std::vector<std::string>{"open", "text:弹幕 hello", "data:" + binary}));

    // close switches to Closing at once, and from then on sends are refused.
    socket->close(1000, "bye");
    EXPECT_EQ(socket->readyState(), net::WebSocket::Closing);
    EXPECT_FALSE(socket->send("after close"));
    // After the pong is erased three events remain, so the fourth is the close report.
    ASSERT_TRUE(waitFor(*log, 4));
    // The report carries the peer's answer to our close frame (this server echoes the code only).
    EXPECT_EQ(log->events[3], "close:1000::clean");
    EXPECT_EQ(socket->readyState(), net::WebSocket::Closed);
    EXPECT_FALSE(log->offMain);
  }
}

TEST_F(SocketsTest, WebSocketReportsAServerCloseAndDoesNotReconnect) {
  auto log = std::make_shared<SocketLog>();
  auto socket = net::WebSocket::create(webSocketURL("test", "ws/echo"));
  socket->setDelegate(log);
  socket->open();
  ASSERT_TRUE(waitFor(*log, 1));
  // This text makes the echo service close the connection itself, with code 4001 and the rest as
  // the reason.
  socket->send("close:4001:going away now");
  ASSERT_TRUE(waitFor(*log, 2));
  EXPECT_EQ(log->events[1], "close:4001:going away now:clean");
  EXPECT_EQ(socket->readyState(), net::WebSocket::Closed);
  socket->open();  // once only: a closed socket stays closed
  // A predicate that is never true makes runUntil just pump for 0.1 s, catching any late reconnect
  // or report.
  runUntil([] { return false; }, 0.1);
  EXPECT_EQ(log->events.size(), 2u);
  EXPECT_EQ(socket->readyState(), net::WebSocket::Closed);
}

TEST_F(SocketsTest, WebSocketFailuresCloseIt) {
  struct Case {
    std::string url;
    bool trustCA;
    long code;
  };
  // The cases are: an untrusted certificate when the CA is not trusted, an unknown path, a refused
  // connection, an unsupported scheme and an unparsable address. Each must fail before opening.
  const Case cases[] = {
      {webSocketURL("test", "ws/echo"), false, net::kErrorServerCertificateUntrusted},
      {webSocketURL("test-plain", "no/such/socket"), true, net::kErrorBadServerResponse},
      {"ws://127.0.0.1:9/ws", true, net::kErrorCannotConnectToHost},
      {"ftp://127.0.0.1/ws", true, net::kErrorUnsupportedURL},
      {"not an address", true, net::kErrorBadURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The CA setting is changed per case, so only the first case runs without it.
    trustServicesCA(c.trustCA);
    auto log = std::make_shared<SocketLog>();
    auto socket = net::WebSocket::create(c.url);
    socket->setDelegate(log);
    socket->open();
    ASSERT_TRUE(waitFor(*log, 1));
    ASSERT_EQ(log->events[0], "fail");
    EXPECT_EQ(log->error->code, c.code) << log->error->debugDescription();
    EXPECT_EQ(socket->readyState(), net::WebSocket::Closed);
  }
}

TEST_F(SocketsTest, WebSocketDropsAConnectionClosedWhileConnecting) {
  auto log = std::make_shared<SocketLog>();
  auto socket = net::WebSocket::create(webSocketURL("test-plain", "ws/echo"));
  socket->setDelegate(log);
  socket->open();
  // Closing during the handshake sets Closed immediately. The only report is an unclean close with
  // code 1000, and no open follows.
  socket->close();
  EXPECT_EQ(socket->readyState(), net::WebSocket::Closed);
  ASSERT_TRUE(waitFor(*log, 1));
  runUntil([] { return false; }, 0.1);
  EXPECT_EQ(log->events, std::vector<std::string>{"close:1000::unclean"});
}

// Re-arms a read after connecting and after every chunk, so data keeps flowing until the peer
// closes. Only the first chunk is logged, so the events do not depend on how the reply is split.
struct TCPLog : net::TCPSocketDelegate {
  std::vector<std::string> events;
  std::string received;
  std::optional<base::Error> error;
  bool disconnected = false;
  void socketDidConnect(net::TCPSocket& socket, const std::string& host, std::uint16_t) override {
    events.push_back("connect:" + host);
    socket.read(net::TCPSocket::kNoTimeout, 0);
  }
  void socketDidWrite(net::TCPSocket&, long tag) override { events.push_back("wrote:" + std::to_string(tag)); }
  void socketDidRead(net::TCPSocket& socket, const std::string& data, long tag) override {
    if (received.empty()) events.push_back("read:" + std::to_string(tag));
    received += data;
    socket.read(net::TCPSocket::kNoTimeout, 0);
  }
  void socketDidDisconnect(net::TCPSocket&, const std::optional<base::Error>& e) override {
    events.push_back("disconnect");
    error = e;
    disconnected = true;
  }
};

TEST_F(SocketsTest, TCPSocketWritesAndReadsInOrderUntilThePeerCloses) {
  auto url = net::URL::parse(base("test-plain"));
  ASSERT_TRUE(url);
  auto log = std::make_shared<TCPLog>();
  auto socket = net::TCPSocket::create();
  socket->setDelegate(log);
  ASSERT_TRUE(socket->connect(url->host, static_cast<std::uint16_t>(url->effectivePort()), 5));
  // A second connect on a busy socket returns false and leaves the first connection alone.
  EXPECT_FALSE(socket->connect(url->host, 1, 5)) << "one connection at a time";
  // The request is split over two writes, tagged 100 and 101, to check write completions arrive in
  // order. "Connection: close" makes the server hang up after replying, which ends the read loop.
  socket->write("GET /reply?body=pushed HTTP/1.1\r\nHost: " + url->hostAndPort() + "\r\n", 5, 100);
  socket->write("Connection: close\r\n\r\n", 5, 101);
  ASSERT_TRUE(runUntil([&] { return log->disconnected; }));
  EXPECT_EQ(log->events, (std::vector<std::string>{"connect:127.0.0.1", "wrote:100", "wrote:101", "read:0", "disconnect"}));
  EXPECT_EQ(log->received.rfind("HTTP/1.1 200", 0), 0u) << log->received;
  EXPECT_NE(log->received.find("\r\n\r\npushed"), std::string::npos);
  EXPECT_FALSE(log->error);
  EXPECT_TRUE(socket->isDisconnected());
}

TEST_F(SocketsTest, TCPSocketReportsRefusalsAndTimeOuts) {
  auto refused = std::make_shared<TCPLog>();
  auto socket = net::TCPSocket::create();
  socket->setDelegate(refused);
  // connect accepts a refused target; the refusal arrives later through socketDidDisconnect.
  ASSERT_TRUE(socket->connect("127.0.0.1", 9, 5));
  ASSERT_TRUE(runUntil([&] { return refused->disconnected; }));
  EXPECT_EQ(refused->error->code, net::kErrorCannotConnectToHost);

  // Connected, then nothing arrives within the read's time-out.
  auto url = net::URL::parse(base("test-plain"));
  auto quiet = std::make_shared<TCPLog>();
  auto idle = net::TCPSocket::create();
  // Reads once with a 0.2 s time-out and tag 7, and does not re-arm. Since the server sends
  // nothing unasked, the read times out.
  struct Quiet : TCPLog {
    void socketDidConnect(net::TCPSocket& socket, const std::string& host, std::uint16_t) override {
      events.push_back("connect:" + host);
      socket.read(0.2, 7);
    }
  };
  auto log = std::make_shared<Quiet>();
  idle->setDelegate(log);
  ASSERT_TRUE(idle->connect(url->host, static_cast<std::uint16_t>(url->effectivePort()), 5));
  ASSERT_TRUE(runUntil([&] { return log->disconnected; }));
  EXPECT_EQ(log->error->code, net::kErrorTimedOut);

  // disconnect() ends it quietly, once.
  auto closing = std::make_shared<TCPLog>();
  auto mine = net::TCPSocket::create();
  mine->setDelegate(closing);
  ASSERT_TRUE(mine->connect(url->host, static_cast<std::uint16_t>(url->effectivePort()), 5));
  ASSERT_TRUE(runUntil([&] { return !closing->events.empty(); }));
  // A local disconnect must produce exactly one disconnect event and no error.
  mine->disconnect();
  ASSERT_TRUE(runUntil([&] { return closing->disconnected; }));
  runUntil([] { return false; }, 0.1);
  EXPECT_EQ(closing->events, (std::vector<std::string>{"connect:127.0.0.1", "disconnect"}));
  EXPECT_FALSE(closing->error);
}

TEST_F(SocketsTest, TCPSocketsThatEndedByThemselvesLeaveNoDescriptorsBehind) {
  auto openDescriptors = [] {
    size_t count = 0;
    // Counts this process's open descriptors as entries under /proc/self/fd.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  // One round first: what a first connection sets up once stays.
  for (int round = 0; round < 2; ++round) {
    const size_t before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
      auto refused = std::make_shared<TCPLog>();
      auto socket = net::TCPSocket::create();
      socket->setDelegate(refused);
      ASSERT_TRUE(socket->connect("127.0.0.1", 9, 5));
      // The refusal ends the connection's thread; then the socket is let go.
      ASSERT_TRUE(runUntil([&] { return refused->disconnected; }));
      // Called after the refusal has already ended the connection, so the socket is released
      // without a live connection.
      socket->disconnect();
    }
    if (round == 1) {
      // Only the second round is compared, so one-time setup from the first connection is not
      // counted as a leak.
      EXPECT_EQ(openDescriptors(), before);
    }
  }
}

}  // namespace
