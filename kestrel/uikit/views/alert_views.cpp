/*
 * Builds the app's alerts and its banner and moves them on and off screen. OverlayFade fades an
 * overlay in after it has been added and fades it out before it is removed, and touches stay held
 * for each fade. A TVQAlertView is measured and laid out by build, and every one of its buttons
 * goes through makeButton to buttonClick, which reports to the dismiss block and then fades the
 * alert out. VRBasicAlertView uses the same fade. A NotificationHUD slides in from just above its
 * container and rests there, then slides back up and removes itself. Shared pointers captured in
 * its animation and timer blocks keep it alive meanwhile.
 */
#include "kestrel/uikit/views/alert_views.h"

#include <algorithm>

#include "kestrel/core/models/message_models.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/core/skin/configuration.h"
#include "platform/base/run_loop.h"
#include "platform/ui/text/text_measure.h"
#include "platform/ui/window/application.h"
#include "platform/ui/window/screen.h"

namespace V = UIViewAdditions;

// ---- OverlayFade -------------------------------------------------------------------------

namespace OverlayFade {

void show(ui::View& overlay) {
  // Setting the alpha outside any animation makes the fade start from invisible, even when show is
  // called inside another animation block.
  ui::View::performWithoutAnimation([&overlay] { overlay.setAlpha(0); });
  // The touch hold lives in the completion block, so touches stay held as long as that block
  // exists, which covers the fade.
  ui::View::animate(kDuration, [&overlay] { overlay.setAlpha(1); },
                    [hold = ui::Application::shared()->holdTouches()](bool) {});
}

void remove(ui::View& overlay) {
  if (!overlay.superview()) return;
  // Once the view is removed, its superview may have held the only reference, so the blocks keep
  // their own. The overlay must already be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<ui::View>(overlay.shared_from_this());
  ui::View::animate(kDuration, [keep] { keep->setAlpha(0); },
                    [keep, hold = ui::Application::shared()->holdTouches()](bool) {
                      keep->removeFromSuperview();
                      // Restores full opacity so the detached view is not left invisible if it is
                      // added again by some way other than OverlayFade::show.
                      keep->setAlpha(1);
                    });
}

}  // namespace OverlayFade

// ---- TVQAlertView ------------------------------------------------------------------------

std::shared_ptr<TVQAlertView> TVQAlertView::initWithMessage(const std::optional<std::string>& message,
                                                            const std::optional<std::string>& cancel,
                                                            const std::optional<std::string>& sure,
                                                            DismissBlock dismiss) {
  // A full-screen frame makes the translucent backdrop cover the whole screen, with the box
  // centred inside it.
  auto alert = std::make_shared<TVQAlertView>(ui::Screen::main().bounds());
  alert->dismiss_ = std::move(dismiss);
  // build needs an owning shared_ptr, because makeButton calls shared_from_this. That is why it
  // runs here, after make_shared, and not in the constructor.
  alert->build(message, cancel, sure);
  return alert;
}

std::shared_ptr<ui::Button> TVQAlertView::makeButton(long tag) {
  auto button = ui::Button::make();
  button->setTag(tag);
  // The target block is stored on a button that the alert owns, so capturing the alert strongly
  // would form a cycle that never frees it.
  std::weak_ptr<TVQAlertView> weak = std::static_pointer_cast<TVQAlertView>(shared_from_this());
  button->addTarget(
      [weak](ui::Control& sender, const ui::Event*) {
        if (auto self = weak.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
      },
      ui::ControlEvent::TouchUpInside);
  return button;
}

void TVQAlertView::build(const std::optional<std::string>& message, const std::optional<std::string>& cancel,
                         const std::optional<std::string>& sure) {
  auto screen = ui::Screen::main().bounds();
  setBackgroundColor(ui::Color(0, 0, 0, 0.4));
  // The box is 85% of the screen width and starts with zero height; its height is set once the
  // message is measured. On a 375-point screen it is 318.75 wide.
  box_ = ui::View::make(ui::Rect(0, 0, screen.size.width * 0.85, 0));
  box_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
  box_->layer()->setCornerRadius(5);
  box_->setClipsToBounds(true);
  addSubview(box_);
  double boxWidth = box_->frame().size.width;

  auto title = std::make_shared<ui::Label>(ui::Rect(20, 0, 100, 40));
  title->setText("提示");
  title->setTextColor(Configuration::mainTintColor());
  title->setFont(ui::Font::system(17));
  box_->addSubview(title);

  // The close button shares the cancel tag, so it reports NO just as cancel does.
  closeButton_ = makeButton(kCancelTag);
  closeButton_->setImage(ui::Image::named("shake_nowin_close"), ui::ControlState::Normal);
  closeButton_->setFrame(ui::Rect(boxWidth - 40, 0, 40, 40));
  box_->addSubview(closeButton_);

  auto separator = ui::View::make(ui::Rect(0, 40, boxWidth, 1));
  separator->setBackgroundColor(ui::Color::rgb255(201, 201, 201));
  box_->addSubview(separator);

  auto font = ui::Font::system(17);
  double width = boxWidth - 20;
  double height = 0;
  // Without a message the height stays 0 and the label takes its 50-point minimum.
  if (message) {
    height = ui::boundingRect(*message, ui::Size(width, HUGE_VAL), ui::DrawingOptions::UsesLineFragmentOrigin, font)
                 .size.height;
  }
  // The label starts 14 points below the separator line at 41. It is at least 50 high, so a short
  // or empty message still gets a body.
  messageLabel_ = std::make_shared<ui::Label>(ui::Rect(10, 41 + 14, width, std::max(50.0, height)));
  messageLabel_->setFont(font);
  messageLabel_->setTextColor(ui::Color::rgb255(85, 85, 85));
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setText(message.value_or(""));
  box_->addSubview(messageLabel_);

  // Ten points of gap plus a 45-point button row (a 35-point button and a 10-point bottom margin).
  // A 50-high label ends at 105, which gives a 160-high box.
  double boxHeight = V::bottom(*messageLabel_) + 10 + 45;
  box_->setFrame(ui::Rect(0, 0, boxWidth, boxHeight));
  box_->setCenter(ui::Point(screen.size.width / 2, screen.size.height / 2));

  // Two buttons share the width minus three 10-point margins, and a lone button takes the width
  // minus two. In a 318.75-wide box that is 144.375 each, or 298.75 for one.
  double buttonWidth = cancel && sure ? (boxWidth - 30) / 2 : boxWidth - 20;
  if (cancel) {
    cancelButton_ = makeButton(kCancelTag);
    cancelButton_->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
    cancelButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    cancelButton_->titleLabel()->setFont(ui::Font::system(18));
    cancelButton_->setTitle(*cancel, ui::ControlState::Normal);
    cancelButton_->setFrame(ui::Rect(10, boxHeight - 10 - 35, buttonWidth, 35));
    cancelButton_->layer()->setCornerRadius(5);
    cancelButton_->setClipsToBounds(true);
    box_->addSubview(cancelButton_);
  }
  if (sure) {
    sureButton_ = makeButton(kSureTag);
    sureButton_->setBackgroundColor(Configuration::mainTintColor());
    sureButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    sureButton_->titleLabel()->setFont(ui::Font::system(18));
    sureButton_->setTitle(*sure, ui::ControlState::Normal);
    // Right-aligned from the box edge. A lone confirm button has the full width and so lands at x
    // 10, the same place as a lone cancel.
    sureButton_->setFrame(ui::Rect(boxWidth - 10 - buttonWidth, boxHeight - 10 - 35, buttonWidth, 35));
    sureButton_->layer()->setCornerRadius(5);
    sureButton_->setClipsToBounds(true);
    box_->addSubview(sureButton_);
  }
}

void TVQAlertView::show() {
  auto window = ui::Application::shared()->keyWindow();
  // With no key window nothing is shown, and the dismiss block cannot fire.
  if (!window) return;
  window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
  OverlayFade::show(*this);
}

void TVQAlertView::buttonClick(ui::Button& button) {
  // Keeps the alert alive through this method in case the dismiss block drops the caller's last
  // reference.
  auto keep = shared_from_this();
  if (dismiss_) {
    if (button.tag() == kCancelTag) dismiss_(false);
    if (button.tag() == kSureTag) dismiss_(true);
  }
  // Its buttons act once: the alert takes no more taps while it fades.
  dismiss_ = nullptr;
  // Does nothing if the alert is not in a view.
  OverlayFade::remove(*this);
}

// ---- VRBasicAlertView --------------------------------------------------------------------

VRBasicAlertView::VRBasicAlertView() : ui::View(ui::Rect()) {
  // The frame starts empty; show sizes it to the screen each time.
  setBackgroundColor(ui::Color::rgb255(83, 84, 86));
}

void VRBasicAlertView::setTitle(const std::string& title) {
  title_ = title;
  // The subclass may create titleLabel later. The stored title lets it pick the text up then
  // through title().
  if (titleLabel) titleLabel->setText(title);
}

void VRBasicAlertView::show() {
  setFrame(ui::Screen::main().bounds());
  if (auto window = ui::Application::shared()->keyWindow()) {
    window->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
    OverlayFade::show(*this);
  }
}

void VRBasicAlertView::dismiss() {
  auto keep = shared_from_this();
  // The block runs on every call, whether or not the alert is shown; the fade happens only when it
  // is in a view.
  if (onDissMissBlock) onDissMissBlock();
  OverlayFade::remove(*this);
}

// ---- NotificationHUD ---------------------------------------------------------------------

std::shared_ptr<NotificationHUD> NotificationHUD::initWithNotificationItem(std::shared_ptr<NotificationItem> item) {
  // The default banner spans the full screen width and is kDefaultHeight high, at y 0.
  return initWithNotificationItem(std::move(item),
                                  ui::Rect(0, 0, ui::Screen::main().bounds().size.width, kDefaultHeight));
}

std::shared_ptr<NotificationHUD> NotificationHUD::initWithNotificationItem(std::shared_ptr<NotificationItem> item,
                                                                           const ui::Rect& frame) {
  auto hud = std::make_shared<NotificationHUD>(frame);
  hud->item_ = std::move(item);
  // The resting y: showHUD returns the banner here, and resetHUD moves it out of sight above.
  hud->originY_ = frame.origin.y;
  hud->setBackgroundColor(ui::Color::clear());
  hud->build();
  return hud;
}

void NotificationHUD::build() {
  auto size = bounds().size;
  // Inset by 3 points on every side. A 375 × 25 banner gives a 369 × 19 container.
  container_ = std::make_shared<ui::ImageView>(ui::Rect(3, 3, size.width - 6, size.height - 6));
  container_->setClipsToBounds(true);
  container_->layer()->setCornerRadius(3);
  container_->setBackgroundColor(ui::Color::white(0, 0.75));
  addSubview(container_);
  // With no item, or an item without an image, the icon view is empty and has zero size.
  auto image = item_ ? std::const_pointer_cast<ui::Image>(item_->iconImage) : nullptr;
  icon_ = std::make_shared<ui::ImageView>(image);
  auto iconSize = image ? image->size() : ui::Size();
  double containerHeight = container_->bounds().size.height;
  // Centred vertically in the container, 5 points from its left. A 15-high icon in a 19-high
  // container sits at y 2.
  icon_->setFrame(ui::Rect(5, (containerHeight - iconSize.height) / 2, iconSize.width, iconSize.height));
  container_->addSubview(icon_);
  double x = V::right(*icon_) + 5;
  // Starts 5 points right of the icon and takes the icon's top and height. Its width is measured
  // from the banner's full width.
  text_ = std::make_shared<ui::Label>(ui::Rect(x, V::top(*icon_), size.width - x, iconSize.height));
  text_->setFont(ui::Font::system(12));
  text_->setTextColor(ui::Color::white());
  text_->setText(item_ ? item_->title : "");
  container_->addSubview(text_);
}

void NotificationHUD::resetHUD() {
  auto f = frame();
  // Moves the banner up by its own height, so its bottom edge sits at y 0, just above the
  // container's top.
  setFrame(ui::Rect(f.origin.x, -f.size.height, f.size.width, f.size.height));
}

void NotificationHUD::showHUD() {
  auto f = frame();
  setFrame(ui::Rect(f.origin.x, originY_, f.size.width, f.size.height));
}

void NotificationHUD::showAtContaiView(const ui::ViewPtr& container) {
  if (!container) return;
  // The animation and timer blocks capture this pointer, so the banner survives until dismiss
  // removes it.
  auto self = std::static_pointer_cast<NotificationHUD>(shared_from_this());
  container->addSubview(self);
  // Moving the banner above the view first makes the slide start from out of sight.
  resetHUD();
  ui::View::animate(kSlideDuration, [self] { self->showHUD(); }, [self](bool) {
    // The scheduled dismissal holds the banner until it has run.
    base::RunLoop::main().after(kRestDuration, [self] { self->dismiss(); });
  });
}

void NotificationHUD::dismiss() {
  auto self = std::static_pointer_cast<NotificationHUD>(shared_from_this());
  // The banner leaves its container only after it has slid fully out of sight.
  ui::View::animate(kSlideDuration, [self] { self->resetHUD(); }, [self](bool) { self->removeFromSuperview(); });
}
