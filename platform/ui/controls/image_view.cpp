/*
 * Picks the picture an image view shows at any moment from the monotonic clock, without timers.
 * setImage and startAnimating stamp start times; displayedImage and nextPictureChange derive the
 * current frame and the next change from the time elapsed since those stamps. frames and
 * passDuration choose the highlighted or plain frame list and the length of one pass. isAnimating
 * combines these with the repeat count to decide when an animation has run out. The drawing bounds
 * and fitting size also come from the chosen picture.
 */
#include "platform/ui/controls/image_view.h"

#include <cmath>
#include <limits>

#include "platform/base/clock.h"

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

// A null image gives a zero-sized frame.
ImageView::ImageView(ImagePtr image) : ImageView(Rect(Point(), image ? image->size() : Size())) {
  setImage(std::move(image));
}

void ImageView::setImage(ImagePtr image) {
  image_ = std::move(image);
  // Restamping makes an animated image play again from its first frame.
  imageSetAt_ = base::Clock::monotonic();
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
  animationImages_ = std::move(images);
  // Emptying the plain list stops animating; emptying the highlighted list does not.
  if (animationImages_.empty()) animating_ = false;
}

const std::vector<ImagePtr>& ImageView::frames() const {
  if (highlighted_ && !highlightedAnimationImages_.empty()) return highlightedAnimationImages_;
  return animationImages_;
}

double ImageView::passDuration() const {
  if (animationDuration_ > 0) return animationDuration_;
  // With no duration set, frames run at 30 a second, so 12 frames give a 0.4 s pass.
  return static_cast<double>(frames().size()) / 30.0;
}

void ImageView::startAnimating() {
  // Nothing starts without frames; calling again restarts from the first frame.
  if (frames().empty()) return;
  animating_ = true;
  animationStart_ = base::Clock::monotonic();
  setNeedsDisplay();
}

void ImageView::stopAnimating() {
  animating_ = false;
  setNeedsDisplay();
}

bool ImageView::isAnimating() const {
  if (!animating_) return false;
  if (repeatCount_ == 0) return true;
  // (A nanosecond short of the end counts as the end: the redraw asked for the end comes then.)
  return base::Clock::monotonic() - animationStart_ < passDuration() * repeatCount_ - 1e-9;
}

ImagePtr ImageView::displayedImage() const {
  // Once the repeats are over, this falls through to the still image.
  if (isAnimating()) {
    const auto& list = frames();
    double pass = passDuration();
    double t = base::Clock::monotonic() - animationStart_;
    double within = pass > 0 ? std::fmod(t, pass) / pass : 0;
    // Example: 4 frames, a 0.4 s pass and t = 0.95 give fmod 0.15, a fraction of 0.375 and an
    // index of floor(1.5) = 1. The min keeps a fraction at the very end of a pass from indexing
    // past the last frame.
    size_t index = std::min(list.size() - 1, static_cast<size_t>(within * static_cast<double>(list.size())));
    return list[index];
  }
  ImagePtr shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  if (shown && shown->isAnimated()) return shown->frameAt(base::Clock::monotonic() - imageSetAt_);
  return shown;
}

double ImageView::nextPictureChange() const {
  const double now = base::Clock::monotonic();
  // The start of the next of `count` even steps over `pass` seconds from `start`.
  auto nextStep = [now](double start, double pass, std::size_t count) {
    // With fewer than two frames, or no positive pass, the picture never changes by itself.
    if (!(pass > 0) || count < 2) return std::numeric_limits<double>::infinity();
    double step = pass / static_cast<double>(count);
    // Example: start 0, pass 0.4, 4 frames, so a step is 0.1; at now = 0.25, floor(2.5) + 1 = 3
    // gives 0.3. The 1e-9 makes a time exactly on a boundary count as that step, so the answer is
    // the following step.
    return start + (std::floor((now - start) / step + 1e-9) + 1) * step;
  };
  if (isAnimating()) {
    double next = nextStep(animationStart_, passDuration(), frames().size());
    // After the last repeat the still picture shows.
    if (repeatCount_ > 0) next = std::min(next, animationStart_ + passDuration() * repeatCount_);
    return next;
  }
  ImagePtr shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  if (shown && shown->isAnimated()) return nextStep(imageSetAt_, shown->duration(), shown->images().size());
  return std::numeric_limits<double>::infinity();
}

Rect ImageView::drawingBounds() const {
  Rect b = bounds();
  ImagePtr image = displayedImage();
  // Resizable images fill the bounds, and clipping hides any overflow, so only then do the bounds
  // suffice.
  if (!image || image->isResizable() || clipsToBounds()) return b;
  return b.unionWith(contentRect(contentMode(), image->size(), b));
}

Size ImageView::sizeThatFits(const Size& size) const {
  ImagePtr shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
  // Falls back to the first plain animation frame; highlighted animation images are not consulted.
  if (!shown && !animationImages_.empty()) shown = animationImages_.front();
  return shown ? shown->size() : View::sizeThatFits(size);
}

void ImageView::setTintsAutomaticImages(bool tints) {
  if (tints == tintsAutomatic_) return;
  tintsAutomatic_ = tints;
  setNeedsDisplay();
}

bool ImageView::drawsAsTemplate(const Image& image) const {
  // AlwaysTemplate images are always tinted; Automatic ones are tinted only when tintsAutomatic_
  // is on.
  return image.renderingMode() == ImageRenderingMode::AlwaysTemplate ||
         (tintsAutomatic_ && image.renderingMode() == ImageRenderingMode::Automatic);
}

}  // namespace ui
