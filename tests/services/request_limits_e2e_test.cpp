// The server under load, each check in a child process of its own (a fresh address space to
// measure, descriptor limits that do not touch the test program): memory stays within the
// body budget with several large bodies in flight, the accept loop waits out descriptor
// exhaustion instead of spinning, then serves again, and a crowd of idle and slow clients
// does not keep a normal request waiting, not even from the address that holds them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/base/files.h"
#include "services/core/context.h"
#include "services/core/http_server.h"
#include "services/core/service.h"
#include "services/kestrel_services.h"
#include "tests/services/loopback_socket.h"
#include "tests/support/fixture.h"

namespace {

using test::connectTo;

constexpr std::uint64_t kUploadLimit = 40ull * 1024 * 1024;

// One plain-HTTP service with a small route and an upload route.
struct Probe {
  explicit Probe(const std::string& dir) : context(dir, services::defaultSeedDir()) {
    services::ServiceDefinition definition;
    definition.name = "probe";
    definition.routes = [](services::Router& router, services::Context&) {
      router.get("/ping", [](services::Request&) { return services::Reply::text("pong"); });
      router.post("/upload", [](services::Request& request) { return services::Reply::text(std::to_string(request.body.size())); },
                  services::Limits{.bodyBytes = kUploadLimit});
    };
    service = std::make_unique<services::Service>(definition, context);
    server = services::HttpServer::start(*service, "127.0.0.1", 0, nullptr);
  }
  services::Context context;
  std::unique_ptr<services::Service> service;
  std::unique_ptr<services::HttpServer> server;
};

// Sends a request and reads until the server closes (ten seconds at most).
std::string exchange(int fd, const std::string& request) {
  timeval timeout{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return "";
  std::string reply;
  char chunk[4096];
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<size_t>(n));
  ::close(fd);
  return reply;
}

bool pings(unsigned short port, std::uint32_t from = 0) {
  int fd = connectTo(port, -1, from);
  return fd >= 0 && exchange(fd, "GET /ping HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n").find("pong") !=
                        std::string::npos;
}

long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

int highestDescriptor() {
  int highest = 2;
  for (const auto& name : base::files::list("/proc/self/fd")) highest = std::max(highest, std::atoi(name.c_str()));
  return highest;
}

// Eight clients post `bytes` each at once, with a length or in chunks; the server holds at
// most its body budget of them.
int memoryChild(const std::string& dir, std::uint64_t bytes, bool chunked) {
  Probe probe(dir);
  if (!probe.server) return 10;
  const std::string data(bytes, 'k');
  std::string body = data, header = "POST /upload HTTP/1.1\r\nHost: a\r\nConnection: close\r\n";
  if (chunked) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    body = size + data + "\r\n0\r\n\r\n";
    header += "Transfer-Encoding: chunked\r\n\r\n";
  } else {
    header += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  }
  const long baseline = statusKilobytes("VmRSS");

  struct Client {
    int fd = -1;
    size_t sent = 0;
    std::string reply;
    bool done = false;
  };
  std::vector<Client> clients(8);
  for (auto& client : clients) {
    client.fd = connectTo(probe.server->port());
    if (client.fd < 0) return 11;
    ::fcntl(client.fd, F_SETFL, O_NONBLOCK);
  }
  const size_t total = header.size() + body.size();
  for (int round = 0; round < 100000; ++round) {
    std::vector<pollfd> fds;
    for (auto& client : clients) {
      if (client.done) continue;
      short events = POLLIN;
      if (client.reply.empty() && client.sent < total) events |= POLLOUT;
      fds.push_back({client.fd, events, 0});
    }
    if (fds.empty()) break;
    // A stall, not a slow machine: a loaded one can leave the server a minute behind.
    if (::poll(fds.data(), fds.size(), 60000) <= 0) return 12;
    size_t at = 0;
    for (auto& client : clients) {
      if (client.done) continue;
      const pollfd& fd = fds[at++];
      if (fd.revents & POLLOUT) {
        const std::string& part = client.sent < header.size() ? header : body;
        size_t offset = client.sent < header.size() ? client.sent : client.sent - header.size();
        ssize_t n = ::send(client.fd, part.data() + offset, std::min<size_t>(part.size() - offset, 1 << 20), MSG_NOSIGNAL);
        if (n > 0) client.sent += static_cast<size_t>(n);
      }
      if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
        char chunk[4096];
        ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
        if (n > 0) client.reply.append(chunk, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN)) client.done = true;
      }
    }
  }
  const long peak = statusKilobytes("VmHWM");
  int stored = 0, busy = 0;
  for (auto& client : clients) {
    ::close(client.fd);
    if (client.reply.rfind("HTTP/1.1 200", 0) == 0 && client.reply.find(std::to_string(data.size())) != std::string::npos) ++stored;
    if (client.reply.rfind("HTTP/1.1 503", 0) == 0 && client.reply.find("Retry-After: 1") != std::string::npos) ++busy;
  }
  if (stored + busy != static_cast<int>(clients.size())) return 13;
  if (stored < 4) return 14;
  const long allowed = static_cast<long>((services::HttpServer::kBodyBudget + 48ull * 1024 * 1024) / 1024);
  if (peak - baseline > allowed) return 15;
  return pings(probe.server->port()) ? 0 : 16;
}

// With every descriptor in use, a waiting client is not accepted; the loop pauses between
// tries, and accepts it once descriptors are free again.
int descriptorChild(const std::string& dir) {
  Probe probe(dir);
  if (!probe.server) return 10;
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(highestDescriptor() + 16);
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
  std::vector<int> spare;
  for (int fd; (fd = ::dup(client)) >= 0;) spare.push_back(fd);
  if (errno != EMFILE) return 12;
  if (connectTo(probe.server->port(), client) < 0) return 13;  // waits in the backlog
  if (!probe.server->waitForAcceptFailures(4, 10)) return 14;
  // 50 + 100 + 200 ms of pauses lie between these four failures; a spinning loop has thousands.
  if (probe.server->acceptFailures() > 6) return 15;
  for (int fd : spare) ::close(fd);
  std::string reply = exchange(client, "GET /ping HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
  if (reply.rfind("HTTP/1.1 200", 0) != 0 || reply.find("pong") == std::string::npos) return 16;
  return pings(probe.server->port()) ? 0 : 17;
}

constexpr std::uint32_t loopback(int third, int fourth) { return 127u << 24 | unsigned(third) << 8 | unsigned(fourth); }

// The crowd's side: 2,000 idle connections and 300 that send half a header, from many
// addresses, then a normal request, which must be answered; one address cannot open more than
// its share. Returns 0 when all held.
int crowd(unsigned short port) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 25;
  std::vector<int> held;
  for (int i = 0; i < 2000; ++i) {  // 40 addresses, 50 each
    int fd = connectTo(port, -1, loopback(1, 2 + i % 40));
    if (fd < 0) return 20;
    held.push_back(fd);
  }
  const std::string half = "GET /ping HTTP/1.1\r\nHost: a\r\n";
  for (int i = 0; i < 300; ++i) {  // 10 addresses, 30 each
    int fd = connectTo(port, -1, loopback(2, 2 + i % 10));
    if (fd < 0 || ::send(fd, half.data(), half.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(half.size())) return 21;
    held.push_back(fd);
  }
  if (!pings(port)) return 22;
  // One address at its share: its newcomer takes the place of its connection idle longest, so
  // even the address that holds every idle connection is answered.
  std::vector<int> mine;
  for (int i = 0; i < services::HttpServer::kConnectionsPerAddress; ++i) mine.push_back(connectTo(port, -1, loopback(3, 1)));
  if (!pings(port, loopback(3, 1))) return 23;
  pollfd oldest{mine.front(), POLLIN, 0};
  char byte;
  if (::poll(&oldest, 1, 10000) != 1 || ::recv(mine.front(), &byte, 1, 0) != 0) return 24;
  for (int fd : held) ::close(fd);
  for (int fd : mine) ::close(fd);
  return 0;
}

// The server's side: a budget of a few hundred connections (from the descriptors it may open),
// the crowd in a process of its own, forked before the server's threads exist.
int crowdChild(const std::string& dir) {
  int ports[2];
  if (::pipe(ports) != 0) return 10;
  pid_t pid = ::fork();
  if (pid < 0) return 11;
  if (pid == 0) {
    ::close(ports[1]);
    unsigned short port = 0;
    if (::read(ports[0], &port, sizeof port) != sizeof port) ::_exit(12);
    ::_exit(crowd(port));
  }
  ::close(ports[0]);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1024);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  Probe probe(dir);
  if (!probe.server) return 13;
  if (probe.server->connectionBudget() >= 2300) return 14;  // the crowd must not fit
  unsigned short port = probe.server->port();
  if (::write(ports[1], &port, sizeof port) != sizeof port) return 15;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 16;
  return WEXITSTATUS(status);
}

class RequestLimitsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(RequestLimitsTest, LargeBodiesInFlightStayWithinTheBodyBudget) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's quarantine keeps freed memory resident, so the peak says nothing of the server";
#endif
  // 31 MB is just under the size from which the allocator's heaps once kept what a body left;
  // a chunked body once grew by copies.
  EXPECT_EXIT(std::exit(memoryChild(root(), kUploadLimit, false)), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(memoryChild(root(), 31ull * 1024 * 1024, false)), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(memoryChild(root(), 31ull * 1024 * 1024, true)), ::testing::ExitedWithCode(0), "");
}

TEST_F(RequestLimitsTest, IdleAndSlowClientsDoNotKeepANormalRequestWaiting) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max < 4096) GTEST_SKIP() << "the crowd needs 4,096 descriptors";
  EXPECT_EXIT(std::exit(crowdChild(root())), ::testing::ExitedWithCode(0), "");
}

TEST_F(RequestLimitsTest, OutOfDescriptorsTheAcceptLoopPausesThenRecovers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own while every descriptor is taken";
#endif
  EXPECT_EXIT(std::exit(descriptorChild(root())), ::testing::ExitedWithCode(0), "");
}

}  // namespace
