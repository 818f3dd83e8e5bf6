/*
 * Draws a progress bar as a rounded, layer-bordered view whose own background is the track, with a
 * separate fill subview sized to the progress fraction. Style setters store a value and call
 * restyle, which pushes the radius, border and colours to the layers; geometry setters also call
 * place, which sets the fill's frame from fillRect.
 */
#include "platform/ui/components/bordered_progress_bar.h"

#include <algorithm>
#include <cmath>

namespace ui {

BorderedProgressBar::BorderedProgressBar(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  // The fill is made here but only attached in setProgress or layoutSubviews.
  fill_ = View::make();
  fill_->setUserInteractionEnabled(false);
  restyle();
}

void BorderedProgressBar::setProgress(double progress, bool animated) {
  // std::clamp would pass a NaN through unchanged, so it is mapped to 0 first.
  if (std::isnan(progress)) progress = 0;
  progress_ = std::clamp(progress, 0.0, 1.0);
  if (fill_->superview().get() != this && sharedAs<View>()) addSubview(fill_);
  if (animated) {
    // The block only calls place, so the fill's frame animates from where it is now.
    View::animate(kAnimationDuration, 0, AnimationOption::BeginFromCurrentState, [this] { place(); });
  } else {
    place();
  }
}

void BorderedProgressBar::setPrimaryColor(std::optional<Color> color) {
  primary_ = color;
  restyle();
}

void BorderedProgressBar::setSecondaryColor(const Color& color) {
  secondary_ = color;
  restyle();
}

void BorderedProgressBar::setBorderColor(std::optional<Color> color) {
  border_ = color;
  restyle();
}

void BorderedProgressBar::setBorderWidth(double width) {
  borderWidth_ = std::max(0.0, width);
  restyle();
  place();
}

void BorderedProgressBar::setInnerInset(double inset) {
  innerInset_ = std::max(0.0, inset);
  restyle();
  place();
}

void BorderedProgressBar::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  restyle();
}

Rect BorderedProgressBar::trackRect() const {
  // Without a border the inner inset is ignored too; border 1 and inset 1 on a 100x10 bar give a
  // 96x6 track at (2,2).
  double inset = borderWidth_ > 0 ? borderWidth_ + innerInset_ : 0;
  Rect b = bounds();
  // Sizes stop at 0, so a bar thinner than twice the inset gets an empty track.
  Rect r(b.x() + inset, b.y() + inset, std::max(0.0, b.width() - 2 * inset), std::max(0.0, b.height() - 2 * inset));
  return r;
}

Rect BorderedProgressBar::fillRect() const {
  Rect t = trackRect();
  // Only the width scales: progress 0.5 on that 96x6 track gives a 48x6 fill from its left edge.
  return Rect(t.x(), t.y(), t.width() * progress_, t.height());
}

void BorderedProgressBar::layoutSubviews() {
  if (fill_->superview().get() != this) addSubview(fill_);
  place();
}

void BorderedProgressBar::tintColorDidChange() { restyle(); }

void BorderedProgressBar::boundsSizeDidChange(const Size&) {
  // The default radius depends on the height, so a size change needs restyle as well as place.
  restyle();
  place();
}

void BorderedProgressBar::restyle() {
  Rect b = bounds();
  double radius = cornerRadius_ >= 0 ? cornerRadius_ : b.height() / 2;
  layer()->setCornerRadius(radius);
  layer()->setBorderWidth(borderWidth_);
  layer()->setBorderColor(borderColor());
  View::setBackgroundColor(secondary_);
  fill_->setBackgroundColor(primaryColor());
  double inset = borderWidth_ > 0 ? borderWidth_ + innerInset_ : 0;
  // The fill's corners follow the border: radius 5 with inset 2 gives 3, never below 0.
  fill_->layer()->setCornerRadius(std::max(0.0, radius - inset));
}

void BorderedProgressBar::place() { fill_->setFrame(fillRect()); }

}  // namespace ui
