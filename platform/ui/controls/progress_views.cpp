/*
 * Implements the activity indicator, the progress bar and the ring. The indicator and the ring
 * share spin, which adds or removes one repeating rotation under kSpinAnimationKey. Their start
 * and stop methods pair spin with an animating flag and hidesWhenStopped. The bar and the ring
 * clamp progress to 0…1, reading NaN as 0. The ring turns progress into the stroke end of a circle
 * that is rebuilt on each layout.
 */
#include "platform/ui/controls/progress_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

namespace {
void spin(View& view, bool on) {
  if (!on) {
    view.layer()->removeAnimation(kSpinAnimationKey);
    return;
  }
  // Does nothing while an animation already holds the key, so repeated starts do not restart the
  // turn.
  if (view.layer()->animationForKey(kSpinAnimationKey)) return;
  auto a = BasicAnimation::make("transform.rotation.z");
  a->fromValue = 0.0;
  // One full turn per second, repeated without end.
  a->toValue = 2 * std::numbers::pi;
  a->duration = 1;
  a->repeatCount = HUGE_VAL;
  view.layer()->addAnimation(a, kSpinAnimationKey);
}
}  // namespace

// ---- Activity indicator ------------------------------------------------------------------

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect()), style_(style), color_(style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white()) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setHidden(true);
  Size s = sizeThatFits(Size());
  setFrame(Rect(Point(), s));
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
  style_ = style;
  // A colour set with setColor is replaced by the style's default.
  color_ = style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}

Size ActivityIndicatorView::sizeThatFits(const Size&) const {
  return style_ == ActivityIndicatorStyle::WhiteLarge ? Size(37, 37) : Size(20, 20);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While animating, the view stays shown. When stopped, false shows it and true hides it.
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  spin(*this, true);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  spin(*this, false);
  if (hidesWhenStopped_) setHidden(true);
}

// ---- Progress bar ------------------------------------------------------------------------

ProgressView::ProgressView(const Rect& frame) : View(frame) { setOpaque(false); }

void ProgressView::setProgress(double progress, bool) {
  // NaN is mapped to 0 first, since std::clamp would keep it. For example, 1.4 stores 1.
  progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
  setNeedsDisplay();
}

Rect ProgressView::progressRect() const {
  Rect b = bounds();
  // Bounds 200 wide at progress 0.25 give a filled rect 50 wide from the left edge.
  return Rect(b.origin, Size(b.width() * progress_, b.height()));
}

Size ProgressView::sizeThatFits(const Size& size) const {
  return Size(size.width > 0 ? size.width : bounds().width(), 2);
}

// ---- Ring --------------------------------------------------------------------------------

RingView::RingView(const Rect& frame) : View(frame) {
  setOpaque(false);
  track_ = ShapeLayer::make();
  ring_ = ShapeLayer::make();
  for (auto& l : {track_, ring_}) {
    l->setFillColor(std::nullopt);
    l->setLineWidth(lineWidth_);
    layer()->addSublayer(l);
  }
  ring_->setLineCap(LineCap::Round);
  // The track stays hidden until setTrackColor gives it a colour.
  track_->setHidden(true);
  tintColorDidChange();
  layoutSubviews();
}

void RingView::setLineWidth(double width) {
  lineWidth_ = width;
  track_->setLineWidth(width);
  ring_->setLineWidth(width);
  setNeedsLayout();
}

void RingView::setProgress(double progress) {
  progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
  ring_->setStrokeEnd(progress_);
}

void RingView::setTrackColor(std::optional<Color> color) {
  trackColor_ = color;
  track_->setStrokeColor(color);
  track_->setHidden(!color);
}

void RingView::tintColorDidChange() { ring_->setStrokeColor(tintColor()); }

void RingView::layoutSubviews() {
  Rect b = bounds();
  // Half the stroke is taken off so it stays inside the bounds: 40 × 30 bounds with width 2 give
  // radius 14. The radius is never negative.
  double radius = std::max(0.0, std::min(b.width(), b.height()) / 2 - lineWidth_ / 2);
  Path circle = Path::arc(b.center(), radius, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
  for (auto& l : {track_, ring_}) {
    l->setFrame(b);
    l->setPath(circle);
  }
}

void RingView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // Unlike the activity indicator, false here never unhides the view.
  if (!animating_ && hides) setHidden(true);
}

void RingView::startAnimating() {
  animating_ = true;
  setHidden(false);
  spin(*this, true);
}

void RingView::stopAnimating() {
  animating_ = false;
  spin(*this, false);
  if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui
