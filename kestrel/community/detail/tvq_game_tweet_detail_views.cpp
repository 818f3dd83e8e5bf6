/*
 * Builds three small pieces of a post's detail page: the author strip, the reply prefix and a page
 * showing one text. The author strip creates its subviews in `build()`, which runs only after the
 * view is owned by a `shared_ptr`, so its tap closures can hold a weak pointer to it. The reply
 * prefix lays out three pieces left to right and measures them again whenever the floor or the
 * nickname changes. The text page fills its view with one centred multi-line label and closes
 * itself on a tap. Delegates are held weakly, so a tap after the view or its delegate is gone does
 * nothing.
 */
#include "kestrel/community/detail/tvq_game_tweet_detail_views.h"

#include <algorithm>
#include <cmath>

#include "kestrel/core/skin/web_images.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

// Font size and colours shared by the reply prefix: the tips and end labels use the tips colour,
// and the nickname button uses the name colour.
constexpr double kReplayFontSize = 14;
constexpr ui::Color kReplayTipsColor = ui::Color::white(0.201);
constexpr ui::Color kReplayNameColor = ui::Color(0.179, 0.598, 0.877);

// Unlike `lineLabel`, this keeps the frame exactly as given.
std::shared_ptr<ui::Label> piecesLabel(const ui::Rect& frame, double size, const ui::Color& color) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  return label;
}

// A one-line label as high as its font's line, centred where a `height`-high frame at `y` was.
std::shared_ptr<ui::Label> lineLabel(double x, double y, double width, double height, double size,
                                     const ui::Color& color) {
  const double line = std::ceil(ui::Font::system(size).lineHeight());
  auto label = ui::Label::make(ui::Rect(x, y + (height - line) / 2, width, line));
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  return label;
}

}  // namespace

// The author strip.

TVQGameTweetUserInfoView::TVQGameTweetUserInfoView(const ui::Rect& frame) : ui::View(frame) {}

// `build()` runs only after `make_shared` returns, because it takes a weak pointer to the view
// through `sharedAs`.
std::shared_ptr<TVQGameTweetUserInfoView> TVQGameTweetUserInfoView::loadTweetUserInfoView() {
  auto view = std::make_shared<TVQGameTweetUserInfoView>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), kHeight));
  view->build();
  return view;
}

void TVQGameTweetUserInfoView::build() {
  // The closures capture this weak pointer, so the avatar tap never keeps the strip alive.
  std::weak_ptr<TVQGameTweetUserInfoView> weak = sharedAs<TVQGameTweetUserInfoView>();
  const double width = bounds().width();
  avatar_ = ui::ImageView::make(ui::Rect(15, 15, 36, 36));
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar_->setClipsToBounds(true);
  // The delegate hears of the tap only while both the strip and the delegate still exist, and it
  // receives the strip itself.
  UIImageViewAdditions::addTarget(*avatar_, [weak] {
    auto self = weak.lock();
    if (auto target = self ? self->delegate.lock() : nullptr) target->didClickAvatarImageViewInUserInfoView(*self);
  });
  addSubview(avatar_);
  // The name and time labels start 7 to the right of the avatar's right edge (15 + 36 + 7 = 58).
  // `lineLabel` moves each one so its font line is centred on the given y and height.
  nickName_ = lineLabel(avatar_->frame().maxX() + 7, 17, 196, 15, 15, ui::Color::white(1.0 / 3));
  addSubview(nickName_);
  time_ = lineLabel(avatar_->frame().maxX() + 7, 38, 145, 13, 11, ui::Color::white(2.0 / 3));
  addSubview(time_);
  // The badge starts at the name label's right edge (58 + 196 = 254) with zero width, so it shows
  // nothing until a caller sizes it. It takes no taps.
  badge_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(nickName_->frame().maxX(), 17, 0, 14));
  badge_->setUserInteractionEnabled(false);
  badge_->titleLabel()->setFont(ui::Font::system(11));
  badge_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  badge_->setBackgroundImage(ui::Image::withColor(ui::Color::fromRGB(0xD34040)), ui::ControlState::Normal);
  addSubview(badge_);
  // A 0.5-high rule on the bottom edge, inset 10 on both sides, which is why its width is `width -
  // 20`.
  line_ = ui::View::make(ui::Rect(10, bounds().height() - 0.5, width - 20, 0.5));
  line_->setBackgroundColor(ui::Color::white(0.867));
  addSubview(line_);
}

// The button is made on first call and placed so that its right edge meets the strip's right edge.
// It takes its selected state from `favorite_`, so a button made after `setIsFavorite` still shows
// that state.
const std::shared_ptr<ui::Button>& TVQGameTweetUserInfoView::favoriteButton() {
  if (!favoriteButton_) {
    favoriteButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(bounds().width() - 41, 11, 41, 26));
    favoriteButton_->setImage(ui::Image::named("icon_favorite_normal"), ui::ControlState::Normal);
    favoriteButton_->setImage(ui::Image::named("icon_favorite_selected"), ui::ControlState::Selected);
    favoriteButton_->setSelected(favorite_);
    std::weak_ptr<TVQGameTweetUserInfoView> weak = sharedAs<TVQGameTweetUserInfoView>();
    favoriteButton_->addTarget(
        [weak](ui::Control& button, const ui::Event*) {
          auto self = weak.lock();
          // Reports `isSelected` as it stands when the tap ends; this handler does not change it.
          if (auto target = self ? self->delegate.lock() : nullptr) target->didFavoriteClicked(button.isSelected());
        },
        ui::ControlEvent::TouchUpInside);
  }
  return favoriteButton_;
}

// Calling `favoriteButton()` here creates the button if it does not yet exist, so the state always
// reaches a button.
void TVQGameTweetUserInfoView::setIsFavorite(bool favorite) {
  favorite_ = favorite;
  favoriteButton()->setSelected(favorite);
}

// The reply prefix.

TVQGameReplayView::TVQGameReplayView(const ui::Rect& frame) : ui::View(frame) {}

// Before any setter runs, the tips label is 35 wide reading "回复", and the name button and end
// label sit at x 37 with zero width.
std::shared_ptr<TVQGameReplayView> TVQGameReplayView::create(const ui::Rect& frame) {
  auto view = std::make_shared<TVQGameReplayView>(frame);
  const double height = frame.height();
  view->tips_ = piecesLabel(ui::Rect(0, 0, 35, height), kReplayFontSize, kReplayTipsColor);
  view->tips_->setText("回复");
  view->addSubview(view->tips_);
  view->nickNameButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(37, 0, 0, height));
  view->nickNameButton_->titleLabel()->setFont(ui::Font::system(kReplayFontSize));
  view->nickNameButton_->setTitleColor(kReplayNameColor, ui::ControlState::Normal);
  view->addSubview(view->nickNameButton_);
  view->end_ = piecesLabel(ui::Rect(37, 0, 0, height), kReplayFontSize, kReplayTipsColor);
  view->end_->setText("：");
  view->addSubview(view->end_);
  return view;
}

// `hasFloor_` makes the first call always lay out, whatever the value; later calls with the same
// floor return early. For example, "12" gives "回复12楼", whose fitted width is capped at 100 before
// the name and end label are moved after it.
void TVQGameReplayView::setReplayFloor(const std::string& floor) {
  if (hasFloor_ && floor == floor_) return;
  hasFloor_ = true;
  floor_ = floor;
  const double height = bounds().height();
  tips_->setText("回复" + floor + "楼");
  ui::Size fitted = tips_->sizeThatFits(ui::Size(kMaxTipsWidth, height));
  tips_->setFrame(ui::Rect(0, 0, std::min(fitted.width, kMaxTipsWidth), height));
  layoutNickName();
}

void TVQGameReplayView::setReplayNickName(const std::string& nickName) {
  if (hasNickName_ && nickName == nickName_) return;
  hasNickName_ = true;
  nickName_ = nickName;
  nickNameButton_->setTitle(nickName, ui::ControlState::Normal);
  layoutNickName();
}

// Chains the pieces: the name starts 2 after the tips' right edge, with its width capped at 140,
// and the end label follows it directly. For example, tips 60 wide put the name at x 62; a name
// that fits in 80 puts the end label at x 142.
void TVQGameReplayView::layoutNickName() {
  const double height = bounds().height();
  ui::Size fitted = nickNameButton_->sizeThatFits(ui::Size(kMaxNickNameWidth, height));
  nickNameButton_->setFrame(ui::Rect(tips_->frame().maxX() + 2, 0, std::min(fitted.width, kMaxNickNameWidth), height));
  ui::Size end = end_->sizeThatFits(ui::Size(100, height));
  end_->setFrame(ui::Rect(nickNameButton_->frame().maxX(), 0, end.width, height));
}

// The recognised text of a voice clip.

void TVQGameTextDisplayViewController::viewDidLoad() {
  // `displayText` is read only here, so changing it after the view has loaded does not update the
  // label.
  TVQBaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  label_ = piecesLabel(view()->bounds(), 14, ui::Color::white(0.201));
  label_->setNumberOfLines(0);
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setText(displayText);
  view()->addSubview(label_);
  std::weak_ptr<TVQGameTextDisplayViewController> weak = sharedAs<TVQGameTextDisplayViewController>();
  view()->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& tap) {
    // The recognizer calls this on each state change; only a tap that has ended closes the page.
    if (tap.state() != ui::GestureState::Ended) return;
    if (auto self = weak.lock()) self->handleTap();
  }));
}

void TVQGameTextDisplayViewController::viewDidLayoutSubviews() {
  // Keeps the label matching the view after the bounds change. The null check covers a layout pass
  // that comes before `viewDidLoad`.
  if (label_) label_->setFrame(view()->bounds());
}

void TVQGameTextDisplayViewController::handleTap() { dismissViewController(true); }
