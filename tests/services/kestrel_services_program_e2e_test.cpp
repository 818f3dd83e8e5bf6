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

#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/files.h"
#include "services/kestrel_services.h"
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

// The free ports below the system's range of ephemeral ports, from its top down: the tests beside
// this one take ports in that range all the time (every service bound to any port, every
// connection's own end), so a port in it may be gone the moment its service lets it go.
class PortsBelowTheEphemeralRange {
 public:
  PortsBelowTheEphemeralRange() {
    unsigned long low = 32768;
    if (auto range = base::files::read("/proc/sys/net/ipv4/ip_local_port_range")) low = std::stoul(*range);
    next_ = static_cast<unsigned short>(low - 1);
  }
  // The next free one, or 0.
  unsigned short next() {
    for (; next_ > 1024; --next_) {
      int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      int yes = 1;
      ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      at.sin_port = htons(next_);
      const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
      ::close(probe);
      if (free) return next_--;
    }
    return 0;
  }

 private:
  unsigned short next_;
};

// Started again on its data folder, it comes back where it was, as a host does: every service
// on the port it had.
TEST_F(KestrelServicesProgramTest, StartedAgainOnItsFolderItKeepsItsAddresses) {
  services::Options options;
  options.dataDir = base::files::join(root(), "data");
  auto first = services::KestrelServices::start(options);
  ASSERT_TRUE(first);
  const std::string file = first->addressesFile();
  const auto written = nlohmann::json::parse(base::files::read(file).value_or("{}"), nullptr, false);
  ASSERT_TRUE(written.is_object());
  using Addresses = std::map<std::string, std::string>;
  EXPECT_EQ(written.get<Addresses>(), first->addresses());
  first.reset();

  // Its last addresses, moved to ports that no other test's connection takes meanwhile.
  Addresses before;
  PortsBelowTheEphemeralRange ports;
  for (const auto& [name, address] : written.items()) {
    const std::string text = address.get<std::string>();
    const auto colon = text.rfind(':');
    const auto port = ports.next();
    ASSERT_NE(port, 0);
    const auto slash = text.find('/', colon);
    before[name] = text.substr(0, colon + 1) + std::to_string(port) + (slash == std::string::npos ? "" : text.substr(slash));
  }
  ASSERT_TRUE(base::files::writeAtomic(file, nlohmann::json(before).dump(2) + "\n", 0600));
  for (int start = 1; start <= 2; ++start) {
    auto again = services::KestrelServices::start(options);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->addresses(), before) << "start " << start;
  }
}

}  // namespace
