// Connections that try to starve a service, all from 127.0.0.1 as every client here is: a crowd
// of silent sockets or idle websockets beyond an address's share gives way to a newcomer, so a
// normal request is answered on every service (the lottery's push server too) while the crowd is
// still held, not once the server's time-outs have cleared it; a websocket reader that never
// reads is closed once its queue is full, and others are served.
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "services/core/http_server.h"
#include "tests/services/loopback_socket.h"
#include "tests/services/services_fixture.h"

namespace connections_test {

using test::KestrelServicesTest;

// The port of "https://127.0.0.1:41234/" or "tcp://127.0.0.1:41234".
unsigned short portOf(const std::string& address) {
  auto colon = address.rfind(':');
  return static_cast<unsigned short>(std::stoi(address.substr(colon + 1)));
}

// A connection from 127.0.0.1 whose reads give up after ten seconds.
int connectLocally(unsigned short port) {
  int fd = test::connectTo(port);
  timeval timeout{10, 0};
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return fd;
}

// What the lottery's push server first answers a subscription (up to its first chunk).
std::string subscribe(unsigned short port) {
  int fd = connectLocally(port);
  if (fd < 0) return "";
  const std::string request = "GET /sub/?round=1 HTTP/1.1\r\nHost: a\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char bytes[4096];
  for (ssize_t got; answer.find("\r\n\r\n") == std::string::npos && (got = ::recv(fd, bytes, sizeof bytes, 0)) > 0;) {
    answer.append(bytes, static_cast<size_t>(got));
  }
  ::close(fd);
  return answer;
}

// `count` connections from 127.0.0.1 that send nothing; closed when it goes.
struct SilentCrowd {
  SilentCrowd(unsigned short port, int count) {
    for (int i = 0; i < count; ++i) {
      if (int fd = connectLocally(port); fd >= 0) fds.push_back(fd);
    }
  }
  ~SilentCrowd() {
    for (int fd : fds) ::close(fd);
  }
  // The connections the server still holds open (it has neither closed them nor written).
  size_t stillHeld() const {
    size_t held = 0;
    char byte;
    for (int fd : fds) held += ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    return held;
  }
  std::vector<int> fds;
};

TEST_F(KestrelServicesTest, EveryServiceAnswersANormalRequestBesideTwoHundredSilentLocalSockets) {
  for (const auto& [service, address] : services->addresses()) {
    SCOPED_TRACE(service);
    const bool push = address.starts_with("tcp://");
    SilentCrowd crowd(portOf(push ? address : address.substr(0, address.size() - 1)), 200);
    EXPECT_EQ(crowd.fds.size(), 200u);
    if (push) {  // the lottery's push server: a subscription is answered
      EXPECT_NE(subscribe(portOf(address)).find("lottery_status"), std::string::npos);
    } else {
      auto answer = get(service, "");
      EXPECT_NE(answer.status, 0) << answer.error;
    }
    // Answered beside the crowd: a server that served the newcomer only once its time-outs had
    // closed the silent connections would hold none of them now.
    EXPECT_GT(crowd.stillHeld(), 0u);
  }
}

TEST_F(KestrelServicesTest, IdleWebSocketsBeyondAnAddressesShareGiveWayToANewcomer) {
  const int crowd = services::HttpServer::kConnectionsPerAddress + 8;
  for (const auto& [service, path] : {std::pair<std::string, std::string>{"danmaku", "danmaku/ws/20038"}, {"test-plain", "ws/echo"}}) {
    SCOPED_TRACE(service);
    std::vector<std::unique_ptr<rawclient::WebSocketClient>> idle;
    for (int i = 0; i < crowd; ++i) {
      idle.push_back(std::make_unique<rawclient::WebSocketClient>(services->caCertificatePath()));
      ASSERT_TRUE(idle.back()->connect(webSocketUrl(service, path))) << i << ": " << idle.back()->error();
    }
    // Idle websockets never time out: only giving way to the newcomer lets it be answered.
    EXPECT_NE(get(service, "").status, 0);
  }
}

// A client that sends and never reads once grew the echo service by 200 MB a second.
TEST_F(KestrelServicesTest, AWebSocketReaderThatFallsBehindIsClosedAndOthersAreServed) {
  const std::string frame(1024 * 1024, 'x');
  for (const char* service : {"test-plain", "test"}) {
    SCOPED_TRACE(service);
    rawclient::WebSocketClient deaf(services->caCertificatePath());
    ASSERT_TRUE(deaf.connect(webSocketUrl(service, "ws/echo"))) << deaf.error();
    int sent = 0;
    while (sent < 48 && deaf.send(frame)) ++sent;
    // What the kernel buffers hold, and the queue's 4 MiB, then the server lets go.
    EXPECT_LT(sent, 48);
    rawclient::WebSocketClient other(services->caCertificatePath());
    ASSERT_TRUE(other.connect(webSocketUrl(service, "ws/echo"))) << other.error();
    ASSERT_TRUE(other.send("still here"));
    std::string echoed;
    bool binary = false;
    ASSERT_TRUE(other.read(echoed, binary));
    EXPECT_EQ(echoed, "still here");
  }
}

}  // namespace connections_test
