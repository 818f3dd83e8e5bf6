/*
 * Wraps a switch and a gray spinner in one view. show picks which of the two is visible, and
 * layoutSubviews keeps the switch filling the bounds with the spinner centred at its own fitting
 * size.
 */
#include "kestrel/uikit/controls/held_switch.h"

std::shared_ptr<HeldSwitch> HeldSwitch::make(const ui::Point& origin) {
  // Measures a throwaway switch, so the wrapper takes a plain switch's size.
  const ui::Size size = ui::Switch::make()->sizeThatFits(ui::Size());
  return std::make_shared<HeldSwitch>(ui::Rect(origin.x, origin.y, size.width, size.height));
}

HeldSwitch::HeldSwitch(const ui::Rect& frame) : ui::View(frame) {
  switch_ = ui::Switch::make(ui::Rect(0, 0, frame.width(), frame.height()));
  spinner_ = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::Gray);
  // Stopping the spinner in show also hides it, leaving only the switch visible.
  spinner_->setHidesWhenStopped(true);
  addSubview(switch_);
  addSubview(spinner_);
  // Lays out once here, so the spinner is placed before any later layout pass.
  layoutSubviews();
}

void HeldSwitch::show(bool on, bool waiting) {
  switch_->setOn(on, false);
  switch_->setHidden(waiting);
  if (waiting) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
}

void HeldSwitch::layoutSubviews() {
  const ui::Rect whole = bounds();
  switch_->setFrame(whole);
  const ui::Size turning = spinner_->sizeThatFits(ui::Size());
  spinner_->setFrame(ui::Rect(whole.center().x - turning.width / 2, whole.center().y - turning.height / 2, turning.width,
                              turning.height));
}
