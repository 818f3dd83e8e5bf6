/*
 * Draws a translucent dark track with a coloured inner bar whose width shows the part of the
 * period still left. updateProgress clamps and stores the fraction and animates the bar to
 * barFrame. layoutSubviews snaps the bar to that same frame after a resize. A tint change
 * recolours the bar.
 */
#include "vesko/views/tvq_progress_view.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<TVQProgressView> TVQProgressView::make(const ui::Rect& frame) {
  auto view = std::make_shared<TVQProgressView>(Key(), frame);
  view->addSubview(view->progressView_);
  return view;
}

TVQProgressView::TVQProgressView(Key, const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  // The countdown moves its bar every second: the part of a still widget that redraws.
  layer()->setRedrawsByDesign(true);
  progressView_ = ui::View::make(ui::Rect(0, 0, 0, frame.size.height));
  progressView_->setBackgroundColor(ui::Color(0, 1, 0));
}

ui::Rect TVQProgressView::barFrame() const {
  auto origin = progressView_->frame().origin;
  auto size = bounds().size;
  // With a 200-wide track and progress 0.25, the bar is 150 wide.
  return ui::Rect(origin, ui::Size((1 - progress_) * size.width, size.height));
}

void TVQProgressView::updateProgress(double fraction, bool animated) {
  // NaN or infinite input counts as 0, which gives a full-width bar.
  progress_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  auto target = barFrame();
  auto bar = progressView_;
  ui::View::animate(animated ? 0.2 : 0.01, [bar, target] { bar->setFrame(target); });
}

void TVQProgressView::tintColorDidChange() { progressView_->setBackgroundColor(tintColor()); }

void TVQProgressView::layoutSubviews() {
  // Snaps without animation, and only when the bar's frame is out of date.
  if (progressView_->frame() != barFrame()) ui::View::performWithoutAnimation([this] { progressView_->setFrame(barFrame()); });
}
