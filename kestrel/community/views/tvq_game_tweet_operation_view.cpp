/*
 * Shows the thin bar under a list post: a separator line, a bordered channel tag button and two
 * display-only count buttons. layoutSubviews pins the count buttons to the right edge. The count
 * setters keep the text exactly as given and show it through cappedCount.
 */
#include "kestrel/community/views/tvq_game_tweet_operation_view.h"

#include "kestrel/core/skin/configuration.h"
#include "platform/ui/image/image.h"

namespace {

std::shared_ptr<ui::Button> operationCountButton(const char* icon) {
  // Each count button ignores touches and shows "100" until its setter runs.
  auto button = ui::Button::make(ui::ButtonType::Custom);
  button->titleLabel()->setFont(ui::Font::system(10));
  button->setTitleColor(ui::Color::rgb255(136, 136, 136), ui::ControlState::Normal);
  button->setImage(ui::Image::named(icon), ui::ControlState::Normal);
  button->setTitle("100", ui::ControlState::Normal);
  button->setUserInteractionEnabled(false);
  return button;
}

}  // namespace

TVQGameTweetOperationView::TVQGameTweetOperationView(const ui::Rect& frame) : ui::View(frame) {
  // The hairline spans the top and stretches with the bar's width.
  auto line = ui::View::make(ui::Rect(0, 0, frame.width(), 0.5));
  line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
  line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  addSubview(line);

  // The tag is centred on the height given at construction; layoutSubviews never moves it.
  tagsButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, frame.height() / 2 - 10, 24, 20));
  tagsButton_->titleLabel()->setFont(ui::Font::system(13));
  tagsButton_->setTitleColor(ui::Color::rgb255(0, 185, 180), ui::ControlState::Normal);
  tagsButton_->layer()->setCornerRadius(4);
  tagsButton_->layer()->setBorderWidth(1);
  tagsButton_->layer()->setBorderColor(Configuration::mainTintColor());
  addSubview(tagsButton_);

  likeCountButton_ = operationCountButton("icon_like_tweet");
  addSubview(likeCountButton_);
  commentCountButton_ = operationCountButton("icon_reply_tweet");
  addSubview(commentCountButton_);
}

// The leading digits are read after optional spaces, tabs and a sign, and reading stops at 1000 so
// a long number cannot overflow. So "1234" and " 1000x" give "999+", while "999", "-5000" and
// "abc" come back unchanged.
std::string TVQGameTweetOperationView::cappedCount(const std::string& count) {
  long long value = 0;
  size_t i = 0;
  while (i < count.size() && (count[i] == ' ' || count[i] == '\t')) ++i;
  bool negative = i < count.size() && count[i] == '-';
  if (i < count.size() && (count[i] == '-' || count[i] == '+')) ++i;
  for (; i < count.size() && count[i] >= '0' && count[i] <= '9' && value < 1000; ++i) value = value * 10 + (count[i] - '0');
  return !negative && value >= 1000 ? "999+" : count;
}

void TVQGameTweetOperationView::setLikeCountString(std::optional<std::string> count) {
  likeCount_ = std::move(count);
  // The stored text stays uncapped; nullopt clears the title.
  likeCountButton_->setTitle(likeCount_ ? std::optional(cappedCount(*likeCount_)) : std::nullopt, ui::ControlState::Normal);
}

void TVQGameTweetOperationView::setCommentCountString(std::optional<std::string> count) {
  commentCount_ = std::move(count);
  commentCountButton_->setTitle(commentCount_ ? std::optional(cappedCount(*commentCount_)) : std::nullopt,
                                ui::ControlState::Normal);
}

void TVQGameTweetOperationView::layoutSubviews() {
  const ui::Rect b = bounds();
  // On a 375-point bar the comment count sits at x 327 and the like count at x 279, each 48 wide.
  commentCountButton_->setFrame(ui::Rect(b.width() - kCountWidth, 0, kCountWidth, b.height()));
  likeCountButton_->setFrame(ui::Rect(b.width() - 2 * kCountWidth, 0, kCountWidth, b.height()));
}
