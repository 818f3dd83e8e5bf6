/*
 * Builds the picture browser's dark bottom bar, which holds the comment and like buttons on the
 * left and the detail button on the right. Each button's tap reaches the bar through a weak
 * pointer and runs the matching block that the opener set, doing nothing if the block is unset or
 * the bar is gone. The count and like setters store their value and refresh the button's title or
 * picture at once. build() needs shared_from_this(), so the bar must be made through make() and
 * not only constructed.
 */
#include "kestrel/media/views/vr_photo_browser_bottom_bar.h"

#include "kestrel/core/skin/skin_views.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/control.h"

namespace {

constexpr double kSideMargin = 18;
constexpr double kGap = 12;
constexpr double kButtonWidth = 65;
constexpr double kButtonHeight = 36;
constexpr double kDetailWidth = 80;

}  // namespace

void VRPhotoBrowserBottomBarButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const ui::Rect b = bounds();
  imageView()->setContentMode(ui::ContentMode::Center);
  // The base layout runs first and is then overridden. For a 65-point button the picture gets the
  // left 26 points, and the title starts at 29.25 and is 35.75 wide.
  imageView()->setFrame(ui::Rect(0, 0, b.size.width * 0.4, b.size.height));
  titleLabel()->setFrame(ui::Rect(b.size.width * 0.45, 0, b.size.width * 0.55, b.size.height));
}

VRPhotoBrowserBottomBar::VRPhotoBrowserBottomBar() {}

std::shared_ptr<VRPhotoBrowserBottomBar> VRPhotoBrowserBottomBar::make() {
  auto bar = std::make_shared<VRPhotoBrowserBottomBar>();
  bar->build();
  return bar;
}

void VRPhotoBrowserBottomBar::build() {
  setBackgroundColor(ui::Color::rgb255(34, 34, 34));
  // The closures stored on the buttons hold only a weak reference, so the bar that owns those
  // buttons is not kept alive by them.
  std::weak_ptr<VRPhotoBrowserBottomBar> weak = std::static_pointer_cast<VRPhotoBrowserBottomBar>(shared_from_this());
  // Each button's action is passed the bar and reads its block at tap time, so blocks set after
  // build() still take effect.
  auto barButton = [&](std::function<void(VRPhotoBrowserBottomBar&)> tap) {
    auto button = std::make_shared<VRPhotoBrowserBottomBarButton>();
    button->titleLabel()->setFont(ui::Font::system(14));
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->addTarget([weak, tap](ui::Control&, const ui::Event*) {
      if (auto bar = weak.lock()) tap(*bar);
    }, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
  };
  commentButton_ = barButton([](VRPhotoBrowserBottomBar& bar) {
    if (bar.commentButtonClickedOperation) bar.commentButtonClickedOperation();
  });
  commentButton_->setImage(ui::Image::named("photo_browser_icon_reply_tweet"), ui::ControlState::Normal);
  likeButton_ = barButton([](VRPhotoBrowserBottomBar& bar) {
    if (bar.likeButtonClickedOperation) bar.likeButtonClickedOperation();
  });
  detailButton_ = ui::Button::make();
  detailButton_->setTitle(std::string("详情"), ui::ControlState::Normal);
  detailButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  detailButton_->titleLabel()->setFont(ui::Font::system(15));
  detailButton_->setBackgroundColor(ui::Color::white(0.2));
  detailButton_->layer()->setCornerRadius(5);
  detailButton_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto bar = weak.lock(); bar && bar->detailButtonClickedOperation) bar->detailButtonClickedOperation();
  }, ui::ControlEvent::TouchUpInside);
  addSubview(detailButton_);
  // These calls need the buttons made above, because the setters dereference them. They also give
  // both counts the title "0" before any feed item arrives.
  setLikeCount(0);
  setCommentCount(0);
  updateLikeImage();
}

std::string VRPhotoBrowserBottomBar::countText(long count) {
  // For example, 99 gives "99" and 100 gives "99+". A negative count is printed as it is, so -3
  // gives "-3".
  return count > 99 ? std::string("99+") : std::to_string(count);
}

void VRPhotoBrowserBottomBar::setLikeCount(long count) {
  likeCount_ = count;
  likeButton_->setTitle(countText(count), ui::ControlState::Normal);
}

void VRPhotoBrowserBottomBar::setCommentCount(long count) {
  commentCount_ = count;
  commentButton_->setTitle(countText(count), ui::ControlState::Normal);
}

void VRPhotoBrowserBottomBar::setLikeButtonIsSelected(bool selected) {
  likeSelected_ = selected;
  updateLikeImage();
}

void VRPhotoBrowserBottomBar::updateLikeImage() {
  likeButton_->setImage(UIViewAdditions::skinImageWithImageName(likeSelected_ ? "photo_browser_icon_like_tweet_HL"
                                                                              : "photo_browser_icon_like_tweet"),
                        ui::ControlState::Normal);
}

void VRPhotoBrowserBottomBar::layoutSubviews() {
  ui::View::layoutSubviews();
  const ui::Size size = bounds().size;
  // The buttons are centred vertically: in the 50-point bar, top is (50 - 36) / 2 = 7. Comment
  // sits at x 18 and like at 18 + 65 + 12 = 95. On a 375-wide bar the detail button sits at x 375
  // - 18 - 80 = 277.
  const double top = (size.height - kButtonHeight) / 2;
  commentButton_->setFrame(ui::Rect(kSideMargin, top, kButtonWidth, kButtonHeight));
  likeButton_->setFrame(ui::Rect(kSideMargin + kButtonWidth + kGap, top, kButtonWidth, kButtonHeight));
  detailButton_->setFrame(ui::Rect(size.width - kSideMargin - kDetailWidth, top, kDetailWidth, kButtonHeight));
}
