// The server under load, each check in a child process of its own (a fresh address space to
// measure, descriptor limits that do not touch the test program): memory stays within the
// body budget with several large bodies in flight, and the accept loop waits out descriptor
// exhaustion instead of spinning, then serves again.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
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
#include "tests/support/fixture.h"

namespace {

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

int connectTo(unsigned short port, int fd = -1) {
  if (fd < 0) fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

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

bool pings(unsigned short port) {
  int fd = connectTo(port);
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

// Eight clients post 40 MB each at once; the server holds at most its body budget of them.
int memoryChild(const std::string& dir) {
  Probe probe(dir);
  if (!probe.server) return 10;
  const std::string body(kUploadLimit, 'k');
  const std::string header = "POST /upload HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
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
    if (::poll(fds.data(), fds.size(), 10000) <= 0) return 12;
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
    if (client.reply.rfind("HTTP/1.1 200", 0) == 0 && client.reply.find(std::to_string(body.size())) != std::string::npos) ++stored;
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
  EXPECT_EXIT(std::exit(memoryChild(root())), ::testing::ExitedWithCode(0), "");
}

TEST_F(RequestLimitsTest, OutOfDescriptorsTheAcceptLoopPausesThenRecovers) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own while every descriptor is taken";
#endif
  EXPECT_EXIT(std::exit(descriptorChild(root())), ::testing::ExitedWithCode(0), "");
}

}  // namespace
