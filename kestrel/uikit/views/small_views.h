#pragma once
// Small views: CanvasView dims the whole screen but a 200 × 200 window (the QR scanner's
// frame); TVQGameAnimationButton is a 25 × 33 picture-and-caption button of an activity
// entry whose picture animates while an activity runs ("notification_activity_yes" with an
// object starts it, a notification without one stops it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

inline constexpr const char* kActivityYesNotification = "notification_activity_yes";
inline constexpr const char* kActivityNoNotification = "notification_activity_no";

class CanvasView : public ui::View {
 public:
  static constexpr double kWindowSize = 200;
  static constexpr double kWindowTop = 101;
  using ui::View::View;
  void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;
  // What subclasses draw (the dimmed frame here).
  virtual void drawRectInContext(ui::GraphicsContext& context);
};

class TVQGameAnimationButton : public ui::View {
 public:
  static std::shared_ptr<TVQGameAnimationButton> animationButtonWithName(const std::string& name, ui::ImagePtr image,
                                                                         std::function<void()> completion);
  static std::shared_ptr<TVQGameAnimationButton> animationButtonWithName(const std::string& name,
                                                                         std::vector<ui::ImagePtr> images,
                                                                         std::function<void()> completion);
  TVQGameAnimationButton();
  ~TVQGameAnimationButton() override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  std::function<void()> completion;
  void ButtonTap();
  void handleActivityNotification(bool hasObject);

 private:
  void build();
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::vector<std::shared_ptr<void>> observers_;
};
