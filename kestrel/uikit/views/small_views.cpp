/*
 * Provides two small views. CanvasView fills everything around a square window with
 * half-transparent black, using four rectangles: above, left, right and below the window.
 * TVQGameAnimationButton shows an image over a caption. Its factories build the subviews, set the
 * caption, a still image or an animation, and a completion that a tap runs. Two observed
 * notifications start or stop the image animation for as long as the button lives.
 */
#include "kestrel/uikit/views/small_views.h"

#include "platform/base/notification_center.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/image/graphics_context.h"
#include "platform/ui/window/screen.h"

void CanvasView::draw(ui::GraphicsContext& context, const ui::Rect&) { drawRectInContext(context); }

// Sizes come from the main screen, not the view's bounds. Example: a 320 × 568 screen gives side
// strips 60 wide, a 101-tall top strip, and a bottom strip from y 301 that is 267 tall.
void CanvasView::drawRectInContext(ui::GraphicsContext& context) {
  auto screen = ui::Screen::main().bounds().size;
  double W = screen.width, H = screen.height;
  double side = (W - kWindowSize) / 2;
  // Saving and restoring state keeps the translucent fill colour from leaking to later drawing in
  // the context.
  context.saveState();
  context.setFillColor(ui::Color(0, 0, 0, 0.5));
  context.fillRect(ui::Rect(0, 0, W, kWindowTop));
  context.fillRect(ui::Rect(0, kWindowTop, side, kWindowSize));
  context.fillRect(ui::Rect(side + kWindowSize, kWindowTop, side, kWindowSize));
  context.fillRect(ui::Rect(0, kWindowTop + kWindowSize, W, H - kWindowTop - kWindowSize));
  context.restoreState();
}

TVQGameAnimationButton::TVQGameAnimationButton() : ui::View(ui::Rect(0, 0, 25, 33)) {}

TVQGameAnimationButton::~TVQGameAnimationButton() {
  // Observers are removed through their stored tokens; the weak captures already turn any late
  // delivery into a no-op.
  for (auto& token : observers_) base::NotificationCenter::defaultCenter().removeObserver(token);
}

// build needs the button to be owned by a shared_ptr, since it calls shared_from_this; the
// factories do this right after make_shared.
void TVQGameAnimationButton::build() {
  imageView_ = ui::ImageView::make(ui::Rect(1, 0, 20, 20));
  titleLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 18, 23, 13));
  titleLabel_->setTextColor(ui::Color::white());
  titleLabel_->setFont(ui::Font::system(11));
  // This default caption is always replaced by the factories.
  titleLabel_->setText("活动");
  addSubview(imageView_);
  addSubview(titleLabel_);
  std::weak_ptr<TVQGameAnimationButton> weak = std::static_pointer_cast<TVQGameAnimationButton>(shared_from_this());
  addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
    if (auto self = weak.lock()) self->ButtonTap();
  }));
  // Both names go to one handler. A notification carrying any object starts the animation and one
  // without stops it, whichever name it came under.
  for (const char* name : {kActivityYesNotification, kActivityNoNotification}) {
    observers_.push_back(base::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [weak](const base::Notification& notification) {
          if (auto self = weak.lock()) self->handleActivityNotification(notification.object != nullptr);
        }));
  }
}

std::shared_ptr<TVQGameAnimationButton> TVQGameAnimationButton::animationButtonWithName(
    const std::string& name, ui::ImagePtr image, std::function<void()> completion) {
  auto button = std::make_shared<TVQGameAnimationButton>();
  button->build();
  button->titleLabel_->setText(name);
  button->imageView_->setImage(std::move(image));
  button->completion = std::move(completion);
  return button;
}

std::shared_ptr<TVQGameAnimationButton> TVQGameAnimationButton::animationButtonWithName(
    const std::string& name, std::vector<ui::ImagePtr> images, std::function<void()> completion) {
  auto button = std::make_shared<TVQGameAnimationButton>();
  button->build();
  button->titleLabel_->setText(name);
  button->imageView_->setAnimationImages(std::move(images));
  // One full animation cycle lasts 2.5 seconds and starts right away.
  button->imageView_->setAnimationDuration(2.5);
  button->imageView_->startAnimating();
  button->completion = std::move(completion);
  return button;
}

void TVQGameAnimationButton::ButtonTap() {
  if (completion) completion();
}

void TVQGameAnimationButton::handleActivityNotification(bool hasObject) {
  if (hasObject) {
    imageView_->startAnimating();
  } else {
    imageView_->stopAnimating();
  }
}
