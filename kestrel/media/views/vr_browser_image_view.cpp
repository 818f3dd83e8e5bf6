/*
 * Shows one picture of the browser, loaded by address through the shared image downloader. A
 * progress ring covers the picture while it loads, and a failure label replaces the ring on error.
 * layoutSubviews decides from the picture's shape whether a tall picture goes into a vertical
 * scroll view. Zooming builds a separate scroll view on top, via prepareForImageViewScaling, which
 * holds a second image view that is transformed by totalScale_; clear and eliminateScale tear it
 * down. Each asynchronous callback holds the view weakly.
 */
#include "kestrel/media/views/vr_browser_image_view.h"

#include <algorithm>

#include "kestrel/core/skin/web_images.h"
#include "platform/net/image_downloader.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/progress_views.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/scroll/scroll_view.h"

namespace {

ui::ImagePtr browserImageOf(const std::any& value) {
  // The downloader hands images over as std::any; anything that is not a ui::ImagePtr becomes no
  // picture.
  if (auto* image = std::any_cast<ui::ImagePtr>(&value)) return *image;
  return nullptr;
}

// Every picture shows as wide as the page (a tall one scrolls), at most kMaxZoomScale times
// that when zoomed: it is decoded for that width, whatever its height.
net::PixelBox browserShownIn(const ui::View& page) {
  net::PixelBox box = WebImages::shownIn(page, VRBrowserImageView::kMaxZoomScale);
  // A height of zero leaves only the width to bound the decode size.
  box.height = 0;
  return box;
}

}  // namespace

VRBrowserImageView::VRBrowserImageView() {}

std::shared_ptr<VRBrowserImageView> VRBrowserImageView::make() {
  auto view = std::make_shared<VRBrowserImageView>();
  view->setContentMode(ui::ContentMode::ScaleAspectFit);
  view->setUserInteractionEnabled(true);
  view->setClipsToBounds(true);
  std::weak_ptr<VRBrowserImageView> weak = view;
  // The pinch handler holds the view weakly and does nothing once it is gone.
  view->addGestureRecognizer(ui::PinchGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->zoomImage(static_cast<ui::PinchGestureRecognizer&>(g));
  }));
  return view;
}

void VRBrowserImageView::setProgress(double progress) {
  // The value is kept even when no ring is shown, and the ring is dropped as soon as it reaches 1.
  progress_ = progress;
  if (!progressView_) return;
  progressView_->setProgress(progress);
  if (progress >= 1) {
    progressView_->removeFromSuperview();
    progressView_.reset();
  }
}

void VRBrowserImageView::setImageWithURL(const std::string& url, const ui::ImagePtr& placeholder) {
  // A new load clears the previous failure label and replaces any ring left from an earlier load.
  if (failureLabel_) {
    failureLabel_->removeFromSuperview();
    failureLabel_.reset();
  }
  if (progressView_) progressView_->removeFromSuperview();
  progressView_ = ui::RingView::make(ui::Rect(0, 0, kProgressRingSize, kProgressRingSize));
  progressView_->setTintColor(ui::Color::white());
  progressView_->setTrackColor(ui::Color::white(1, 0.2));
  progressView_->setLineWidth(3);
  progress_ = 0;
  progressView_->setProgress(0);
  progressView_->setCenter(ui::Point(bounds().size.width / 2, bounds().size.height / 2));
  addSubview(progressView_);

  std::weak_ptr<VRBrowserImageView> weak = std::static_pointer_cast<VRBrowserImageView>(shared_from_this());
  WebImages::downloader()->load(
      this, url, std::any(placeholder),
      [weak](const std::any& image) {
        // Shows whatever image the downloader hands over first, which may be the placeholder.
        if (auto v = weak.lock()) {
          v->setImage(browserImageOf(image));
          v->setNeedsLayout();
        }
      },
      [weak](std::int64_t received, std::int64_t expected) {
        // A length that is unknown or zero is ignored rather than divided by. For example, 300 of
        // 1200 bytes gives 0.25.
        if (auto v = weak.lock(); v && expected > 0) v->setProgress(static_cast<double>(received) / expected);
      },
      [weak](const net::ImagePtr& downloaded, const std::optional<base::Error>& error, net::ImageCacheType,
             const std::string&) {
        auto v = weak.lock();
        if (!v) return;
        // Success and failure both remove the ring.
        if (v->progressView_) {
          v->progressView_->removeFromSuperview();
          v->progressView_.reset();
        }
        if (error || !downloaded) {
          // On failure the picture is not touched; a 160 × 30 notice is centred over it and stays
          // until the next load.
          auto label = ui::Label::make();
          label->setBounds(ui::Rect(0, 0, 160, 30));
          label->setCenter(ui::Point(v->bounds().size.width / 2, v->bounds().size.height / 2));
          label->setText(kLoadFailedText);
          label->setTextColor(ui::Color::white());
          label->setFont(ui::Font::system(16));
          label->setTextAlignment(ui::TextAlignment::Center);
          label->setBackgroundColor(ui::Color(0, 0, 0, 0.8));
          label->layer()->setCornerRadius(5);
          label->setClipsToBounds(true);
          v->failureLabel_ = label;
          v->addSubview(label);
          return;
        }
        // The tall-picture copy takes the new image, and the relayout decides again whether the
        // picture counts as tall.
        if (v->scrollImageView_) v->scrollImageView_->setImage(v->image());
        v->setNeedsLayout();
      },
      browserShownIn(*this));
}

void VRBrowserImageView::layoutSubviews() {
  ui::ImageView::layoutSubviews();
  const ui::Size size = bounds().size;
  if (progressView_) progressView_->setCenter(ui::Point(size.width / 2, size.height / 2));
  if (failureLabel_) failureLabel_->setCenter(ui::Point(size.width / 2, size.height / 2));
  const auto& picture = image();
  // A picture counts as tall when, scaled to the page width, it is taller than the page. For
  // example, 1000 × 3000 on a 375 × 667 page gives 1125 > 667, so it is tall; 1000 × 1000 gives
  // 375, so it is not.
  const bool tall = picture && picture->size().width > 0 && size.width > 0 &&
                    picture->size().height / picture->size().width * size.width > size.height;
  if (!tall) {
    // Once the picture is no longer tall, the scroll view and its image view are removed.
    if (scrollView_) {
      scrollView_->removeFromSuperview();
      scrollView_.reset();
      scrollImageView_.reset();
    }
    return;
  }
  const double height = picture->size().height / picture->size().width * size.width;
  if (!scrollView_) {
    scrollView_ = ui::ScrollView::make();
    scrollView_->setBackgroundColor(kPhotoBrowserGrey);
    scrollImageView_ = ui::ImageView::make();
    scrollView_->addSubview(scrollImageView_);
    addSubview(scrollView_);
  }
  // The content is exactly the scaled picture, so the vertical scroll runs from its top to its
  // bottom.
  scrollImageView_->setImage(picture);
  scrollView_->setFrame(bounds());
  scrollImageView_->setFrame(ui::Rect(0, 0, size.width, height));
  scrollView_->setContentSize(ui::Size(size.width, height));
  // The scroll view is added over the ring and the label, so they are brought back to the front.
  if (progressView_) bringSubviewToFront(progressView_);
  if (failureLabel_) bringSubviewToFront(failureLabel_);
}

ui::Size VRBrowserImageView::zoomBaseSize() const {
  const ui::Size size = bounds().size;
  const auto& picture = image();
  if (!picture || picture->size().width <= 0) return size;
  // Same proportion as layoutSubviews. A 1000 × 3000 picture in a 375-wide view gives 375 × 1125.
  return ui::Size(size.width, picture->size().height / picture->size().width * size.width);
}

void VRBrowserImageView::prepareForImageViewScaling() {
  // Built only once; while the zoom view exists, later pinches and taps reuse it.
  if (zoomingScrollView_) return;
  const ui::Size size = bounds().size;
  zoomingScrollView_ = ui::ScrollView::make(bounds());
  zoomingScrollView_->setBackgroundColor(kPhotoBrowserGrey);
  // The content starts at the view's size, and zoomWithScale widens it later.
  zoomingScrollView_->setContentSize(size);
  zoomingImageView_ = ui::ImageView::make();
  zoomingImageView_->setImage(image());
  zoomingImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  const ui::Size base = zoomBaseSize();
  zoomingImageView_->setBounds(ui::Rect(0, 0, base.width, base.height));
  zoomingImageView_->setCenter(ui::Point(size.width / 2, size.height / 2));
  zoomingScrollView_->addSubview(zoomingImageView_);
  addSubview(zoomingScrollView_);
}

void VRBrowserImageView::zoomImage(ui::PinchGestureRecognizer& pinch) {
  prepareForImageViewScaling();
  // The recogniser's scale is reset to 1 after each report, so each report adds only its own
  // change. For example, a total of 1.5 and a report of 1.2 give 1.7.
  const double scale = pinch.scale() - 1 + totalScale_;
  setTotalScale(scale);
  pinch.setScale(1);
}

void VRBrowserImageView::setTotalScale(double scale) {
  // The limits only refuse movement further out of range, and they test the current total. So 0.4
  // → 0.45 is applied but 0.4 → 0.35 is not, and a single report from 1.9 to 2.5 still passes.
  if (totalScale_ < 0.5 && scale < totalScale_) return;
  if (totalScale_ > kMaxZoomScale && scale > totalScale_) return;
  zoomWithScale(scale);
}

void VRBrowserImageView::zoomWithScale(double scale) {
  // The total is recorded even when there is no zoom view yet.
  totalScale_ = scale;
  if (!zoomingScrollView_) return;
  zoomingImageView_->setTransform(ui::AffineTransform::scale(scale, scale));
  const ui::Size frame = zoomingScrollView_->bounds().size;
  const ui::Size base = zoomBaseSize();
  if (scale > 1) {
    const double width = base.width * scale;
    // The content is never shorter than the view, so a wide picture stays vertically centred. For
    // example, a 375 × 375 base at scale 2 in a 667-tall view gives 750 × 750 content, and a
    // horizontal offset of (750 − 375) / 2 = 187.5 keeps the middle in view.
    const double height = std::max(base.height * scale, bounds().size.height);
    zoomingScrollView_->setContentSize(ui::Size(width, height));
    zoomingImageView_->setCenter(ui::Point(width / 2, height / 2));
    const ui::Point offset = zoomingScrollView_->contentOffset();
    zoomingScrollView_->setContentOffset(ui::Point((width - frame.width) / 2, offset.y));
  } else {
    // At scale 1 or below the content shrinks back to the frame, and the picture is centred in it.
    zoomingScrollView_->setContentSize(frame);
    zoomingScrollView_->setContentInset(ui::EdgeInsets());
    zoomingImageView_->setCenter(ui::Point(frame.width / 2, frame.height / 2));
  }
}

void VRBrowserImageView::doubleTapToZommWithScale(double scale) {
  prepareForImageViewScaling();
  std::weak_ptr<VRBrowserImageView> weak = std::static_pointer_cast<VRBrowserImageView>(shared_from_this());
  ui::View::animate(
      kZoomAnimationDuration, [weak, scale] { if (auto v = weak.lock()) v->zoomWithScale(scale); },
      [weak, scale](bool) {
        // The zoom views are removed only after an animation back to 1; any other scale keeps
        // them.
        if (auto v = weak.lock(); v && scale == 1) v->clear();
      });
}

void VRBrowserImageView::scaleImage(double scale) {
  prepareForImageViewScaling();
  setTotalScale(scale);
}

void VRBrowserImageView::eliminateScale() {
  // The views are removed without undoing the transform, since the transformed view goes with
  // them.
  clear();
  totalScale_ = 1;
}

void VRBrowserImageView::clear() {
  if (zoomingScrollView_) zoomingScrollView_->removeFromSuperview();
  zoomingScrollView_.reset();
  zoomingImageView_.reset();
}
