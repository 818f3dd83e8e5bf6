/*
 * Counts operations in flight and turns the count into a visibility flag. update() runs after
 * every change: it shows at once while enabled with work, hides at once when disabled, and
 * otherwise hides through a one-shot timer after kHideDelay. apply() passes only real changes to
 * the handler.
 */
#include "platform/net/network_activity.h"

#include "platform/base/process_state.h"
#include "platform/base/run_loop.h"

namespace net {

NetworkActivityIndicatorManager& NetworkActivityIndicatorManager::shared() {
  static base::SingletonSlot<NetworkActivityIndicatorManager> slot;
  return *slot.get();
}

NetworkActivityIndicatorManager::~NetworkActivityIndicatorManager() {
  if (hideTimer_) hideTimer_->invalidate();
}

void NetworkActivityIndicatorManager::setEnabled(bool enabled) {
  enabled_ = enabled;
  update();
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
  ++count_;
  update();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
  // Clamped so an extra decrement leaves the count at zero.
  if (count_ > 0) --count_;
  update();
}

void NetworkActivityIndicatorManager::setVisibilityHandler(std::function<void(bool)> handler) {
  handler_ = std::move(handler);
  if (handler_) handler_(visible_);
}

void NetworkActivityIndicatorManager::update() {
  bool wanted = enabled_ && count_ > 0;
  if (wanted) {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
    apply(true);
  } else if (!enabled_) {
    if (hideTimer_) hideTimer_->invalidate();
    hideTimer_.reset();
    apply(false);
  } else if (visible_ && !hideTimer_) {
    // Hides a moment later unless another operation starts meanwhile.
    hideTimer_ = base::Timer::scheduled(kHideDelay, false, [this](base::Timer&) {
      hideTimer_.reset();
      // Checks the state again when the timer fires.
      if (!(enabled_ && count_ > 0)) apply(false);
    }, true);
  }
}

void NetworkActivityIndicatorManager::apply(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (handler_) handler_(visible);
}

}  // namespace net
