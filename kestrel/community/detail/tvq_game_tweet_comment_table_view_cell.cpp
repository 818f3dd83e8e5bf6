/*
 * Builds and fills the comment row declared in the header, and computes its height. create makes
 * the cell and then runs build, which adds every subview once and routes each touch to the
 * delegate through a weak pointer to the cell. setupItem refills those same subviews for whichever
 * comment a reused row shows, and hides what that comment lacks. calculatorCellHeightWithItem is
 * static and works from the comment alone, using the same screen-based text width that setupItem
 * lays the text out at. The like button only reports the tap; likeAnimation and disLikeAnimaiton
 * change its look and the count afterwards.
 */
#include "kestrel/community/detail/tvq_game_tweet_comment_table_view_cell.h"

#include <cmath>

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/community/views/wb_status_layout.h"
#include "kestrel/core/additions/tvq_game_date_formater_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/views/uiview_additions.h"
#include "platform/ui/components/particle_burst_button.h"
#include "platform/ui/window/screen.h"

namespace {

// The fixed parts: the avatar, the nickname and the floor-and-time line beside it.
constexpr double kAvatarSide = 32;
constexpr double kTextLeft = 48;
constexpr double kNameTop = 8;
constexpr double kTimeBottom = 38;
constexpr double kReplyHeight = 25;

// Widths come from the main screen, not from the cell's own bounds, so a height computed before
// any row exists agrees with the layout; commentTextWidth leaves 60 points out, so a 375-wide
// screen gives 315 for the text.
double commentScreenWidth() { return ui::Screen::main().bounds().width(); }
double commentTextWidth() { return commentScreenWidth() - 60; }

// Uses the pointer form of any_cast, so an item holding any other type yields null instead of
// throwing; every caller treats null as "no comment".
std::shared_ptr<TVQGameCommentItem> commentOf(const std::any& item) {
  const auto* comment = std::any_cast<std::shared_ptr<TVQGameCommentItem>>(&item);
  return comment ? *comment : nullptr;
}

// Zero when there is no attachment or no picture list, so a comment flagged with pictures but
// carrying none adds no picture height.
size_t commentPictureCount(const TVQGameCommentItem& item) {
  if (!item.attachResourceItem || !item.attachResourceItem->imageItems) return 0;
  return item.attachResourceItem->imageItems->size();
}

// A like tap flips this one value shared by every comment row.
bool sharedLikeFlag = false;

}  // namespace

TVQGameTweetCommentTableViewCell::TVQGameTweetCommentTableViewCell(std::string reuseIdentifier)
    : BaseTableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// build runs only after make_shared because it takes the cell's own shared pointer (sharedAs) for
// the weak captures, which the constructor cannot yet do.
std::shared_ptr<TVQGameTweetCommentTableViewCell> TVQGameTweetCommentTableViewCell::create(std::string reuseIdentifier) {
  auto cell = std::make_shared<TVQGameTweetCommentTableViewCell>(std::move(reuseIdentifier));
  cell->build();
  return cell;
}

// Starts from the text height plus 54 for the name and time lines above it, or 44 when the text
// has no height, then adds 10 plus the part's height for a shown reply line, a voice clip and a
// picture block, and 8 above and 8 below. Example: text 40 high with a reply gives 40 + 54 = 94,
// plus 35 is 129, plus 16 is 145. An item that is not a comment gives 0.
double TVQGameTweetCommentTableViewCell::calculatorCellHeightWithItem(const std::any& item) {
  auto comment = commentOf(item);
  if (!comment) return 0;
  const double text = feedContentSize(*comment, commentTextWidth()).height;
  double height = text > 0 ? text + 54 : 44;
  // Matches setupItem, where a deleted comment shows no reply line, so none is counted for it.
  if (!comment->isDelete && comment->isReply) height += 10 + kReplyHeight;
  if (comment->hasAttach) {
    if (comment->hasSoundAttach) height += 10 + TVQGameVoiceView::kHeight;
    if (size_t count = commentPictureCount(*comment); comment->hasImageAttach && count > 0) {
      height += 10 + TVQGameTweetMultipleView::perImageSizeForCount(count, true).height;
    }
  }
  return height + 8 + 8;
}

void TVQGameTweetCommentTableViewCell::build() {
  const double width = commentScreenWidth();
  // Every handler below captures this weak pointer rather than the cell: the cell owns the
  // controls that hold the handlers, so a strong capture would form a cycle, and a tap arriving
  // after the cell is gone does nothing.
  std::weak_ptr<TVQGameTweetCommentTableViewCell> weak = sharedAs<TVQGameTweetCommentTableViewCell>();
  setupDefaultColor();
  contentView()->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);

  avatar_ = ui::ImageView::make(ui::Rect(10, kNameTop, kAvatarSide, kAvatarSide));
  avatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
  avatar_->setClipsToBounds(true);
  avatar_->layer()->setCornerRadius(4);
  UIImageViewAdditions::addTarget(*avatar_, [weak] {
    auto self = weak.lock();
    if (auto target = self ? self->delegate.lock() : nullptr) target->didClickAvatarImageViewInCell(*self);
  });
  contentView()->addSubview(avatar_);

  nickName_ = ui::Label::make(ui::Rect(kTextLeft, kNameTop, 100, 18));
  nickName_->setFont(ui::Font::system(14));
  nickName_->setTextColor(ui::Color::rgb255(85, 85, 85));
  contentView()->addSubview(nickName_);
  const double timeHeight = std::ceil(ui::Font::system(11).lineHeight());
  time_ = ui::Label::make(ui::Rect(kTextLeft, kTimeBottom - timeHeight, 200, timeHeight));
  time_->setFont(ui::Font::system(11));
  time_->setTextColor(ui::Color::rgb255(136, 136, 136));
  contentView()->addSubview(time_);

  delete_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(width - 96, 10, 40, 20));
  delete_->setTitle("删除", ui::ControlState::Normal);
  delete_->setTitleColor(ui::Color::rgb255(136, 136, 136), ui::ControlState::Normal);
  delete_->titleLabel()->setFont(ui::Font::system(12));
  delete_->layer()->setCornerRadius(3);
  UIButtonEnlargeArea::setEnlargeEdgeWithTop(*delete_, 0, 0, 10, 0);
  // The delete tap is dropped unless the row currently holds both a comment and an index path,
  // since the delegate needs both.
  delete_->addTarget([weak](ui::Control&, const ui::Event*) {
    auto self = weak.lock();
    auto target = self ? self->delegate.lock() : nullptr;
    if (target && self->commentItem() && self->indexPath()) target->didDeleteCommentiAtItem(self->commentItem(), *self->indexPath());
  }, ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(delete_);

  // This position is only a start; setupItem sizes the badge and moves it beside each comment's
  // nickname.
  badge_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect(nickName_->frame().maxX(), kNameTop, 0, 14));
  badge_->setUserInteractionEnabled(false);
  badge_->titleLabel()->setFont(ui::Font::system(11));
  badge_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
  badge_->setBackgroundImage(ui::Image::withColor(ui::Color::fromRGB(0xD34040)), ui::ControlState::Normal);
  contentView()->addSubview(badge_);

  // The reply line and the text both start 10 below the time line; setupItem moves the text below
  // the reply line when one is shown.
  replay_ = TVQGameReplayView::create(ui::Rect(kTextLeft, kTimeBottom + 10, 300, kReplyHeight));
  replay_->replayNickNameButton()->addTarget([weak](ui::Control& button, const ui::Event*) {
    auto self = weak.lock();
    auto target = self ? self->delegate.lock() : nullptr;
    if (target && self->indexPath()) {
      target->didClickReplyButton(static_cast<ui::Button&>(button), *self->indexPath(), self->commentItem());
    }
  }, ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(replay_);

  content_ = TVQGameTweetMultipleView::create(ui::Rect(kTextLeft, kTimeBottom + 10, commentTextWidth(), 60));
  content_->setTweetMultipleViewStyle(TVQGameTweetMultipleView::Comment);
  content_->contentLabel()->setNumberOfLines(0);
  content_->contentLabel()->setDisplaysAsynchronously(false);
  content_->setShouldNeedClickPhotoed(true);
  content_->didClickedPhotoCompletion = [weak](const auto& photos, long index) {
    auto self = weak.lock();
    if (auto target = self ? self->delegate.lock() : nullptr) target->didClickPhotos(photos, index);
  };
  content_->didClickedLinkCompletion = [weak](const std::string& link) {
    auto self = weak.lock();
    if (auto target = self ? self->delegate.lock() : nullptr) target->didClickLink(link);
  };
  contentView()->addSubview(content_);

  like_ = ui::ParticleBurstButton::make(ui::Rect(width - 50, 3, 60, 35));
  like_->setImage(ui::Image::named("icon_good_normal.png"), ui::ControlState::Normal);
  like_->setImage(UIViewAdditions::skinImageWithImageName("icon_good_selected"), ui::ControlState::Selected);
  like_->setParticleImage(ui::Image::named("icon_good_sparkle"));
  like_->setParticleScale(0.05);
  like_->setParticleScaleRange(0.02);
  like_->addTarget([weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->operationClicked();
  }, ui::ControlEvent::TouchUpInside);
  contentView()->addSubview(like_);

  diggCount_ = ui::Label::make(ui::Rect(width - 50, 30, 60, 12));
  diggCount_->setFont(ui::Font::system(10));
  diggCount_->setTextAlignment(ui::TextAlignment::Center);
  diggCount_->setTextColor(ui::Color::rgb255(136, 136, 136));
  diggCount_->setUserInteractionEnabled(false);
  contentView()->addSubview(diggCount_);
}

std::shared_ptr<TVQGameCommentItem> TVQGameTweetCommentTableViewCell::commentItem() const { return commentOf(item()); }

void TVQGameTweetCommentTableViewCell::setupItem(const std::any& item, const ui::IndexPath& indexPath) {
  auto comment = commentOf(item);
  // An item that is not a comment returns before the base class stores it, so the row keeps its
  // previous item and look.
  if (!comment) return;
  BaseTableViewCell::setupItem(item, indexPath);
  const auto& author = comment->userItem;

  UIViewAdditions::changeSkinIfNeededWithImageName(UIImageViewAdditions::placeholderImageView(avatar_),
                                                   "small_avatar_placeholder");
  UIImageViewAdditions::setImageWithURLStringNewPlaceholderImage(
      avatar_, author ? author->avatar_middle : ModelValue(),
      UIViewAdditions::skinImageWithImageName("small_avatar_placeholder"));

  nickName_->setText(author ? author->uname.description() : std::string());
  // The nickname is fitted to its text, up to 200 wide, then pinned back to its fixed origin and
  // an 18 height; the badge below is placed from its right edge, so this step must come first.
  UILabelAdditions::resizablesWithDefaultMaxWidth(*nickName_, 200);
  nickName_->setFrame(ui::Rect(kTextLeft, kNameTop, nickName_->frame().width(), 18));

  auto me = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  // The delete button shows only when both ids exist and are equal as numbers; with no logged-in
  // user, a missing uid or a deleted comment it is hidden and also stops taking touches.
  const bool own = me && author && !me->uid.isNil() && !author->uid.isNil() &&
                   me->uid.longLongValue() == author->uid.longLongValue();
  delete_->setHidden(!own || comment->isDelete);
  delete_->setUserInteractionEnabled(own && !comment->isDelete);

  auto group = author ? author->loadFirstUserGrop() : nullptr;
  auto groupName = group ? group->user_group_name.text() : std::nullopt;
  if (!groupName || groupName->empty()) {
    badge_->setHidden(true);
    badge_->setTitle(std::nullopt, ui::ControlState::Normal);
  } else {
    badge_->setHidden(false);
    badge_->setTitle(*groupName, ui::ControlState::Normal);
    // The frame is reset to zero width before fitting, then widened by 6 and set 4 after the
    // nickname's right edge and 2 below its top.
    badge_->setFrame(ui::Rect(0, 0, 0, 14));
    UIButtonAdditions::resizablesWithDefaultMaxHeight(*badge_, 14);
    badge_->setFrame(ui::Rect(nickName_->frame().maxX() + 4, kNameTop + 2, badge_->frame().width() + 6, 14));
  }

  std::string line;
  // Example: floor 12 gives "第12楼  " followed by the time-ago text; a missing floor or time leaves
  // out that part only.
  if (!comment->floorNumber.isNil()) line = "第" + std::to_string(comment->floorNumber.longLongValue()) + "楼  ";
  if (!comment->publishTime.isNil()) {
    line += TVQGameDateFormaterManager::sharedDateFormaterManager()->timeAgoStringWithCTime(comment->publishTime);
  }
  time_->setText(line);

  const bool showsReply = !comment->isDelete && comment->isReply;
  replay_->setHidden(!showsReply);
  if (showsReply) {
    replay_->setReplayFloor(comment->sourceFloor.description());
    replay_->setReplayNickName(comment->sourceUName.description());
  }
  // Example: with no reply the text starts 10 below the time line's bottom of 38, at 48; with the
  // reply line, which spans 48 to 73, it starts at 83.
  const double anchor = showsReply ? replay_->frame().maxY() : time_->frame().maxY();

  content_->feedItem = comment;
  content_->hasAttach = comment->hasAttach;
  content_->hasImageAttach = comment->hasImageAttach;
  content_->hasSoundAttach = comment->hasSoundAttach;
  content_->voiceView()->setSoundItem(comment->attachResourceItem ? comment->attachResourceItem->soundItem : nullptr);
  // Cleared first so a reused row that showed another comment's pictures does not keep them when
  // this comment has none.
  content_->photos.clear();
  if (comment->attachResourceItem && comment->attachResourceItem->imageItems) {
    content_->photos = *comment->attachResourceItem->imageItems;
  }
  content_->contentLabel()->setText(comment->feedContent.description());
  content_->reloadData();
  // Only the origin and width are set here; the height stays as reloadData left it.
  content_->setFrame(ui::Rect(kTextLeft, anchor + 10, commentTextWidth(), content_->frame().height()));

  like_->setHidden(comment->isDelete);
  diggCount_->setHidden(comment->isDelete);
  like_->setSelected(comment->isDigg);
  const long long count = comment->diggCount.longLongValue();
  // A zero count shows as empty text rather than "0".
  diggCount_->setText(count != 0 ? std::to_string(count) : std::string());
}

void TVQGameTweetCommentTableViewCell::operationClicked() {
  auto comment = commentItem();
  // No tap is passed on while isDiggCommenting is set, nor when the row holds no comment.
  if (!comment || comment->isDiggCommenting) return;
  // The delegate receives this flag's new value, not the comment's isDigg.
  sharedLikeFlag = !sharedLikeFlag;
  if (auto target = delegate.lock()) target->didClickLike(sharedLikeFlag, *this);
}

void TVQGameTweetCommentTableViewCell::showCount() {
  auto comment = commentItem();
  const long long count = comment ? comment->diggCount.longLongValue() : 0;
  // Unlike setupItem, this writes "0" as text, but it hides the label when the count is 0.
  diggCount_->setText(std::to_string(count));
  diggCount_->setHidden(count == 0);
}

void TVQGameTweetCommentTableViewCell::likeAnimation() {
  // The count shown is whatever the comment's diggCount holds when this runs, so it must already
  // be updated before the call.
  like_->popOutsideWithDuration(0.5);
  like_->setSelected(true);
  like_->animate();
  showCount();
}

void TVQGameTweetCommentTableViewCell::disLikeAnimaiton() {
  like_->popInsideWithDuration(0.4);
  like_->setSelected(false);
  showCount();
}

// The comment-stack callbacks go straight to the delegate, whose default versions do nothing.
void TVQGameTweetCommentTableViewCell::commentItemClickedAtIndex(long index) {
  if (auto target = delegate.lock()) target->didClickedCommentItemAtIndex(index);
}

void TVQGameTweetCommentTableViewCell::didLoadMoreClicked() {
  if (auto target = delegate.lock()) target->didLoadMoreClicked();
}
