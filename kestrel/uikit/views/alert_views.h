#pragma once
// The app's own alerts and banner, added over a window or view and removed when done:
// - TVQAlertView: "提示", a message and one or two buttons; the dismiss block hears YES for
//   the confirm button and NO for cancel or the close button.
// - VRBasicAlertView: the base of the activity award alerts: a dark full-screen backdrop, a
//   title and a dismiss block.
// - NotificationHUD: a thin banner (icon and title) that slides down from the top of a
//   view, stays 3 seconds and slides away.
// The two alerts come and go as the system's alerts do (OverlayFade): a player's quick second
// tap neither lands on a button of the alert the first tap opened nor falls through one it
// closed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class NotificationItem;

// An overlay over a window comes and goes as the system's alerts do: fading in once added,
// fading out before it leaves its window, the windows taking no touch meanwhile
// (ui::Application::holdTouches).
namespace OverlayFade {
inline constexpr double kDuration = 0.2;
// Fades in an overlay just added to its window.
void show(ui::View& overlay);
// Fades the overlay out, then takes it out of its window; nothing for one not in a view.
void remove(ui::View& overlay);
}  // namespace OverlayFade

class TVQAlertView : public ui::View {
 public:
  static constexpr long kCancelTag = 0;
  static constexpr long kSureTag = 1;
  using DismissBlock = std::function<void(bool sure)>;

  // The whole alert, not shown yet.
  static std::shared_ptr<TVQAlertView> initWithMessage(const std::optional<std::string>& message,
                                                       const std::optional<std::string>& cancel,
                                                       const std::optional<std::string>& sure, DismissBlock dismiss);
  explicit TVQAlertView(const ui::Rect& frame) : ui::View(frame) {}
  // Over the key window.
  void show();
  void buttonClick(ui::Button& button);

  const ui::ViewPtr& box() const { return box_; }
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }
  const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<ui::Button>& sureButton() const { return sureButton_; }

 private:
  void build(const std::optional<std::string>& message, const std::optional<std::string>& cancel,
             const std::optional<std::string>& sure);
  std::shared_ptr<ui::Button> makeButton(long tag);
  DismissBlock dismiss_;
  ui::ViewPtr box_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::shared_ptr<ui::Button> closeButton_, cancelButton_, sureButton_;
};

class VRBasicAlertView : public ui::View {
 public:
  VRBasicAlertView();
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  // Created by the subclass, which places it.
  std::shared_ptr<ui::Label> titleLabel;
  std::function<void()> onDissMissBlock;
  // Over the key window, the size of the screen.
  void show();
  void dismiss();

 private:
  std::string title_;
};

class NotificationHUD : public ui::View {
 public:
  static constexpr double kSlideDuration = 0.6;
  static constexpr double kRestDuration = 3;
  static constexpr double kDefaultHeight = 25;

  // The screen's width, 25 points high, at the top.
  static std::shared_ptr<NotificationHUD> initWithNotificationItem(std::shared_ptr<NotificationItem> item);
  static std::shared_ptr<NotificationHUD> initWithNotificationItem(std::shared_ptr<NotificationItem> item,
                                                                   const ui::Rect& frame);
  explicit NotificationHUD(const ui::Rect& frame) : ui::View(frame) {}

  // Slides in from above the view; dismisses itself 3 seconds after it arrived.
  void showAtContaiView(const ui::ViewPtr& container);
  void dismiss();
  void resetHUD();
  void showHUD();

  double originY() const { return originY_; }
  const std::shared_ptr<NotificationItem>& notificationItem() const { return item_; }
  const std::shared_ptr<ui::ImageView>& containerImageView() const { return container_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return text_; }

 private:
  void build();
  std::shared_ptr<NotificationItem> item_;
  double originY_ = 0;
  std::shared_ptr<ui::ImageView> container_, icon_;
  std::shared_ptr<ui::Label> text_;
};
