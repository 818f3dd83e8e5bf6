#pragma once
// One page of the picture browser: a picture loaded by URL with a progress ring (a failure
// shows "图片加载失败"), zoomed by pinch or double tap inside a zoom scroll view, and shown
// in a vertical scroll view when it is too long for the page. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/controls/image_view.h"

namespace ui {
class Label;
class PinchGestureRecognizer;
class RingView;
class ScrollView;
}  // namespace ui

// The near-black behind the photo browser's pictures and pages.
inline const ui::Color kPhotoBrowserGrey = ui::Color::rgb255(17, 17, 17);

class VRBrowserImageView : public ui::ImageView {
 public:
  static constexpr double kProgressRingSize = 50;
  static constexpr double kZoomAnimationDuration = 0.5;
  static constexpr const char* kLoadFailedText = "图片加载失败";
  // The deepest zoom: the picture is decoded for the page at this zoom (and no larger).
  static constexpr double kMaxZoomScale = 2.0;

  VRBrowserImageView();
  // Aspect fit, a pinch recogniser calling zoomImage.
  static std::shared_ptr<VRBrowserImageView> make();

  double totalScale() const { return totalScale_; }
  bool isScaled() const { return totalScale_ != 1.0; }
  double progress() const { return progress_; }
  // Moves the ring; at 1 the ring goes away.
  void setProgress(double progress);
  bool hasLoadedImage = false;

  // Loads the address through the image downloader with the placeholder shown meanwhile,
  // decoded for the page's width at its deepest zoom.
  void setImageWithURL(const std::string& url, const ui::ImagePtr& placeholder);

  // To `scale` over 0.5 s; after a return to 1 the zoom views go away.
  void doubleTapToZommWithScale(double scale);
  // A pinch report adds its change to the total scale.
  void zoomImage(ui::PinchGestureRecognizer& pinch);
  // Applies the scale unless it shrinks below 0.5 or grows above kMaxZoomScale any further.
  void setTotalScale(double scale);
  void zoomWithScale(double scale);
  // Builds the zoom scroll view with a copy of the picture, once.
  void prepareForImageViewScaling();
  // Builds the zoom view, then setTotalScale. Nothing in the browser calls it.
  void scaleImage(double scale);
  // Removes the zoom; the total scale is 1 again.
  void eliminateScale();
  // Removes the zoom views.
  void clear();

  // Parts, for the browser and tests.
  const std::shared_ptr<ui::RingView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::ScrollView>& longImageScrollView() const { return scrollView_; }
  const std::shared_ptr<ui::ImageView>& longImageView() const { return scrollImageView_; }
  const std::shared_ptr<ui::ScrollView>& zoomingScrollView() const { return zoomingScrollView_; }
  const std::shared_ptr<ui::ImageView>& zoomingImageView() const { return zoomingImageView_; }
  const std::shared_ptr<ui::Label>& failureLabel() const { return failureLabel_; }

  void layoutSubviews() override;

 private:
  // The picture's size at scale 1 inside the zoom view: as wide as the view.
  ui::Size zoomBaseSize() const;

  double totalScale_ = 1;
  double progress_ = 0;
  std::shared_ptr<ui::RingView> progressView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> scrollImageView_;
  std::shared_ptr<ui::ScrollView> zoomingScrollView_;
  std::shared_ptr<ui::ImageView> zoomingImageView_;
  std::shared_ptr<ui::Label> failureLabel_;
};
