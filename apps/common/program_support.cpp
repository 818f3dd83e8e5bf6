/*
 * Helpers shared by the programs for options, the home folder, the display, stopping on signals
 * and finding kestrel-services. connectServices tries three sources in turn: an addresses file
 * given on the command line, then the home's shared addresses file if its probe service accepts a
 * connection, then services started in this process. For the first two it keeps a folder watch
 * that loads the file into the configuration again whenever it is rewritten. Loading an addresses
 * file also picks up the CA and the activity key found beside it, unless the configuration already
 * names them.
 */
#include "apps/common/program_support.h"

#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/base/config.h"
#include "platform/base/files.h"
#include "platform/base/folder_watch.h"
#include "platform/base/run_loop.h"
#include "platform/net/url.h"
#include "services/kestrel_services.h"

namespace program_support {

namespace {

// Whether something accepts connections at the address's host and port (within half a second).
bool isListening(const std::string& address) {
  auto url = net::URL::parse(address);
  if (!url || url->host.empty()) return false;
  std::string host = url->host;
  // A bracketed IPv6 literal such as "[::1]" reaches getaddrinfo as "::1".
  if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(url->effectivePort()).c_str(), &hints, &found) != 0) return false;
  bool listening = false;
  for (auto* at = found; at && !listening; at = at->ai_next) {
    // Each socket is non-blocking, so connect returns at once with EINPROGRESS and poll bounds the
    // wait; resolved addresses are tried in turn until one answers.
    int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
      listening = true;
    } else if (errno == EINPROGRESS) {
      pollfd waiting{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      // A writable socket only means the attempt ended; SO_ERROR tells whether it succeeded, so a
      // refused connection gives false.
      listening = ::poll(&waiting, 1, 500) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                  error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return listening;
}

// The activity server's public key that kestrel-services keeps in its data folder, unless the
// configuration names one: the activity and lottery calls encipher their parameters with it.
void useActivityKeyIn(const std::string& dataDir) {
  auto key = base::files::join(dataDir, "activity-public.pem");
  if (!base::Config::get("activity.public_key") && base::files::exists(key)) base::Config::set("activity.public_key", key);
}

// Reads an addresses file and trusts the CA that kestrel-services keeps beside it.
bool useAddressesFile(const std::string& path) {
  // A file that cannot be loaded changes neither the CA nor the key; both are looked for in the
  // addresses file's folder, the CA as tls/ca.pem.
  if (!base::Config::loadServicesFile(path)) return false;
  auto folder = base::files::deletingLastComponent(path);
  auto ca = base::files::join(base::files::join(folder, "tls"), "ca.pem");
  if (base::Config::caFile().empty() && base::files::exists(ca)) base::Config::set("tls.ca_file", ca);
  useActivityKeyIn(folder);
  return true;
}

// The watch on the addresses file in use, for the life of the program.
std::unique_ptr<base::FolderWatch>& addressesWatch() {
  // Assigning a new watch destroys the previous one, so only the file followed last is watched.
  static std::unique_ptr<base::FolderWatch> watch;
  return watch;
}

// Reads the addresses file and reads it again whenever kestrel-services writes it anew (started
// again, perhaps on other ports): the program follows the services without a restart.
bool followAddressesFile(const std::string& path) {
  if (!useAddressesFile(path)) return false;
  // The callback captures the path by value and ignores whether a reread succeeds.
  addressesWatch() = base::FolderWatch::start(
      base::files::deletingLastComponent(path), [path] { useAddressesFile(path); }, base::files::lastComponent(path));
  return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, std::initializer_list<std::pair<const char*, std::string*>> values,
                  std::initializer_list<std::pair<const char*, bool*>> flags) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool known = false;
    // Value options are matched first, so a name in both lists is read as a value; "--data" as the
    // last argument returns false, and "--seed --data" takes "--data" as the seed.
    for (const auto& [name, into] : values) {
      if (arg != name) continue;
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      known = true;
      break;
    }
    for (const auto& [name, into] : flags) {
      if (known || arg != name) continue;
      *into = true;
      known = true;
    }
    if (!known) return false;
  }
  return true;
}

std::string defaultHome() {
  // An empty KESTREL_HOME counts as unset; without HOME the home is ./.kestrel, relative to the
  // working folder.
  if (const char* home = std::getenv("KESTREL_HOME"); home && *home) return home;
  const char* user = std::getenv("HOME");
  return base::files::join(user && *user ? user : ".", ".kestrel");
}

base::SandboxConfig sandboxOnHome(const std::string& home, const std::string& folder, const std::string& identifier,
                                  const std::string& name) {
  base::SandboxConfig sandbox;
  sandbox.home = base::files::join(home, folder);
  sandbox.appGroupsRoot = base::files::join(home, "groups");
  sandbox.bundle.identifier = identifier;
  sandbox.bundle.bundleName = name;
  sandbox.bundle.displayName = name;
  return sandbox;
}

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  return false;
}

namespace {
std::function<void()>& stopHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void setStopHandler(std::function<void()> handler) { stopHandler() = std::move(handler); }

void stopOnSignals(bool& stopRequested) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The mask belongs to the calling thread and is inherited only by threads created afterwards.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  bool* flag = &stopRequested;
  // The thread keeps a pointer to the caller's flag, so that bool must outlive the run; it waits
  // for a single signal and then ends.
  std::thread([signals, flag] {
    int received = 0;
    sigwait(&signals, &received);
    // Setting the flag, stopping and calling the handler all happen on the main loop, in that
    // order, never on the signal thread.
    base::RunLoop::main().async([flag] {
      *flag = true;
      base::RunLoop::main().stop();
      if (auto& handler = stopHandler()) handler();
    });
  }).detach();
  // Obtains the main run loop on the calling thread before any signal can make the waiting thread
  // ask for it.
  base::RunLoop::main();
}

bool connectServices(const ServicesLookup& lookup, std::unique_ptr<services::KestrelServices>& embedded) {
  const char* program = lookup.program.c_str();
  // A given file is never probed, and failing to read it does not fall back to the shared home.
  if (!lookup.servicesFile.empty()) {
    if (followAddressesFile(lookup.servicesFile)) return true;
    std::fprintf(stderr, "%s: cannot read the addresses file %s\n", program, lookup.servicesFile.c_str());
    return false;
  }
  auto dataDir = base::files::join(lookup.home, "services");
  auto shared = base::files::join(dataDir, "addresses.json");
  // The shared file must be loaded before probing, since the probe's address comes from the
  // configuration it fills; a stale file stays loaded until services started below replace it.
  if (base::files::exists(shared) && useAddressesFile(shared) &&
      isListening(base::Config::serviceAddress(lookup.probeService))) {
    return followAddressesFile(shared);
  }
  if (!lookup.mayStart) {
    std::fprintf(stderr, "%s: no kestrel-services runs on %s\n", program, dataDir.c_str());
    return false;
  }
  services::Options start;
  start.dataDir = dataDir;
  if (!lookup.addressesFile.empty()) start.addressesFile = lookup.addressesFile;
  base::Error error;
  embedded = services::KestrelServices::start(start, &error);
  if (!embedded) {
    std::fprintf(stderr, "%s: cannot start kestrel-services: %s\n", program, error.localizedDescription.c_str());
    return false;
  }
  base::Config::loadServicesFile(embedded->addressesFile());
  // Set unconditionally, unlike useAddressesFile, so a CA taken from a stale shared file is
  // replaced by that of the services just started.
  base::Config::set("tls.ca_file", embedded->caCertificatePath());
  useActivityKeyIn(dataDir);
  return true;
}

}  // namespace program_support
