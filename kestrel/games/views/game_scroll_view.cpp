/*
 * Shows games as a horizontally paging strip of cards that wraps around at both ends.
 * setDataSource builds one GameScrollViewCell per card position and fills it through gameAtCard,
 * which maps positions to games. Each card's "详情" button carries its position as its tag. The
 * scroll view reports back to this class as its delegate, and adjustScollView silently jumps from
 * a copy card to the card it copies. cards_, dataSource_ and totalPageCount_ are replaced together
 * by each non-empty list.
 */
#include "kestrel/games/views/game_scroll_view.h"

#include <cmath>

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/games/views/game_info_texts.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

const ui::Color& cardTextColour() {
  static const ui::Color colour = UIColorTVQUtilities::colorFromHexRGB("555555");
  return colour;
}

std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size) {
  auto label = ui::Label::make(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(cardTextColour());
  // Every card label starts with a single space as its text.
  label->setText(" ");
  return label;
}

// Offsets within 0.01 points count as equal, so fractional offsets left after paging still match a
// card edge.
bool atOffset(double offset, double target) { return std::fabs(offset - target) < 0.01; }

}  // namespace

// ---- A card ----

GameScrollViewCell::GameScrollViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
  const double width = frame.width();
  const ui::Color tint = Configuration::mainTintColor();
  auto content = contentView();
  content->setBackgroundColor(UIColorTVQUtilities::colorFromHexRGB("EEEEEE"));
  // Inset 5 points on each side. The grey content background shows through as a gap between
  // neighbouring cards.
  panel_ = ui::View::make(ui::Rect(5, 0, width - 10, frame.height()));
  panel_->setBackgroundColor(ui::Color::white());
  avatarImageView_ = std::make_shared<ui::ImageView>(ui::Rect(17, 11, 60, 60));
  avatarImageView_->setImage(ui::Image::named("game_placeholder.png"));
  avatarImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatarImageView_->setClipsToBounds(true);
  welcomeTagView_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 35, 10, 30, 18));
  welcomeTagView_->setBackgroundColor(tint);
  welcomeTagView_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  welcomeTagView_->titleLabel()->setFont(ui::Font::system(11));
  welcomeTagView_->setTitle("推荐", ui::ControlState::Normal);
  welcomeTagView_->setUserInteractionEnabled(false);  // the card's badge; the card's own button is "详情"
  gameNameLabel_ = cardLabel(ui::Rect(88, 15, 100, 20), 15);
  typeLabel_ = cardLabel(ui::Rect(), 11);
  activityLabel_ = cardLabel(ui::Rect(), 11);
  detailButton_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(0, 0, 75, 25));
  // Centred at half of screen width − 80, which is the card width, so the button sits in the
  // middle of a full-width card.
  detailButton_->setCenter(ui::Point((ui::Screen::main().bounds().width() - 80) / 2, 90));
  detailButton_->setTitle("详情", ui::ControlState::Normal);
  detailButton_->setTitleColor(tint, ui::ControlState::Normal);
  detailButton_->titleLabel()->setFont(ui::Font::system(12));
  detailButton_->layer()->setBorderWidth(1);
  detailButton_->layer()->setBorderColor(tint);
  detailButton_->layer()->setCornerRadius(4);
  for (const ui::ViewPtr& part : std::vector<ui::ViewPtr>{panel_, avatarImageView_, welcomeTagView_, gameNameLabel_,
                                                          typeLabel_, activityLabel_, detailButton_}) {
    content->addSubview(part);
  }
  setNeedsLayout();
}

// The type and activity lines run from 11 points right of the picture to 20 points before the
// content's right edge.
void GameScrollViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  // With the picture at x 17 and 60 wide, left is 88, matching the name label. For content 295
  // wide, the lines are 295 − 20 − 88 = 187 wide. The width is clamped at 0 for narrow content.
  double left = avatarImageView_->frame().maxX() + 11;
  double width = std::max(0.0, contentView()->bounds().width() - 20 - left);
  typeLabel_->setFrame(ui::Rect(left, 33, width, 20));
  activityLabel_->setFrame(ui::Rect(left, 50, width, 20));
}

void GameScrollViewCell::setGame(const std::shared_ptr<TVQGameGameInfoItem>& game) {
  // With a null game, only infoItem changes; the views keep what they showed.
  infoItem = game;
  if (!game) return;
  UIImageViewAdditions::setImageWithURLString(avatarImageView_, game->img_url, nullptr, false);
  gameNameLabel_->setText(game->game_name.description());
  typeLabel_->setText(GameInfoTexts::typeAndSizeText(*game));
  activityLabel_->setText(game->rewardName.description());
  bool badge = game->rewardDesc.isText() && !game->rewardDesc.description().empty();
  welcomeTagView_->setHidden(!badge);
  if (badge) welcomeTagView_->setTitle(game->rewardDesc.description(), ui::ControlState::Normal);
  // Called directly so the line frames are right before the next layout pass.
  layoutSubviews();
}

// ---- The strip ----

double GameScrollView::cardWidth() { return ui::Screen::main().bounds().width() - 2 * kSideInset; }

std::shared_ptr<GameScrollView> GameScrollView::defaultGameScrollView() {
  return make(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 140));
}

std::shared_ptr<GameScrollView> GameScrollView::make(const ui::Rect& frame) {
  auto strip = std::make_shared<GameScrollView>(frame);
  strip->setClipsToBounds(true);
  // The scroll view is one card wide and inset 40 points. It does not clip, while the strip does,
  // so 40 points of each neighbour show on both sides.
  strip->scrollerView_ = ui::ScrollView::make(ui::Rect(kSideInset, 12, cardWidth(), kCardHeight));
  strip->scrollerView_->setPagingEnabled(true);
  strip->scrollerView_->setShowsHorizontalScrollIndicator(false);
  // The neighbours show at both sides.
  strip->scrollerView_->setClipsToBounds(false);
  strip->scrollerView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(strip));
  strip->addSubview(strip->scrollerView_);
  return strip;
}

// For n ≥ 2 there are n + 4 positions. Positions 0 and 1 hold games n−2 and n−1, positions 2 to
// n+1 hold games 0 to n−1, and positions n+2 and n+3 hold games 0 and 1. For n = 3, positions 0 to
// 6 show games 1, 2, 0, 1, 2, 0, 1. Positions outside this range, or any position but 0 when n =
// 1, give null.
std::shared_ptr<TVQGameGameInfoItem> GameScrollView::gameAtCard(long position) const {
  const long n = static_cast<long>(dataSource_.size());
  if (n == 0 || position < 0) return nullptr;
  if (n == 1) return position == 0 ? dataSource_[0] : nullptr;
  if (position > n + 3) return nullptr;
  long index = position < 2 ? n - 2 + position : position <= n + 1 ? position - 2 : position - n - 2;
  return dataSource_[static_cast<size_t>(index)];
}

void GameScrollView::setDataSource(const Games& games) {
  // An empty list returns before any field is touched, so the previous games, cards and page count
  // all stay.
  if (games.empty()) {
    // A failed or empty reply leaves the cards, and what they show, as they were.
    return;
  }
  dataSource_ = games;
  totalPageCount_ = static_cast<long>(games.size());
  // The old cards are removed before new ones are made, so the strip never holds cards from two
  // lists.
  for (const auto& card : cards_) card->removeFromSuperview();
  cards_.clear();
  const double width = cardWidth();
  const long n = totalPageCount_;
  const long count = n == 1 ? 1 : n + 4;
  std::weak_ptr<GameScrollView> weak = std::static_pointer_cast<GameScrollView>(shared_from_this());
  for (long k = 0; k < count; ++k) {
    auto card = std::make_shared<GameScrollViewCell>(ui::Rect(static_cast<double>(k) * width, 0, width, kCardHeight));
    card->setBackgroundColor(ui::Color::white());
    card->setGame(gameAtCard(k));
    // The tag is the card's position, which detailButtonClicked turns back into a game through
    // gameAtCard.
    card->detailButton()->setTag(k);
    card->detailButton()->addTarget(
        [weak](ui::Control& control, const ui::Event*) {
          if (auto self = weak.lock()) self->detailButtonClicked(static_cast<ui::Button&>(control));
        },
        ui::ControlEvent::TouchUpInside);
    scrollerView_->addSubview(card);
    cards_.push_back(card);
  }
  scrollerView_->setContentSize(ui::Size(width * static_cast<double>(count), kCardHeight));
  // Starts at position 2, the first real copy of game 0. A single game has one card and starts at
  // 0.
  scrollerView_->setContentOffset(ui::Point(n == 1 ? 0 : 2 * width, 0), false);
}

void GameScrollView::detailButtonClicked(const ui::Button& button) {
  auto game = gameAtCard(button.tag());
  // A null game or an unset block does nothing.
  if (game && DidSelectGameBlock) DidSelectGameBlock(game);
}

void GameScrollView::adjustScollView(ui::ScrollView& scrollView) {
  const long n = totalPageCount_;
  // With fewer than two games there are no copies to jump from.
  if (n < 2) return;
  const double width = cardWidth();
  const double offset = scrollView.contentOffset().x;
  // Example with n = 3 and cards 295 wide: offset 295 (position 1, a copy of game 2) jumps to 1180
  // (position 4, game 2). Offset 1475 (position 5, a copy of game 0) jumps to 590 (position 2).
  // Jumps are not animated, so the visible card does not change.
  if (atOffset(offset, width)) {
    scrollView.setContentOffset(ui::Point(width * static_cast<double>(n + 1), 0), false);
  } else if (atOffset(offset, width * static_cast<double>(n + 2))) {
    scrollView.setContentOffset(ui::Point(2 * width, 0), false);
  }
}
