/*
 * Keeps the one manager in a slot that is filled once, starts the shared reachability monitor when
 * that instance is made, and copies each status the monitor reports into the manager before any
 * block sees it.
 */
#include "kestrel/core/managers/base_app_manager.h"

#include "kestrel/core/managers/tvq_game_app_manager.h"

#include "platform/base/process_state.h"

namespace {

// A function-local static, so the slot exists on first use whatever order static objects are set
// up in.
base::SingletonSlot<BaseAppManager>& slot() {
  static base::SingletonSlot<BaseAppManager> instance;
  return instance;
}

}  // namespace

// The one manager is always the app's TVQGameAppManager, whichever class is asked first.
std::shared_ptr<BaseAppManager> BaseAppManager::manager() { return TVQGameAppManager::manager(); }

std::shared_ptr<BaseAppManager> BaseAppManager::manager(const std::function<std::shared_ptr<BaseAppManager>()>& make) {
  // Set only if the slot runs the factory, so monitoring starts once, for the call that made the
  // instance, and not on later lookups.
  bool created = false;
  auto instance = slot().get([&] {
    created = true;
    return make();
  });
  if (created) instance->startMonitoring();
  return instance;
}

BaseAppManager::~BaseAppManager() {
  // The monitor is held weakly; if it is already gone, there is nothing to detach.
  if (auto monitor = monitor_.lock()) {
    monitor->setStatusChangeBlock(nullptr);
    monitor->stopMonitoring();
  }
}

void BaseAppManager::startMonitoring() {
  auto monitor = net::Reachability::shared();
  monitor_ = monitor;
  monitor->startMonitoring();
  // Seeds the stored status at once, so isReachable can answer before the first change arrives.
  networkReachabilityStatus_ = monitor->status();
}

void BaseAppManager::setReachabilityStatusChangeBlock(StatusBlock block) {
  std::weak_ptr<BaseAppManager> weak = weak_from_this();
  auto monitor = monitor_.lock();
  if (!monitor) return;
  // The handler holds the manager weakly, so the shared monitor does not keep it alive; once it is
  // gone, changes are ignored.
  monitor->setStatusChangeBlock([weak, block = std::move(block)](Status status) {
    auto self = weak.lock();
    if (!self) return;
    self->networkReachabilityStatus_ = status;
    // The block gets the status just stored; a null block only updates it.
    if (block) block(self->networkReachabilityStatus_);
  });
}

void BaseAppManager::loadNetworkStatusWithCompletion(const StatusBlock& block) const {
  if (block) block(networkReachabilityStatus_);
}

bool BaseAppManager::isReachable() const { return isReachableViaWWAN() || isReachableViaWiFi(); }
