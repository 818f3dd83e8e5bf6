#pragma once
// The system's notification banner: a message that arrives for the device itself (a text
// message) shows across the top of the screen over every window, its sender as the title and
// its text below, until kShowSeconds passed on the run loop's clock or it is tapped. A new one
// takes the place of the one shown. The application never hears of it.
#include <memory>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/window.h"

namespace ui {

class NotificationBanner {
 public:
  static constexpr double kShowSeconds = 5;
  // Over the alerts too.
  static constexpr double kWindowLevel = kWindowLevelAlert + 1;

  // The device's banner (a reset of the process state takes it away).
  static NotificationBanner& shared();
  NotificationBanner();
  ~NotificationBanner();

  void show(const std::string& title, const std::string& text);
  void dismiss();

  bool isVisible() const { return window_ && !window_->isHidden(); }
  // The banner's window and labels (made on the first banner).
  const std::shared_ptr<Window>& window() const { return window_; }
  const std::shared_ptr<Label>& titleLabel() const { return title_; }
  const std::shared_ptr<Label>& textLabel() const { return text_; }

 private:
  std::shared_ptr<Window> window_;
  std::shared_ptr<Label> title_, text_;
  std::shared_ptr<base::Timer> timer_;
};

}  // namespace ui
