#pragma once
// Status-bar notices: one line of text on a bar over the status bar, in a named style whose
// preparation sets the bar's and the text's colours (and font). One notice at a time: a new
// one replaces the one shown (and its pending dismissal); a notice shown with a delay goes
// away after it, on the run loop's clock, else it stays until replaced or dismissed.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/window/window.h"

namespace ui {

struct StatusBarNoticeStyle {
  Color barColor = Color::white();
  Color textColor = Color::gray();
  Font font = Font::system(12);
};

class StatusBarNotice {
 public:
  static constexpr double kHeight = 20;
  static constexpr double kAnimationDuration = 0.25;
  using Prepare = std::function<StatusBarNoticeStyle(StatusBarNoticeStyle)>;

  // The process's notice bar (a reset of the process state takes it away).
  static StatusBarNotice& shared();
  StatusBarNotice();
  ~StatusBarNotice();

  // Registers (or replaces) a style: the preparation receives the default style.
  void addStyle(const std::string& name, const Prepare& prepare);
  bool hasStyle(const std::string& name) const { return styles_.count(name) > 0; }
  // Shows `text` in the named style (the default one for an unknown or empty name); with a
  // delay it is dismissed that many seconds later.
  void show(const std::string& text, const std::string& styleName = {}, std::optional<double> dismissAfter = std::nullopt);
  void dismiss(bool animated = true);
  void dismissAfter(double delay);

  bool isVisible() const { return visible_; }
  const std::string& text() const { return text_; }
  const std::string& styleName() const { return styleName_; }
  // The bar's window and label while shown (for tests and the renderer).
  const std::shared_ptr<Window>& window() const { return window_; }
  const std::shared_ptr<Label>& label() const { return label_; }

 private:
  std::map<std::string, StatusBarNoticeStyle> styles_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<base::Timer> timer_;
  std::string text_, styleName_;
  bool visible_ = false;
  unsigned generation_ = 0;
};

}  // namespace ui
