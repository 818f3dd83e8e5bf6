#pragma once
// An image view: shows its image (or its highlighted image while highlighted) in its
// content mode, or, while animating, its animation images one after another over the
// animation duration (1/30 s a frame when not set), repeating animationRepeatCount times
// (0: for ever). An animated image plays by itself. Frames follow the run loop's clock.
// Template images are drawn in the tint colour; so are images of the automatic rendering
// mode where the image view is told to (the image views of system buttons, bar items and
// tab bars), while "always original" images keep their colours everywhere. Image views do not take touches unless
// user interaction is turned on.
#include <vector>

#include "platform/ui/image/image.h"
#include "platform/ui/views/view.h"

namespace ui {

class ImageView : public View {
 public:
  explicit ImageView(const Rect& frame = Rect());
  // Sized to the image.
  explicit ImageView(ImagePtr image);
  static std::shared_ptr<ImageView> make(const Rect& frame = Rect()) { return std::make_shared<ImageView>(frame); }

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  const ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImagePtr image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<ImagePtr> images);
  const std::vector<ImagePtr>& highlightedAnimationImages() const { return highlightedAnimationImages_; }
  void setHighlightedAnimationImages(std::vector<ImagePtr> images) { highlightedAnimationImages_ = std::move(images); }
  // Seconds for one pass over the images; 0 means 1/30 s a frame.
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int count) { repeatCount_ = count < 0 ? 0 : count; }
  void startAnimating();
  void stopAnimating();
  // True from startAnimating until stopAnimating or the last repeat's end.
  bool isAnimating() const;

  // The picture on screen now.
  ImagePtr displayedImage() const;
  // The media time (Layer::mediaTime) when displayedImage() next changes by itself (the next
  // frame of an animation); infinity when it will not.
  double nextPictureChange() const;
  // Its bounds and, when its picture reaches past them (a centred picture larger than the
  // view), the picture's rectangle.
  Rect drawingBounds() const override;
  // Draws automatic-mode images as templates (off by default).
  bool tintsAutomaticImages() const { return tintsAutomatic_; }
  void setTintsAutomaticImages(bool tints);
  // Whether an image is drawn in the tint colour here.
  bool drawsAsTemplate(const Image& image) const;
  // The image's size (the current size without an image).
  Size sizeThatFits(const Size& size) const override;

 private:
  const std::vector<ImagePtr>& frames() const;
  double passDuration() const;

  ImagePtr image_, highlightedImage_;
  bool highlighted_ = false;
  bool tintsAutomatic_ = false;
  std::vector<ImagePtr> animationImages_, highlightedAnimationImages_;
  double animationDuration_ = 0;
  int repeatCount_ = 0;
  bool animating_ = false;
  double animationStart_ = 0;
  double imageSetAt_ = 0;
};

}  // namespace ui
