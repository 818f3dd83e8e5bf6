/*
 * Checks the loopback HTTP server and the default user agent capture that relies on it. The server
 * answers each request with its own User-Agent value as a plain-text body and closes silently on
 * input that is not HTTP. Starting on a port another socket already holds leaves the server idle
 * with a bind error, and the capture then yields an empty agent. A successful capture contains the
 * bundle name, leaves the server idle afterwards, and gives the same agent on every later call.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kestrel/security/token/default_user_agent.h"
#include "kestrel/security/token/http_server.h"
#include "platform/base/config.h"
#include "platform/base/sandbox.h"
#include "tests/support/fixture.h"

namespace {

// A loopback socket that sends one request and reads the whole answer.
std::string exchange(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Without this five-second receive timeout, a server that never closed would hang the read loop;
  // with it, the loop ends with whatever arrived.
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  // A failed connect leaves the reply empty, just as a server that closes without answering does.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

class UserAgentTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    // Port 0 lets the system pick a free port, so tests must read server->port() after start()
    // rather than assume a number.
    base::Config::set("token.user_agent_port", "0");
  }
};

TEST_F(UserAgentTest, ServerAnswersWithTheRequestsUserAgent) {
  auto server = HTTPServer::sharedHTTPServer();
  server->start();
  ASSERT_EQ(server->state(), HTTPServer::Running);
  ASSERT_GT(server->port(), 0);

  struct Case {
    std::string request;
    std::string expected;
  };
  // Content-Length 13 is the length of "Probe/2.0 (x)". A lower-case header name is still expected
  // to match. The non-ASCII agent and the missing header both give an empty body with length 0.
  const Case cases[] = {
      {"GET /any/path?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Probe/2.0 (x)\r\n\r\n",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 13\r\nContent-Type: text/plain\r\n\r\nProbe/2.0 (x)"},
      {"GET / HTTP/1.1\r\nuser-agent: 浏览器\r\n\r\n",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n"},
      {"GET / HTTP/1.0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n"},
      {"not http at all\r\n\r\n", ""},  // closed without an answer
  };
  for (const auto& c : cases) EXPECT_EQ(exchange(server->port(), c.request), c.expected) << c.request;

  server->stop();
  EXPECT_EQ(server->state(), HTTPServer::Idle);
  EXPECT_EQ(server->port(), 0);
}

TEST_F(UserAgentTest, StartOnATakenPortFails) {
  int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 binds a free loopback port, and getsockname reads that port back so the config sends
  // the server onto a port this socket already listens on.
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
  base::Config::set("token.user_agent_port", std::to_string(ntohs(address.sin_port)));

  auto server = HTTPServer::sharedHTTPServer();
  server->start();
  EXPECT_EQ(server->state(), HTTPServer::Idle);
  ASSERT_TRUE(server->lastError());
  EXPECT_EQ(*server->lastError(), base::Error("HTTPServerError", 0, "Unable to bind socket to address."));
  // The capture gives up at once: no user agent.
  EXPECT_EQ(DefaultUserAgent::sharedDefaultUserAgent()->userAgent(), "");
  ::close(other);
}

TEST_F(UserAgentTest, CaptureLearnsTheClientsDefaultUserAgentOnce) {
  auto capturer = DefaultUserAgent::sharedDefaultUserAgent();
  std::string agent = capturer->userAgent();
  EXPECT_NE(agent.find(base::Sandbox::bundleInfo().bundleName), std::string::npos) << agent;
  EXPECT_EQ(HTTPServer::sharedHTTPServer()->state(), HTTPServer::Idle);  // only up while capturing
  // The second call returns the same agent, which shows the capture is not run again.
  EXPECT_EQ(capturer->userAgent(), agent);
  EXPECT_EQ(capturer->userAgentWithHardwareVersion(),
            agent + " " + UIDeviceHardware::platform() + "/" + UIDeviceHardware::systemVersion());
  EXPECT_FALSE(UIDeviceHardware::platform().empty());
  // Each byte becomes two upper-case hex digits, so 0x0a, 0xff gives "0AFF".
  EXPECT_EQ(NSDataHex::hexString({0x0a, 0xff}), "0AFF");
}

}  // namespace
