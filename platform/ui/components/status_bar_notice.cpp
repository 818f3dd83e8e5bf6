/*
 * Shows one text notice in a bar window that is made on first use and styled by a named
 * preparation. show and dismiss both bump generation_. A dismissal timer acts only if the
 * generation it captured is still current, so the timer of a replaced or dismissed notice does
 * nothing.
 */
#include "platform/ui/components/status_bar_notice.h"

#include "platform/base/process_state.h"
#include "platform/base/reply_scope.h"
#include "platform/ui/window/screen.h"

namespace ui {

StatusBarNotice& StatusBarNotice::shared() {
  static base::SingletonSlot<StatusBarNotice> slot;
  return *slot.get();
}

StatusBarNotice::StatusBarNotice() {
  label_ = Label::make();
  label_->setTextAlignment(TextAlignment::Center);
}

StatusBarNotice::~StatusBarNotice() {
  // Stops the timer so its callback, which holds this, cannot run after destruction.
  if (timer_) timer_->invalidate();
  if (window_) window_->setHidden(true);
}

void StatusBarNotice::addStyle(const std::string& name, const Prepare& prepare) {
  // Without a preparation, the name maps to the default style.
  styles_[name] = prepare ? prepare(StatusBarNoticeStyle()) : StatusBarNoticeStyle();
}

void StatusBarNotice::show(const std::string& text, const std::string& styleName, std::optional<double> dismissAfterDelay) {
  // A reply's notice shows only while what asked reaches the player; the notice it would have
  // followed (its own progress) goes.
  if (!base::ReplyScope::mayReachUser()) {
    // Any notice already shown is removed and nothing new appears.
    dismiss(false);
    return;
  }
  ++generation_;
  if (timer_) timer_->invalidate();
  timer_.reset();
  auto it = styles_.find(styleName);
  // An unknown name uses the default style and is recorded as the empty name.
  StatusBarNoticeStyle style = it == styles_.end() ? StatusBarNoticeStyle() : it->second;
  text_ = text;
  styleName_ = it == styles_.end() ? std::string() : styleName;
  if (!window_) {
    // Made on the first show, at the main screen's width at that moment and kHeight high.
    window_ = std::make_shared<HUDWindow>(Rect(0, 0, Screen::main().bounds().width(), kHeight));
    window_->addSubview(label_);
  }
  window_->setBackgroundColor(style.barColor);
  label_->setTextColor(style.textColor);
  label_->setFont(style.font);
  label_->setText(text);
  label_->setFrame(window_->bounds());
  // Only a notice appearing from hidden slides in; replacing a visible one changes its text in
  // place.
  if (!visible_) {
    // Slides down from above the screen.
    View::performWithoutAnimation([&] { label_->setTransform(AffineTransform::translation(0, -kHeight)); });
    View::animate(kAnimationDuration, [this] { label_->setTransform(AffineTransform()); });
  }
  visible_ = true;
  window_->setHidden(false);
  if (dismissAfterDelay) dismissAfter(*dismissAfterDelay);
}

void StatusBarNotice::dismissAfter(double delay) {
  if (!visible_) return;
  if (timer_) timer_->invalidate();
  unsigned generation = generation_;
  // Negative delays run at once. The captured generation makes this timer do nothing if a later
  // show or dismiss came first.
  timer_ = base::Timer::scheduled(std::max(0.0, delay), false, [this, generation](base::Timer&) {
    if (generation == generation_) dismiss(true);
  }, true);
}

void StatusBarNotice::dismiss(bool) {
  if (timer_) timer_->invalidate();
  timer_.reset();
  // The timer is cancelled even when nothing is shown.
  if (!visible_) return;
  ++generation_;
  visible_ = false;
  text_.clear();
  styleName_.clear();
  if (window_) window_->setHidden(true);
}

}  // namespace ui
