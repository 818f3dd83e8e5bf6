/*
 * Provides the default bridge: a process-wide slot holds the installed bridge. The base showAlert
 * and unOauthWeibo only append to a record kept under mutex_, and shownAlerts and
 * weiboAuthorisationsDropped read that record back.
 */
#include "kestrel/shell/accounts/account_shell_bridge.h"

#include "platform/base/process_state.h"

namespace {
base::SingletonSlot<AccountShellBridge>& slot() {
  // The function-local static is built on the first call to shared() or install().
  static base::SingletonSlot<AccountShellBridge> instance;
  return instance;
}
}  // namespace

std::shared_ptr<AccountShellBridge> AccountShellBridge::shared() { return slot().get(); }

void AccountShellBridge::install(std::shared_ptr<AccountShellBridge> bridge) { slot().set(std::move(bridge)); }

void AccountShellBridge::showAlert(const Alert& alert) {
  std::lock_guard lock(mutex_);
  alerts_.push_back(alert);
}

void AccountShellBridge::unOauthWeibo() {
  std::lock_guard lock(mutex_);
  ++weiboDropped_;
}

std::vector<AccountShellBridge::Alert> AccountShellBridge::shownAlerts() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so a caller can go through it while other threads keep appending.
  return alerts_;
}

int AccountShellBridge::weiboAuthorisationsDropped() const {
  std::lock_guard lock(mutex_);
  return weiboDropped_;
}
