#pragma once
// Network reachability: the device's link status, change reports on the main queue, and a
// synchronous probe of a host. Tests force the status; a forced "none" also makes every
// new transfer fail at once with kErrorNotConnectedToInternet.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {
class Timer;
}

namespace net {

enum class ReachabilityStatus : int {
  Unknown = -1,
  NotReachable = 0,
  ViaWWAN = 1,  // the mobile network
  ViaWiFi = 2,  // Wi-Fi or any other local network link
};

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  using StatusBlock = std::function<void(ReachabilityStatus)>;

  // The shared monitor of the device's links.
  static std::shared_ptr<Reachability> shared();

  // Starts watching: the first status is reported soon after (on the main queue), then
  // every change. Until then the status is Unknown.
  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const;

  ReachabilityStatus status() const { return status_; }
  bool isReachable() const { return status_ == ReachabilityStatus::ViaWWAN || status_ == ReachabilityStatus::ViaWiFi; }
  bool isReachableViaWWAN() const { return status_ == ReachabilityStatus::ViaWWAN; }
  bool isReachableViaWiFi() const { return status_ == ReachabilityStatus::ViaWiFi; }

  // Called on the main queue with each new status. Replaces the previous block.
  void setStatusChangeBlock(StatusBlock block);

  // Seconds between two looks at the links while monitoring (5 by default).
  static constexpr double kPollInterval = 5.0;

  // The status the device's links give now (synchronous; a forced status wins).
  static ReachabilityStatus currentLinkStatus();
  // Whether `host` (a name or a numeric address) can be reached now, and how: a numeric
  // address needs a route to it, a loopback address or "localhost" is always reached, a
  // name follows the link status (no name lookup, so the call never waits on DNS).
  static ReachabilityStatus probe(const std::string& host);
  // probe() of the configured host (setting "net.reachability_host").
  static ReachabilityStatus probeConfiguredHost();

  // Tests: forces the status every monitor and probe reports (nullopt: back to the links).
  // Running monitors report the change on the main queue.
  static void forceStatus(std::optional<ReachabilityStatus> status);
  static std::optional<ReachabilityStatus> forcedStatus();

 private:
  void evaluate();
  void update(ReachabilityStatus status);

  ReachabilityStatus status_ = ReachabilityStatus::Unknown;
  StatusBlock block_;
  std::shared_ptr<base::Timer> timer_;
  bool monitoring_ = false;
};

}  // namespace net
