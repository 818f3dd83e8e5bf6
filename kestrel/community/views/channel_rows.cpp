/*
 * Builds and fills the channel rows. Each row's setupItem receives its item as std::any, unwraps
 * it through rowChannelOf, and returns without touching the row when the item is neither accepted
 * kind; otherwise it passes the item on to BaseTableViewCell before filling its own views. The
 * ranked rows share one setupItem that sets rank, colour, cover and title, then hands the channel
 * to the subclass's fillDetails for the second line. The plain row lays out its parts through
 * TVQChannelSummaryViews and forwards bookmark taps to a weakly held delegate.
 */
#include "kestrel/community/views/channel_rows.h"

#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "platform/ui/image/image.h"
#include "platform/ui/window/screen.h"

namespace {

// Read at each call, so every row sizes its labels to the screen width at the moment it is
// constructed.
double rowsWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::ImageView> rowCover(const ui::Rect& frame) {
  auto view = std::make_shared<ui::ImageView>(frame);
  // Half the width as corner radius turns a square frame, such as the 50x50 covers, into a circle;
  // clipping keeps the aspect-filled image inside the rounded corners.
  view->layer()->setCornerRadius(frame.width() / 2);
  view->setClipsToBounds(true);
  view->setContentMode(ui::ContentMode::ScaleAspectFill);
  return view;
}

// any_cast matches only the exact held type, so just these two shared_ptr kinds are accepted; a
// raw pointer, a channel by value or anything else yields nullptr. Returning the new-category
// pointer as a channel pointer requires TVQGameNewCategoryItem to derive from TVQGameChannelItem.
std::shared_ptr<TVQGameChannelItem> rowChannelOf(const std::any& item) {
  if (const auto* channel = std::any_cast<std::shared_ptr<TVQGameChannelItem>>(&item)) return *channel;
  if (const auto* fresh = std::any_cast<std::shared_ptr<TVQGameNewCategoryItem>>(&item)) return *fresh;
  return nullptr;
}

}  // namespace

// ---- Rank rows --------------------------------------------------------------------------------

TVQGameRankChannelCell::TVQGameRankChannelCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The rank label spans x 0 to 36, the cover starts at 36, and the title starts 10 points after
  // the cover (36 + 50 + 10 = 96) with a 12-point right margin.
  rankingLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(0, 25, 36, 20), 16, ui::Color::fromRGB(0x888888));
  rankingLabel_->setTextAlignment(ui::TextAlignment::Center);
  contentView()->addSubview(rankingLabel_);
  avatarImageView_ = rowCover(ui::Rect(36, 10, 50, 50));
  contentView()->addSubview(avatarImageView_);
  titleLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(96, 13, rowsWidth() - 96 - 12, 20), 15, ui::Color::rgb255(51, 51, 51));
  contentView()->addSubview(titleLabel_);
}

void TVQGameRankChannelCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  auto channel = rowChannelOf(item);
  if (!channel) return;
  BaseTableViewCell::setupItem(item, indexPath);
  // Rank is 1-based from the row alone, whatever the section: row 0 shows "1", row 3 shows "4".
  const long rank = indexPath.row + 1;
  rankingLabel_->setText(std::to_string(rank));
  // Both branches set the colour, so a reused row that showed rank 2 in red turns grey when it
  // shows rank 5.
  if (rank >= 1 && rank <= 3) {
    setupRankingColor();
  } else {
    setupUnRankingColor();
  }
  // The placeholder view is re-skinned on every fill, so a skin change between reuses is picked up
  // before the cover image is requested with the skinned placeholder.
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(avatarImageView_),
                                                   "channel_conver_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
      avatarImageView_, channel->thumb, UIViewAdditions::skinImageWithImageName("channel_conver_placeholder"));
  titleLabel_->setText(channel->title.description());
  // Last step, so a subclass fills its second line only after the shared rank, cover and title are
  // set.
  fillDetails(*channel);
}

void TVQGameRankChannelCell::setupRankingColor() { rankingLabel_->setTextColor(ui::Color::fromRGB(0xde5353)); }
void TVQGameRankChannelCell::setupUnRankingColor() { rankingLabel_->setTextColor(ui::Color::fromRGB(0x888888)); }

TVQGameHotChannelTableViewCell::TVQGameHotChannelTableViewCell(std::string reuseIdentifier)
    : TVQGameRankChannelCell(std::move(reuseIdentifier)) {
  // The second line sits under the title at x 96: each 14-wide icon is followed by a 4-point gap
  // to its label (96 + 14 + 4 = 114, 190 + 14 + 4 = 208).
  auto hot = ui::ImageView::make(ui::Rect(96, 42, 14, 14));
  hot->setImage(ui::Image::named("icon_channel_hot"));
  contentView()->addSubview(hot);
  hotCountLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(114, 40, 70, 18), 12, ui::Color::rgb255(170, 170, 170));
  contentView()->addSubview(hotCountLabel_);
  auto posts = ui::ImageView::make(ui::Rect(190, 42, 14, 14));
  posts->setImage(ui::Image::named("icon_reply_tweet"));
  contentView()->addSubview(posts);
  tweetCountLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(208, 40, 70, 18), 12, ui::Color::rgb255(170, 170, 170));
  contentView()->addSubview(tweetCountLabel_);
}

void TVQGameHotChannelTableViewCell::fillDetails(const TVQGameChannelItem& channel) {
  // A count with no string clears the label instead of leaving the previous item's text on a
  // reused row.
  hotCountLabel_->setText(channel.clickCountString().value_or(""));
  tweetCountLabel_->setText(channel.feedCountString().value_or(""));
}

TVQGameNewChannelTableViewCell::TVQGameNewChannelTableViewCell(std::string reuseIdentifier)
    : TVQGameRankChannelCell(std::move(reuseIdentifier)) {
  summaryLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(96, 40, rowsWidth() - 96 - 12, 18), 13, ui::Color::rgb255(136, 136, 136));
  contentView()->addSubview(summaryLabel_);
}

void TVQGameNewChannelTableViewCell::fillDetails(const TVQGameChannelItem& channel) {
  // A plain channel in this row gets an empty summary rather than failing; only a
  // TVQGameNewCategoryItem supplies loadFeedContent.
  const auto* fresh = dynamic_cast<const TVQGameNewCategoryItem*>(&channel);
  summaryLabel_->setText(fresh ? fresh->loadFeedContent().value_or("") : std::string());
}

// ---- The plain channel row ----------------------------------------------------------------------

TVQGameChannelTableViewCell::TVQGameChannelTableViewCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  makeChannelCover(ui::Rect(12, 10, 50, 50));
  contentView()->addSubview(avatarImageView_);
  // Text columns start 10 points after the cover (12 + 50 + 10 = 72) and stop 80 points short of
  // the right edge, leaving room for the 60-wide bookmark button placed at width minus 72, which
  // leaves a 12-point margin.
  titleLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(72, 8, rowsWidth() - 72 - 80, 20), 15, ui::Color::rgb255(51, 51, 51));
  contentView()->addSubview(titleLabel_);
  summaryLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(72, 28, rowsWidth() - 72 - 80, 18), 13, ui::Color::rgb255(136, 136, 136));
  contentView()->addSubview(summaryLabel_);
  hotCountLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(72, 48, 70, 16), 11, ui::Color::rgb255(170, 170, 170));
  contentView()->addSubview(hotCountLabel_);
  tweetCountLabel_ = TVQChannelSummaryViews::makeChannelLabel(ui::Rect(146, 48, 70, 16), 11, ui::Color::rgb255(170, 170, 170));
  contentView()->addSubview(tweetCountLabel_);
  makeFavoriteButton(ui::Rect(rowsWidth() - 72, 22, 60, 26));
  // Set once here from the configuration; setupItem does not change it.
  favoriteButton_->setBackgroundColor(Configuration::mainTintColor());
  contentView()->addSubview(favoriteButton_);
}

std::shared_ptr<TVQGameChannelTableViewCell> TVQGameChannelTableViewCell::loadChannelTableViewCell() {
  return std::make_shared<TVQGameChannelTableViewCell>();
}

void TVQGameChannelTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  auto channel = rowChannelOf(item);
  if (!channel) return;
  BaseTableViewCell::setupItem(item, indexPath);
  showChannelSummary(*channel);
  // The bookmark state is taken from isMark on every fill, so a reused row shows the new item's
  // state.
  favoriteButton_->setSelected(channel->isMark);
}

void TVQGameChannelTableViewCell::setIsFavorite(bool favorite) {
  isFavorite_ = favorite;
  favoriteButton_->setSelected(favorite);
}

// Passes the button's present selected state; with no delegate still alive the tap does nothing.
void TVQGameChannelTableViewCell::favoriteButtonClicked() {
  if (auto d = delegate.lock()) d->didFavoriteClicked(favoriteButton_->isSelected());
}
