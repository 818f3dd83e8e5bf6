#pragma once
// The app's one process-wide manager: created on first use, it starts the shared
// reachability monitor and keeps the last known status, so that any screen can ask whether
// the network is there before it requests.
#include <functional>
#include <memory>

#include "platform/net/reachability.h"

class BaseAppManager : public std::enable_shared_from_this<BaseAppManager> {
 public:
  using Status = net::ReachabilityStatus;
  using StatusBlock = std::function<void(Status)>;

  // The one manager, a TVQGameAppManager: the first call on either class creates it, later
  // calls on either class return that same instance.
  static std::shared_ptr<BaseAppManager> manager();
  virtual ~BaseAppManager();

  // -1 unknown, 0 not reachable, 1 mobile network, 2 Wi-Fi.
  Status networkReachabilityStatus() const { return networkReachabilityStatus_; }
  // Replaces the monitor's change handler: it stores each new status, then calls the block.
  void setReachabilityStatusChangeBlock(StatusBlock block);
  // Calls the block at once with the stored status.
  void loadNetworkStatusWithCompletion(const StatusBlock& block) const;
  // An unknown status counts as not reachable.
  bool isReachable() const;
  bool isReachableViaWWAN() const { return networkReachabilityStatus_ == Status::ViaWWAN; }
  bool isReachableViaWiFi() const { return networkReachabilityStatus_ == Status::ViaWiFi; }

 protected:
  BaseAppManager() = default;
  // Creates the one instance with `make` unless there is one.
  static std::shared_ptr<BaseAppManager> manager(const std::function<std::shared_ptr<BaseAppManager>()>& make);

 private:
  void startMonitoring();

  Status networkReachabilityStatus_ = Status::Unknown;
  std::weak_ptr<net::Reachability> monitor_;
};
