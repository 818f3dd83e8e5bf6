#pragma once
// The automatic network activity indicator: counts the HTTP operations in flight and says
// when the status bar's spinner should show. Off until enabled (the app turns it on at
// launch); while enabled, it shows as soon as an operation starts and hides 0.17 s after the
// last one ended (so back-to-back requests do not make it flicker). The platform's UI takes
// the answer through the visibility handler; main thread only.
#include <functional>
#include <memory>

namespace base {
class Timer;
}

namespace net {

class NetworkActivityIndicatorManager {
 public:
  static constexpr double kHideDelay = 0.17;

  static NetworkActivityIndicatorManager& shared();
  NetworkActivityIndicatorManager() = default;
  ~NetworkActivityIndicatorManager();
  NetworkActivityIndicatorManager(const NetworkActivityIndicatorManager&) = delete;
  NetworkActivityIndicatorManager& operator=(const NetworkActivityIndicatorManager&) = delete;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Operations in flight (counted whether or not the indicator is enabled).
  int activityCount() const { return count_; }
  void incrementActivityCount();
  void decrementActivityCount();
  bool isNetworkActivityIndicatorVisible() const { return visible_; }
  // Hears every change of visibility (and the current one when set).
  void setVisibilityHandler(std::function<void(bool visible)> handler);

 private:
  void update();
  void apply(bool visible);

  bool enabled_ = false, visible_ = false;
  int count_ = 0;
  std::shared_ptr<base::Timer> hideTimer_;
  std::function<void(bool)> handler_;
};

}  // namespace net
