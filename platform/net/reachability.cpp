/*
 * Derives reachability from the device's network interfaces and, for numeric hosts, from the
 * routing table. A process-wide forced status, set by tests, is consulted first by every check.
 * The shared monitor evaluates once on the main run loop soon after startMonitoring, then on a
 * repeating timer, and reports only changes to its block. Forcing a status re-evaluates a
 * monitoring shared monitor, and a reset hook returns the status to the links.
 */
#include "platform/net/reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/base/config.h"
#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace net {

namespace {

// Sentinel outside the enum's values (-1 to 2) that means nothing is forced. The atomic lets any
// thread read and write it.
constexpr int kNotForced = -100;
std::atomic<int> forced{kNotForced};

base::SingletonSlot<Reachability>& sharedSlot() {
  static base::SingletonSlot<Reachability> slot;
  return slot;
}

// The static initializer registers the hook once per process. Both shared() and forceStatus() call
// this, so whichever runs first installs it.
void ensureResetHook() {
  static bool registered = [] {
    base::registerResetHook([] { forced = kNotForced; });
    return true;
  }();
  (void)registered;
}

bool startsWith(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

// Interfaces whose names start with these prefixes are ignored when judging the link status.
bool isVirtualLink(const char* name) {
  return startsWith(name, "docker") || startsWith(name, "veth") || startsWith(name, "br-") ||
         startsWith(name, "virbr") || startsWith(name, "lxc") || startsWith(name, "tun") || startsWith(name, "tap");
}

// These prefixes count as the mobile network (ViaWWAN); any other qualifying interface counts as
// ViaWiFi.
bool isMobileLink(const char* name) {
  return startsWith(name, "wwan") || startsWith(name, "ppp") || startsWith(name, "rmnet") || startsWith(name, "ccmni");
}

// Judged by text only: "localhost", the IPv6 loopback with or without brackets, or anything
// starting with "127.".
bool isLoopbackName(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// Whether the routing table has a way to the address (a connected UDP socket sends nothing).
bool hasRoute(const std::string& host) {
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  sockaddr_storage address{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  // Only numeric addresses are tried; a name returns false.
  if (::inet_pton(AF_INET, bare.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(9);
    length = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, bare.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(9);
    length = sizeof(sockaddr_in6);
  } else {
    return false;
  }
  int fd = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // On a UDP socket, connect only picks a route, so failure (for example no route to the network)
  // means unreachable.
  bool routed = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  ::close(fd);
  return routed;
}

bool isNumericAddress(const std::string& host) {
  std::string bare = host;
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  in6_addr buffer;
  return ::inet_pton(AF_INET, bare.c_str(), &buffer) == 1 || ::inet_pton(AF_INET6, bare.c_str(), &buffer) == 1;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::shared() {
  ensureResetHook();
  return sharedSlot().get();
}

// A second call while monitoring does nothing. The first evaluation is posted rather than run
// inline, and it re-checks monitoring_ in case stopMonitoring ran first.
void Reachability::startMonitoring() {
  if (monitoring_) return;
  monitoring_ = true;
  std::weak_ptr<Reachability> weak = weak_from_this();
  base::RunLoop::main().async([weak] {
    if (auto self = weak.lock()) {
      if (self->monitoring_) self->evaluate();
    }
  });
  // The timer holds only a weak pointer and invalidates itself once the monitor is gone.
  timer_ = base::Timer::scheduled(kPollInterval, true, [weak](base::Timer& timer) {
    auto self = weak.lock();
    if (!self) {
      timer.invalidate();
      return;
    }
    self->evaluate();
  });
}

void Reachability::stopMonitoring() {
  monitoring_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
}

bool Reachability::isMonitoring() const { return monitoring_; }

void Reachability::setStatusChangeBlock(StatusBlock block) { block_ = std::move(block); }

void Reachability::evaluate() { update(currentLinkStatus()); }

void Reachability::update(ReachabilityStatus status) {
  // Only changes are reported, for example two polls that both see ViaWiFi call the block once.
  if (status == status_) return;
  status_ = status;
  if (block_) {
    // Calls a copy, so replacing the block from inside the callback does not destroy the function
    // while it runs.
    auto block = block_;
    block(status);
  }
}

// ViaWiFi wins if any up, running, non-loopback IPv4 or IPv6 address sits on an interface not
// ignored and not mobile. Otherwise it is ViaWWAN if a mobile one has such an address, else
// NotReachable. Unknown comes only when the interface list cannot be read.
ReachabilityStatus Reachability::currentLinkStatus() {
  if (auto status = forcedStatus()) return *status;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return ReachabilityStatus::Unknown;
  bool local = false;
  bool mobile = false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !entry->ifa_name) continue;
    int family = entry->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = entry->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    if (family == AF_INET6) {
      auto* address = reinterpret_cast<sockaddr_in6*>(entry->ifa_addr);
      // An interface with only a link-local IPv6 address does not count as connected.
      if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr)) continue;
    }
    if (isVirtualLink(entry->ifa_name)) continue;
    if (isMobileLink(entry->ifa_name)) {
      mobile = true;
    } else {
      local = true;
    }
  }
  ::freeifaddrs(list);
  if (local) return ReachabilityStatus::ViaWiFi;
  if (mobile) return ReachabilityStatus::ViaWWAN;
  return ReachabilityStatus::NotReachable;
}

// Checks in order: forced status, then empty host (NotReachable), then loopback names (ViaWiFi
// even with no links), then the link status, which becomes NotReachable for a numeric address with
// no route.
ReachabilityStatus Reachability::probe(const std::string& host) {
  if (auto status = forcedStatus()) return *status;
  if (host.empty()) return ReachabilityStatus::NotReachable;
  if (isLoopbackName(host)) return ReachabilityStatus::ViaWiFi;
  ReachabilityStatus link = currentLinkStatus();
  if (isNumericAddress(host) && !hasRoute(host)) return ReachabilityStatus::NotReachable;
  return link;
}

ReachabilityStatus Reachability::probeConfiguredHost() {
  // Falls back to the name shown when the setting is absent.
  return probe(base::Config::get("net.reachability_host", "www.example.com"));
}

void Reachability::forceStatus(std::optional<ReachabilityStatus> status) {
  ensureResetHook();
  // nullopt stores the sentinel. The shared monitor returned by peek(), if any, is re-evaluated on
  // the main loop when it is monitoring.
  forced = status ? static_cast<int>(*status) : kNotForced;
  if (auto monitor = sharedSlot().peek()) {
    std::weak_ptr<Reachability> weak = monitor;
    base::RunLoop::main().async([weak] {
      if (auto self = weak.lock()) {
        if (self->monitoring_) self->evaluate();
      }
    });
  }
}

std::optional<ReachabilityStatus> Reachability::forcedStatus() {
  int value = forced.load();
  if (value == kNotForced) return std::nullopt;
  // Any value other than the sentinel is cast back, for example 0 gives NotReachable.
  return static_cast<ReachabilityStatus>(value);
}

}  // namespace net
