#pragma once
// The row of every list of posts: an optional feed-type band ("活动", "推荐", "广告"), then a
// white card with the author row (avatar, nickname, user-group badge, time, optional follow
// button), the content block (text, voice clip, pictures) and the operation bar (channel tag,
// like and comment counts). Taps go to an optional delegate; the counts follow the post
// detail's like and comment notifications for the same post.
//
// The row height is computed from the post alone, once per post and row width, and kept
// with the post (TVQGameFeedItem::measures): it is the height the cell lays out.
//
// TVQGameChannelMyDiscussionTableViewCell is the same cell under the name of a user's posts
// list; TVQPhotosDisplayCell is the profile's one-row strip of picture posts. Main thread.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "kestrel/community/views/tvq_game_tweet_multiple_view.h"
#include "kestrel/community/views/tvq_game_tweet_operation_view.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

class TVQGameFeedItem;
namespace base {
struct Notification;
}

class TVQGameChannelTweetTableViewCell;

class TVQGameChannelTweetTableViewCellDelegate {
 public:
  virtual ~TVQGameChannelTweetTableViewCellDelegate() = default;
  virtual void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) { (void)cell; }
  virtual void didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) { (void)cell; }
  virtual void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) {
    (void)cell;
    (void)photoIndex;
  }
  virtual void didFollowButtonClickedInCell(TVQGameChannelTweetTableViewCell& cell) { (void)cell; }
};

class TVQGameChannelTweetTableViewCell : public BaseTableViewCell {
 public:
  static constexpr double kBandHeight = 35;
  static constexpr double kBandGap = 36;    // the card's top below a band
  static constexpr double kAvatarRow = 44;  // the avatar's bottom in the card
  static constexpr double kBottomGap = 5;

  explicit TVQGameChannelTweetTableViewCell(std::string reuseIdentifier = {});
  ~TVQGameChannelTweetTableViewCell() override;
  // Makes a cell with its views and observers.
  template <class T = TVQGameChannelTweetTableViewCell>
  static std::shared_ptr<T> create(std::string reuseIdentifier = {}) {
    auto cell = std::make_shared<T>(std::move(reuseIdentifier));
    cell->setUp();
    return cell;
  }

  // The item: a std::shared_ptr<TVQGameFeedItem>. An empty item (or a null post) leaves an
  // invisible row; an item of any other type changes nothing.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  // The post's row height at the screen's width, kept with the post.
  static double calculatorCellHeightWithItem(const std::any& item);
  // The row height of a row laid out `narrowing` points narrower than the screen (layoutNarrowing).
  static double rowHeightForFeedItem(const TVQGameFeedItem& item, double narrowing = 0);
  static bool isFriendsFeedWithItem(const TVQGameFeedItem& item);

  std::shared_ptr<TVQGameFeedItem> feedItem() const;
  std::weak_ptr<TVQGameChannelTweetTableViewCellDelegate> delegate;
  bool shouldShowFollowButton = false;

  const std::shared_ptr<ui::View>& feedTypeHeaderView() const { return band_; }
  const std::shared_ptr<ui::ImageView>& feedTypeIcon() const { return bandIcon_; }
  const std::shared_ptr<ui::Label>& feedTypeLabel() const { return bandLabel_; }
  const std::shared_ptr<ui::View>& tweetContainerView() const { return card_; }
  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
  const std::shared_ptr<ui::Label>& nickNameLabel() const { return nickName_; }
  const std::shared_ptr<ui::Button>& userGropButton() const { return badge_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return time_; }
  const std::shared_ptr<TVQGameTweetMultipleView>& tweetMultipleView() const { return content_; }
  // Subclasses may answer nothing to drop the bar.
  virtual std::shared_ptr<TVQGameTweetOperationView> tweetOperationView() const { return bar_; }
  const std::shared_ptr<ui::Button>& followButton() const { return follow_; }

  void layoutSubviews() override;
  void makeCellInvisible();

  void avatarImageViewClicked();
  void tagsButtonClicked();
  void photoClickedAtIndex(long index);
  void followButtonClicked();
  void didDigSuccess(const base::Notification& notification);
  void didCommentSuccess(const base::Notification& notification);

 protected:
  virtual void setUp();
  // How many points narrower than the screen the row lays its card out (a row beside an edit
  // mark); the block, the bar and the band follow it at each layout. None by default.
  virtual double layoutNarrowing() const { return 0; }

 private:
  // The width of the content block and the bar in the row's width now.
  double blockWidth() const;
  void fillAuthor(const TVQGameFeedItem& item);
  void fillBar(const TVQGameFeedItem& item);

  std::shared_ptr<ui::View> band_, card_;
  std::shared_ptr<ui::ImageView> bandIcon_, avatar_;
  std::shared_ptr<ui::Label> bandLabel_, nickName_, time_;
  std::shared_ptr<ui::Button> badge_, follow_;
  std::shared_ptr<TVQGameTweetMultipleView> content_;
  std::shared_ptr<TVQGameTweetOperationView> bar_;
};

// A user's own posts: the post cell under its own name.
class TVQGameChannelMyDiscussionTableViewCell : public TVQGameChannelTweetTableViewCell {
 public:
  using TVQGameChannelTweetTableViewCell::TVQGameChannelTweetTableViewCell;
};

// The profile's strip of picture posts: the first picture of up to three posts, with the
// count badge from four posts on.
class TVQPhotosDisplayCell : public ui::TableViewCell {
 public:
  explicit TVQPhotosDisplayCell(std::string reuseIdentifier = {});
  static std::shared_ptr<TVQPhotosDisplayCell> create(std::string reuseIdentifier = {});

  // Posts; each one's first picture with an address goes into the strip.
  void setPhotoItemsArray(std::vector<std::shared_ptr<TVQGameFeedItem>> posts);
  const std::vector<std::shared_ptr<TVQGameFeedItem>>& photoItemsArray() const { return posts_; }
  std::function<void(long index)> didClickItemAtIndex;
  static double rowHeightForImagesCount(size_t count);
  const std::shared_ptr<TVQTweetPhotosDisplayView>& photosView() const { return strip_; }

  void setFrame(const ui::Rect& frame) override;

 private:
  std::vector<std::shared_ptr<TVQGameFeedItem>> posts_;
  std::shared_ptr<TVQTweetPhotosDisplayView> strip_;
};
