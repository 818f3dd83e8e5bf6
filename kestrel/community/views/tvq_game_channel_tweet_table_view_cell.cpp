/*
 * Draws one post as a feed row. On top is a type band, hidden for friends' posts. Below it a white
 * card holds the author row (avatar, nickname, group badge, time, follow button), the content
 * block of text, voice and pictures, and the operation bar with the channel tag and like and
 * comment counts. setUp builds every subview once, setupItem fills them from the row's post, and
 * layoutSubviews places band, card, follow button and bar, reflowing the block when the row's
 * narrowing changes. rowHeightForFeedItem uses the same spacing and caches the result on the item
 * for each width. Taps and two notifications reach the cell through weak captures.
 */
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"

#include <algorithm>

#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/configuration.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/uiview_additions.h"
#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "platform/base/notification_center.h"
#include "platform/ui/gestures/recognizers.h"
#include "platform/ui/window/screen.h"

namespace {

constexpr const char* kTweetCellDigNotification = "notification_tweet_detail_dig_success";
constexpr const char* kTweetCellCommentNotification = "notification_comment_success";
// The author row's labels: the nickname fits its text within 200 × 16, the time keeps 12 high.
constexpr double kNickNameMaxWidth = 200;
constexpr double kNickNameMaxHeight = 16;
constexpr double kTimeHeight = 12;

// Widths here come from the main screen, with the row's narrowing taken off where the layout uses
// it.
double tweetCellScreenWidth() { return ui::Screen::main().bounds().width(); }

// The width of the content block and the bar.
double tweetCellBlockWidth() { return tweetCellScreenWidth() - 32; }

std::shared_ptr<ui::Label> tweetCellLabel(double fontSize, const ui::Color& color, const std::string& text) {
  auto label = ui::Label::make();
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(color);
  label->setText(text);
  return label;
}

// No attachment or no image list counts as zero pictures.
size_t tweetCellPictureCount(const TVQGameFeedItem& item) {
  if (!item.attachResourceItem || !item.attachResourceItem->imageItems) return 0;
  return item.attachResourceItem->imageItems->size();
}

}  // namespace

TVQGameChannelTweetTableViewCell::TVQGameChannelTweetTableViewCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

TVQGameChannelTweetTableViewCell::~TVQGameChannelTweetTableViewCell() {
  // Removes every observer setUp registered under this cell; those closures already hold only weak
  // pointers.
  base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TVQGameChannelTweetTableViewCell::setUp() {
  setupDefaultColor();
  // setUp needs the cell to be owned by a shared_ptr. Every callback below captures this weak
  // pointer, so neither the subviews nor the notification center keep the cell alive.
  std::weak_ptr<TVQGameChannelTweetTableViewCell> weak = sharedAs<TVQGameChannelTweetTableViewCell>();
  const double width = tweetCellScreenWidth();

  band_ = ui::View::make(ui::Rect(8, 0, width - 16, kBandHeight));
  band_->setBackgroundColor(ui::Color::white());
  bandIcon_ = ui::ImageView::make(ui::Rect(8, 10, 15, 15));
  bandIcon_->setImage(ui::Image::named("icon_feed_type_ad"));
  band_->addSubview(bandIcon_);
  bandLabel_ = tweetCellLabel(14, ui::Color::rgb255(136, 136, 136), "");
  // The band label starts 4 past the 15-wide icon at x 8, so at x 27; that is why 27 is taken off
  // its width.
  bandLabel_->setFrame(ui::Rect(bandIcon_->frame().maxX() + 4, 0, width - 16 - 27, kBandHeight));
  band_->addSubview(bandLabel_);
  contentView()->addSubview(band_);

  // The card starts with zero height; layoutSubviews sizes it to the row.
  card_ = ui::View::make(ui::Rect(8, 0, width - 16, 0));
  card_->setBackgroundColor(ui::Color::white());
  contentView()->addSubview(card_);

  avatar_ = ui::ImageView::make(ui::Rect(8, 8, 36, 36));
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar_->setClipsToBounds(true);
  UIImageViewAdditions::addTarget(*avatar_, [weak] {
    if (auto self = weak.lock()) self->avatarImageViewClicked();
  });
  card_->addSubview(avatar_);

  nickName_ = tweetCellLabel(15, ui::Color::rgb255(85, 85, 85), "昵称");
  // The 100 width and the placeholder text are replaced when fillAuthor fits the label to the real
  // name.
  nickName_->setFrame(ui::Rect(avatar_->frame().maxX() + 7, avatar_->frame().y() + 5, 100, kNickNameMaxHeight));
  card_->addSubview(nickName_);

  badge_ = ui::Button::make(ui::ButtonType::Custom);
  badge_->titleLabel()->setFont(ui::Font::system(11));
  badge_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  badge_->setBackgroundColor(ui::Color::fromRGB(0xD34040));
  badge_->setUserInteractionEnabled(false);
  // Hidden until fillAuthor finds a group name. Interaction is off so touches on the badge do not
  // stop at it.
  badge_->setHidden(true);
  card_->addSubview(badge_);

  time_ = tweetCellLabel(11, ui::Color::rgb255(136, 136, 136), "4分钟前");
  time_->setTextAlignment(ui::TextAlignment::Right);
  time_->setFrame(ui::Rect(nickName_->frame().x(), nickName_->frame().maxY() + 5, 80, kTimeHeight));
  card_->addSubview(time_);

  // The block starts 10 below the avatar row, as rowHeightForFeedItem counts it, with zero height
  // until reloadData.
  content_ = TVQGameTweetMultipleView::create(ui::Rect(8, kAvatarRow + 10, tweetCellBlockWidth(), 0));
  auto label = content_->contentLabel();
  label->shouldShowMenu = false;
  label->enableRegexText = false;
  label->setIgnoreCommonProperties(true);
  content_->setShouldNeedClickPhotoed(true);
  content_->didClickedPhotoCompletion = [weak](const auto&, long index) {
    if (auto self = weak.lock()) self->photoClickedAtIndex(index);
  };
  card_->addSubview(content_);

  bar_ = std::make_shared<TVQGameTweetOperationView>(ui::Rect(8, 0, tweetCellBlockWidth(), TVQGameTweetOperationView::kHeight));
  bar_->tagsButton()->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->tagsButtonClicked();
  }, ui::ControlEvent::TouchUpInside);
  card_->addSubview(bar_);

  // 83 in from the screen's right edge; layoutSubviews moves it further left by the narrowing.
  follow_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 83, 13, 60, 30));
  follow_->setTitle("+关注", ui::ControlState::Normal);
  follow_->setTitleColor(ui::Color::rgb255(51, 194, 190), ui::ControlState::Normal);
  follow_->titleLabel()->setFont(ui::Font::system(13));
  follow_->layer()->setBorderWidth(1);
  follow_->layer()->setBorderColor(ui::Color::rgb255(238, 238, 238));
  follow_->layer()->setCornerRadius(4);
  follow_->setHidden(true);
  follow_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->followButtonClicked();
  }, ui::ControlEvent::TouchUpInside);
  card_->addSubview(follow_);

  auto& center = base::NotificationCenter::defaultCenter();
  // Both observers are keyed on this cell, which is what the destructor removes.
  center.addObserver(this, kTweetCellDigNotification, nullptr, [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->didDigSuccess(n);
  });
  center.addObserver(this, kTweetCellCommentNotification, nullptr, [weak](const base::Notification& n) {
    if (auto self = weak.lock()) self->didCommentSuccess(n);
  });
}

bool TVQGameChannelTweetTableViewCell::isFriendsFeedWithItem(const TVQGameFeedItem& item) {
  return item.isFriendsFeedItem();
}

double TVQGameChannelTweetTableViewCell::blockWidth() const { return std::max(0.0, tweetCellBlockWidth() - layoutNarrowing()); }

double TVQGameChannelTweetTableViewCell::rowHeightForFeedItem(const TVQGameFeedItem& item, double narrowing) {
  // The cache is keyed by whole-number width, so a different narrowing gets its own entry. Once an
  // entry is stored, later calls at that width return it without measuring again.
  const double width = std::max(0.0, tweetCellBlockWidth() - narrowing);
  const double textHeight = feedContentSize(item, width).height;
  auto& measure = item.measures[static_cast<int>(width)];
  if (measure.rowHeight) return *measure.rowHeight;
  double height = kAvatarRow;
  // Text adds 10 plus its height, capped at the block's maximum. With no text, voice or pictures a
  // friends' post is kAvatarRow + 10 + the bar height + kBottomGap.
  if (textHeight > 0) height += 10 + std::min(textHeight, TVQGameTweetMultipleView::kMaxPostTextHeight);
  if (item.hasAttach) {
    if (item.hasSoundAttach) height += 10 + TVQGameVoiceView::kHeight;
    // Pictures count only when the post is flagged as having images and at least one is present.
    if (size_t count = tweetCellPictureCount(item); item.hasImageAttach && count >= 1) {
      height += 10 + TVQGameTweetMultipleView::perImageSizeForCount(count, false, narrowing).height;
    }
  }
  height += 10 + TVQGameTweetOperationView::kHeight + kBottomGap;
  // The band's gap is added for every post that is not a friends' post, matching the card's top in
  // layoutSubviews.
  if (!item.isFriendsFeedItem()) height += kBandGap;
  measure.rowHeight = height;
  return height;
}

double TVQGameChannelTweetTableViewCell::calculatorCellHeightWithItem(const std::any& item) {
  const auto* post = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item);
  // Anything but a non-null post measures 0.
  return post && *post ? rowHeightForFeedItem(**post) : 0;
}

std::shared_ptr<TVQGameFeedItem> TVQGameChannelTweetTableViewCell::feedItem() const {
  const auto* post = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item());
  // Null when the row's item is not a post.
  return post ? *post : nullptr;
}

void TVQGameChannelTweetTableViewCell::makeCellInvisible() {
  card_->setHidden(true);
  band_->setHidden(true);
  // Backgrounds are cleared so an empty row shows nothing at all.
  setBackgroundColor(ui::Color::clear());
  contentView()->setBackgroundColor(ui::Color::clear());
}

void TVQGameChannelTweetTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  const bool empty = !item.has_value();
  const auto* typed = std::any_cast<std::shared_ptr<TVQGameFeedItem>>(&item);
  // An item of another type returns before the base setup, so the row keeps whatever it showed.
  if (!empty && !typed) return;  // not a post: the row stays as it was
  BaseTableViewCell::setupItem(item, indexPath);
  // An empty item or a null post is still handed to the base setup, then the row is made
  // invisible.
  if (empty || !*typed) {
    makeCellInvisible();
    return;
  }
  const TVQGameFeedItem& post = **typed;
  // Colours are reset because makeCellInvisible may have cleared them on a reused cell.
  setupDefaultColor();
  card_->setHidden(false);

  const bool friends = post.isFriendsFeedItem();
  band_->setHidden(friends);
  bandLabel_->setText(post.getFeedTypeDescriptString().value_or(""));
  auto icon = post.getFeedTypeIconString();
  // With no icon name the band icon is cleared rather than keeping a previous post's icon.
  bandIcon_->setImage(icon ? ui::Image::named(*icon) : nullptr);

  // The player's own post offers no follow: nobody follows themselves.
  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // A post counts as the player's own only when there is a current user, an author and a non-nil
  // uid, and the two uids' texts are equal.
  const bool mine = me && post.userItem && !me->uid.isNil() && me->uid.description() == post.userItem->uid.description();
  // The button shows only when the list allows follow buttons, the post is not followed, and the
  // post is not the player's own.
  follow_->setHidden(!(shouldShowFollowButton && !post.is_follow) || mine);
  fillAuthor(post);

  // The content block.
  auto sound = post.attachResourceItem ? post.attachResourceItem->soundItem : nullptr;
  content_->hasAttach = post.hasAttach;
  content_->hasImageAttach = post.hasImageAttach;
  content_->hasSoundAttach = post.hasSoundAttach;
  content_->voiceView()->setSoundItem(sound);
  // Cleared first so a reused cell does not keep the previous post's pictures when this post has
  // none.
  content_->photos.clear();
  if (post.attachResourceItem && post.attachResourceItem->imageItems) content_->photos = *post.attachResourceItem->imageItems;
  content_->contentLabel()->isMeContent = mine;
  // The label gets the block width before its text, so the text wraps at that width.
  content_->contentLabel()->setFrame(ui::Rect(0, 0, blockWidth(), content_->contentLabel()->frame().height()));
  content_->contentLabel()->setText(post.feedContent.description());
  content_->feedItem = *typed;
  // The block's narrowing is set before reloadData; layoutSubviews compares against it to notice a
  // later width change.
  content_->setNarrowing(layoutNarrowing());
  content_->reloadData();
  // Set after reloadData so the frame keeps the height reloadData gave the block.
  content_->setFrame(ui::Rect(8, kAvatarRow + 10, blockWidth(), content_->frame().height()));

  // Comes after the block's frame is set, because fillBar places the bar 10 below it.
  fillBar(post);
  setNeedsLayout();
}

void TVQGameChannelTweetTableViewCell::fillAuthor(const TVQGameFeedItem& post) {
  auto placeholder = UIViewAdditions::skinImageWithImageName("small_avatar_placeholder");
  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(avatar_),
                                                   "small_avatar_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
      avatar_, post.userItem ? post.userItem->avatar_middle : ModelValue(), placeholder);

  nickName_->setText(post.userItem ? post.userItem->uname.description() : std::string());
  // Fitted to the name at most 200 wide, then at most 16 high (a height of 0 counts as 16): the
  // line stays centred on the label, whose glyphs take less than the font's line.
  UILabelAdditions::resizablesWithDefaultMaxWidth(*nickName_, kNickNameMaxWidth);
  double nameHeight = std::min(nickName_->frame().height(), kNickNameMaxHeight);
  if (nameHeight <= 0) nameHeight = kNickNameMaxHeight;
  nickName_->setFrame(
      ui::Rect(avatar_->frame().maxX() + 7, avatar_->frame().y() + 5, nickName_->frame().width(), nameHeight));
  const ui::Rect name = nickName_->frame();

  // The badge shows the first user group's name; a missing or empty name hides the badge and
  // clears its title.
  auto group = post.userItem ? post.userItem->loadFirstUserGrop() : nullptr;
  auto groupName = group ? group->user_group_name.text() : std::nullopt;
  if (!groupName || groupName->empty()) {
    badge_->setHidden(true);
    badge_->setTitle(std::nullopt, ui::ControlState::Normal);
  } else {
    badge_->setHidden(false);
    badge_->setTitle(*groupName, ui::ControlState::Normal);
    // The badge first takes the name's height so the fitting measures its width at that height. It
    // is then placed 6 wider, 4 right of the name: a name ending at x 120 puts the badge at 124.
    badge_->setFrame(ui::Rect(0, 0, 0, name.height()));
    UIButtonAdditions::resizablesWithDefaultMaxHeight(*badge_, name.height());
    badge_->setFrame(ui::Rect(name.maxX() + 4, name.y(), badge_->frame().width() + 6, name.height()));
  }

  time_->setText(TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(post.publishTime));
  // Fitted to the text at the label's own height.
  UILabelAdditions::resizablesWithDefaultMaxHeight(*time_, kTimeHeight);
  // The time sits 5 below the name, aligned with the name's left edge.
  time_->setFrame(ui::Rect(name.x(), name.maxY() + 5, time_->frame().width(), kTimeHeight));
}

void TVQGameChannelTweetTableViewCell::fillBar(const TVQGameFeedItem& post) {
  auto bar = tweetOperationView();
  // Without an operation bar nothing is filled.
  if (!bar) return;
  auto title = post.channelItem ? post.channelItem->title.text() : std::nullopt;
  auto tag = bar->tagsButton();
  if (!title || title->empty()) {
    tag->setHidden(true);
  } else {
    tag->setHidden(false);
    // The title gets a leading space and is fitted to it plus 10. The tag is centred vertically: a
    // fitted height of 20 in a bar 40 high gives y 10, and a zero fitted height fills the bar.
    tag->setTitle(" " + *title, ui::ControlState::Normal);
    ui::Size fitted = tag->sizeThatFits(ui::Size(blockWidth(), TVQGameTweetOperationView::kHeight));
    double height = fitted.height > 0 ? fitted.height : TVQGameTweetOperationView::kHeight;
    tag->setFrame(ui::Rect(0, (TVQGameTweetOperationView::kHeight - height) / 2, fitted.width + 10, height));
  }
  // Nil counts are passed as no value rather than as the description of nil.
  bar->setLikeCountString(post.diggCount.isNil() ? std::nullopt : std::optional(post.diggCount.description()));
  bar->setCommentCountString(post.commentCount.isNil() ? std::nullopt : std::optional(post.commentCount.description()));
  bar->setFrame(ui::Rect(8, content_->frame().maxY() + 10, blockWidth(), TVQGameTweetOperationView::kHeight));
}

void TVQGameChannelTweetTableViewCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  auto post = feedItem();
  // Non-friends' posts push the card down by the band's gap so the band shows above it.
  const double top = post && post->isFriendsFeedItem() ? 0 : kBandGap;
  const ui::Rect content = contentView()->bounds();
  const double narrowing = layoutNarrowing();
  // The block reflows only when the narrowing differs from the one it last laid out with.
  if (post && narrowing != content_->narrowing()) {
    // The row's width changed with its edit mode: the block flows again in the width it has now.
    content_->setNarrowing(narrowing);
    content_->setFrame(ui::Rect(8, kAvatarRow + 10, blockWidth(), content_->frame().height()));
    content_->reloadData();
    fillBar(*post);
  }
  const double bandWidth = std::max(0.0, tweetCellScreenWidth() - 16 - narrowing);
  band_->setFrame(ui::Rect(8, 0, bandWidth, kBandHeight));
  bandLabel_->setFrame(ui::Rect(bandIcon_->frame().maxX() + 4, 0, std::max(0.0, bandWidth - 27), kBandHeight));
  // The card fills the row less its top offset and the bottom gap, never below zero.
  card_->setFrame(ui::Rect(8, top, content.width() - 16, std::max(0.0, content.height() - kBottomGap - top)));
  // Only the follow button's x changes; its y and size stay as setUp set them.
  follow_->setFrame(ui::Rect(tweetCellScreenWidth() - 83 - narrowing, follow_->frame().y(), follow_->frame().width(),
                             follow_->frame().height()));
  // The block sits 10 below the avatar row and the bar 10 below the block, or 10 below the
  // avatar row when the block shows nothing (as the row height counts them).
  const double blockBottom = content_->frame().height() > 0 ? content_->frame().maxY() : kAvatarRow;
  if (auto bar = tweetOperationView()) {
    bar->setFrame(ui::Rect(8, blockBottom + 10, blockWidth(), TVQGameTweetOperationView::kHeight));
  }
}

void TVQGameChannelTweetTableViewCell::avatarImageViewClicked() {
  // Every tap handler forwards to the delegate only while one is still alive.
  if (auto target = delegate.lock()) target->didClickAvatarImageViewInCell(*this);
}

void TVQGameChannelTweetTableViewCell::tagsButtonClicked() {
  if (auto target = delegate.lock()) target->didClickTagsButtonInCell(*this);
}

void TVQGameChannelTweetTableViewCell::photoClickedAtIndex(long index) {
  if (auto target = delegate.lock()) target->didClickPhotoInCell(*this, index);
}

void TVQGameChannelTweetTableViewCell::followButtonClicked() {
  if (auto target = delegate.lock()) target->didFollowButtonClickedInCell(*this);
}

void TVQGameChannelTweetTableViewCell::didDigSuccess(const base::Notification& notification) {
  auto post = feedItem();
  if (!notification.object || !post) return;
  // The notification's object is taken to be a post. When its feed id matches, its like state and
  // count are copied into the row's post, so a later setupItem shows them too.
  auto liked = std::static_pointer_cast<TVQGameFeedItem>(notification.object);
  if (liked->feedID.description() != post->feedID.description()) return;
  post->isDigg = liked->isDigg;
  post->diggCount = liked->diggCount;
  if (auto bar = tweetOperationView()) bar->setLikeCountString(liked->diggCount.description());
}

void TVQGameChannelTweetTableViewCell::didCommentSuccess(const base::Notification& notification) {
  auto post = feedItem();
  if (!notification.object || !post) return;
  auto commented = std::static_pointer_cast<TVQGameFeedItem>(notification.object);
  // The notifying post's id must be text, and its string is compared with this post's id
  // description.
  if (!commented->feedID.isText() || commented->feedID.string() != post->feedID.description()) return;
  post->commentCount = commented->commentCount;
  if (auto bar = tweetOperationView()) bar->setCommentCountString(commented->commentCount.description());
}

TVQPhotosDisplayCell::TVQPhotosDisplayCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<TVQPhotosDisplayCell> TVQPhotosDisplayCell::create(std::string reuseIdentifier) {
  auto cell = std::make_shared<TVQPhotosDisplayCell>(std::move(reuseIdentifier));
  // The strip uses the user-profile style. Its taps go through a weak pointer to the cell's own
  // didClickItemAtIndex, when one is set.
  cell->strip_ = TVQTweetPhotosDisplayView::create();
  cell->strip_->setPhotosDisplayViewStyle(TVQTweetPhotosDisplayView::UserProfile);
  std::weak_ptr<TVQPhotosDisplayCell> weak = cell;
  cell->strip_->didClickItemAtIndex = [weak](long index) {
    auto self = weak.lock();
    if (self && self->didClickItemAtIndex) self->didClickItemAtIndex(index);
  };
  cell->contentView()->addSubview(cell->strip_);
  return cell;
}

void TVQPhotosDisplayCell::setFrame(const ui::Rect& frame) {
  // Every frame is inset 8 on each side: a 375-wide frame at x 0 becomes x 8, width 359.
  ui::TableViewCell::setFrame(ui::Rect(frame.x() + 8, frame.y(), frame.width() - 16, frame.height()));
}

// Collects the first picture URL of each post that has one. The strip's height is still sized by
// the number of posts, including those skipped.
void TVQPhotosDisplayCell::setPhotoItemsArray(std::vector<std::shared_ptr<TVQGameFeedItem>> posts) {
  posts_ = std::move(posts);
  std::vector<std::any> urls;
  for (const auto& post : posts_) {
    if (!post || !post->attachResourceItem || !post->attachResourceItem->imageItems) continue;
    const auto& images = *post->attachResourceItem->imageItems;
    if (images.empty() || !images.front()) continue;
    if (auto url = images.front()->url.text(); url && !url->empty()) urls.emplace_back(*url);
  }
  const double height = TVQTweetPhotosDisplayView::perImageSizeForCountIsUsedForUserProfile(posts_.size(), true).height;
  // The strip sits 10 from the top and 9 from the left, as wide as the content view.
  strip_->setFrame(ui::Rect(9, 10, contentView()->bounds().width(), height));
  strip_->setPhotoItemsArray(std::move(urls));
}

double TVQPhotosDisplayCell::rowHeightForImagesCount(size_t count) {
  // The picture height plus 20 leaves 10 above the strip and 10 below it.
  return TVQTweetPhotosDisplayView::perImageSizeForCount(count, false).height + 20;
}
