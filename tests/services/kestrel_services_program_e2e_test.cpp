// The kestrel-services program: it prints the addresses it serves and stops on a signal; started
// again on its folder, it keeps its addresses.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/kestrel_services.h"
#include "tests/services/loopback_socket.h"
#include "tests/services/raw_client.h"
#include "tests/support/fixture.h"

namespace {

class KestrelServicesProgramTest : public test::KestrelTest {
 protected:
  // Starts the program with `args`; its standard output comes through `output_`.
  void launch(const std::vector<std::string>& args) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      std::vector<char*> argv{const_cast<char*>(KESTREL_SERVICES_PROGRAM)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    output_ = pipeFds[0];
  }

  // Reads the program's output until `text` appears (or, with no text, until the output
  // ends); false when it does not within ten seconds.
  bool readUntil(const std::string& text) {
    char chunk[4096];
    while (text.empty() || text_.find(text) == std::string::npos) {
      pollfd fd{output_, POLLIN, 0};
      if (::poll(&fd, 1, 10000) <= 0) return false;
      ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return text.empty();
      text_.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }

  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
    KestrelTest::TearDown();
  }

  pid_t pid_ = -1;
  int output_ = -1;
  std::string text_;
};

TEST_F(KestrelServicesProgramTest, PrintsItsAddressesAndStopsOnSigterm) {
  std::string data = base::files::join(root(), "data");
  std::string addresses = base::files::join(root(), "addresses.json");
  launch({"--data", data, "--addresses", addresses});
  ASSERT_TRUE(readUntil("\nca: ")) << text_;

  auto file = base::files::read(addresses);
  ASSERT_TRUE(file);
  auto written = nlohmann::json::parse(*file);
  std::string plain = written["test-plain"];
  EXPECT_NE(text_.find("test-plain " + plain + "\n"), std::string::npos) << text_;
  EXPECT_EQ(rawclient::request("GET", plain + "reply").status, 200);

  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  ASSERT_TRUE(readUntil(""));  // the output ends when the program does
  int status = 0;
  ASSERT_EQ(::waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The system's range of ephemeral ports: outgoing connections get their own end from it.
std::pair<unsigned long, unsigned long> ephemeralRange() {
  unsigned long low = 32768, high = 60999;
  if (auto range = base::files::read("/proc/sys/net/ipv4/ip_local_port_range")) {
    char* end = nullptr;
    low = std::strtoul(range->c_str(), &end, 10);
    high = std::strtoul(end, nullptr, 10);
  }
  return {low, high};
}

unsigned short portOf(const std::string& address) {
  const auto colon = address.rfind(':');
  return static_cast<unsigned short>(std::stoul(address.substr(colon + 1)));
}

// A loopback socket; `port` 0 takes any.
int loopbackSocket(unsigned short port, bool reuse) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Started again on its data folder, it comes back where it was, as a host does: every service on
// the port it had, whatever program the process started while they ran (which outlives them) and
// whatever ports the machine's connections were given meanwhile. Another program listening on one
// of them moves that service alone, says so, and the addresses file says where.
TEST_F(KestrelServicesProgramTest, StartedAgainOnItsFolderItKeepsItsAddresses) {
  using Addresses = std::map<std::string, std::string>;
  services::Options options;
  options.dataDir = base::files::join(root(), "data");
  Addresses before;
  {
    auto first = services::KestrelServices::start(options);
    ASSERT_TRUE(first);
    before = first->addresses();
    EXPECT_EQ(nlohmann::json::parse(base::files::read(first->addressesFile()).value_or("{}")).get<Addresses>(), before);
    // A program started beside them (as a browser is opened) that goes on after they stopped.
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Meanwhile the system gives other programs' connections their own end from its ephemeral range
  // (here it gives them every port of that range a service had), and they keep it a while.
  const auto [low, high] = ephemeralRange();
  const int far = loopbackSocket(0, true);
  ASSERT_GE(far, 0);
  ASSERT_EQ(::listen(far, 64), 0);
  sockaddr_in farAt{};
  socklen_t length = sizeof farAt;
  ASSERT_EQ(::getsockname(far, reinterpret_cast<sockaddr*>(&farAt), &length), 0);
  std::vector<int> connections{far};
  for (const auto& [name, address] : before) {
    const unsigned short port = portOf(address);
    EXPECT_TRUE(port < low || port > high) << name << " listens on " << port << ", which the system gives connections";
    if (port < low || port > high) continue;
    const int own = loopbackSocket(port, false);
    ASSERT_GE(own, 0) << port;
    ASSERT_EQ(test::connectTo(ntohs(farAt.sin_port), own), own);
    connections.push_back(own);
  }
  for (int start = 1; start <= 2; ++start) {
    auto again = services::KestrelServices::start(options);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->addresses(), before) << "start " << start;
  }

  // Another program listens on the community's port.
  const int squatter = loopbackSocket(portOf(before.at("community")), false);
  ASSERT_GE(squatter, 0);
  ASSERT_EQ(::listen(squatter, 1), 0);
  connections.push_back(squatter);
  testing::internal::CaptureStderr();
  auto moved = services::KestrelServices::start(options);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(moved);
  Addresses expected = before;
  expected["community"] = moved->baseAddress("community");
  EXPECT_NE(expected["community"], before.at("community"));
  EXPECT_EQ(moved->addresses(), expected);
  EXPECT_EQ(nlohmann::json::parse(base::files::read(moved->addressesFile()).value_or("{}")).get<Addresses>(), expected);
  EXPECT_NE(log.find("community: its port " + std::to_string(portOf(before.at("community")))), std::string::npos) << log;
  for (int fd : connections) ::close(fd);
}

}  // namespace
