// A client's bytes to the lottery push server, as it reads a subscription: the request line and
// header lines with their limits, UTF-8, the query (round or topic and channel, percent-encoded),
// the round looked up in the store, then what the client sends after subscribing. The server
// runs once on a free port of 127.0.0.1 over the services' store; each input is one connection
// that sends the input, ends its sending and reads what the server answers until it closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_target.h"
#include "fuzz/services_shell.h"
#include "services/lottery_push_server.h"

namespace fuzz_lottery_subscribe {

services::LotteryPushServer& server() {
  static std::unique_ptr<services::LotteryPushServer> started = [] {
    base::Error error;
    auto made = services::LotteryPushServer::start(*fuzz::runningServices().context, "127.0.0.1", 0, {}, &error);
    if (!made) {
      std::fprintf(stderr, "the lottery push server did not start: %s\n", error.debugDescription().c_str());
      std::abort();
    }
    return made;
  }();
  return *started;
}

// A connection to the server, or -1. A call interrupted by a signal (libFuzzer's timer) goes on.
int connectTo(unsigned short port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    if (error == EINTR) {
      // The connection is still being made: wait for it.
      pollfd ready{fd, POLLOUT, 0};
      while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
      }
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    }
    if (error != 0) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

// Sends everything, then ends the sending; false when the server closed first.
bool sendAll(int fd, const std::uint8_t* data, std::size_t size) {
  for (std::size_t sent = 0; sent < size;) {
    ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return ::shutdown(fd, SHUT_WR) == 0;
}

// What the server sends until it closes.
std::string receiveAll(int fd) {
  std::string answer;
  char bytes[4096];
  for (;;) {
    ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return answer;
    answer.append(bytes, static_cast<std::size_t>(n));
  }
}

}  // namespace fuzz_lottery_subscribe

KESTREL_FUZZ_SET_UP(lottery_subscribe) { fuzz_lottery_subscribe::server(); }

KESTREL_FUZZ_TARGET(lottery_subscribe) {
  const int fd = fuzz_lottery_subscribe::connectTo(fuzz_lottery_subscribe::server().port());
  if (fd < 0) {
    std::perror("connecting to the lottery push server");
    std::abort();
  }
  fuzz_lottery_subscribe::sendAll(fd, data, size);
  const std::string answer = fuzz_lottery_subscribe::receiveAll(fd);
  ::close(fd);
  fuzz::note(answer.substr(0, answer.find("\r\n\r\n")));
  return 0;
}
