#pragma once
// The shake lotteries' prompt card, laid over the key window on a dimmed backdrop: smile icon,
// title, the draws left today, one or two buttons and a close button over its corner; `state`
// hides parts; the close wobbles the card, drops it and runs onDissMissBlock one second later.
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class VRAlertView : public ui::View {
 public:
  static constexpr double kCardHeight = 170;
  static constexpr double kDismissDelay = 1.0;

  static std::shared_ptr<VRAlertView> make(const ui::Rect& frame = ui::Rect());
  explicit VRAlertView(const ui::Rect& frame) : ui::View(frame) {}

  void show();
  void dissMiss() { closeButtonClicked(); }
  void closeButtonClicked();
  void leftButtonClicked();
  void rightButtonClicked();

  unsigned long state() const { return state_; }
  void setState(unsigned long state);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  std::string detailString;
  long awardCount() const { return awardCount_; }
  void setAwardCount(long count);

  std::shared_ptr<ui::View> containerView;
  std::shared_ptr<ui::ImageView> iconView;
  std::shared_ptr<ui::Label> titleLabel, detailLabel, bottomLabel;
  std::shared_ptr<ui::Button> leftButton, rightButton, topCloseButton;
  std::function<void()> leftButtonClickedCallBackBlock, rightButtonClickedCallBackBlock, onDissMissBlock;

  void layoutSubviews() override;

 private:
  void build();
  double buttonWidth(const ui::Button& button, double cardWidth) const;
  unsigned long state_ = 0;
  std::string title_;
  long awardCount_ = 0;
};
