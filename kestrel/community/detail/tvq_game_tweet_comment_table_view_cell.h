#pragma once
// One comment on the post detail: avatar, nickname and user-group badge, the floor with the
// time, the reply prefix of an answer, the comment's text with its voice clip and pictures,
// and the like button with its count. Only the comment's author sees the delete button.
// Every touch goes to the delegate; the page talks to the server and then plays the like or
// unlike animation. Main thread.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/detail/tvq_game_tweet_detail_views.h"
#include "kestrel/community/views/comment_stack_view.h"
#include "kestrel/community/views/tvq_game_tweet_multiple_view.h"
#include "kestrel/uikit/cells/base_cells.h"

namespace ui {
class ParticleBurstButton;
}
class TVQGameCommentItem;
class TVQGameImageItem;
class TVQGameTweetCommentTableViewCell;

class TVQGameTweetCommentTableViewCellDelegate {
 public:
  virtual ~TVQGameTweetCommentTableViewCellDelegate() = default;
  virtual void didClickAvatarImageViewInCell(TVQGameTweetCommentTableViewCell& cell) = 0;
  virtual void didDeleteCommentiAtItem(const std::shared_ptr<TVQGameCommentItem>& item, const ui::IndexPath& indexPath) = 0;
  virtual void didClickLink(const std::string& link) = 0;
  virtual void didClickPhotos(const std::vector<std::shared_ptr<TVQGameImageItem>>& photos, long selectedIndex) = 0;
  virtual void didClickLike(bool flag, TVQGameTweetCommentTableViewCell& cell) = 0;
  virtual void didClickReplyButton(ui::Button& button, const ui::IndexPath& indexPath,
                                   const std::shared_ptr<TVQGameCommentItem>& commentItem) = 0;
  virtual void didClickedCommentItemAtIndex(long index) { (void)index; }
  virtual void didLoadMoreClicked() {}
};

class TVQGameTweetCommentTableViewCell : public BaseTableViewCell, public CommentStackViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "TVQGameTweetCommentTableViewCellIdentifier";

  explicit TVQGameTweetCommentTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
  static std::shared_ptr<TVQGameTweetCommentTableViewCell> create(std::string reuseIdentifier = kReuseIdentifier);

  // The row height of a comment (a std::shared_ptr<TVQGameCommentItem>) at the screen's width.
  static double calculatorCellHeightWithItem(const std::any& item);
  // A comment fills the row; anything else leaves it as it was.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::shared_ptr<TVQGameCommentItem> commentItem() const;

  std::weak_ptr<TVQGameTweetCommentTableViewCellDelegate> delegate;

  const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
  const std::shared_ptr<ui::Label>& nickNameLabel() const { return nickName_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return time_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return delete_; }
  const std::shared_ptr<ui::Button>& userGropButton() const { return badge_; }
  const std::shared_ptr<TVQGameReplayView>& replayView() const { return replay_; }
  const std::shared_ptr<TVQGameTweetMultipleView>& commentMultipleView() const { return content_; }
  const std::shared_ptr<ui::ParticleBurstButton>& operationButton() const { return like_; }
  const std::shared_ptr<ui::Label>& diggCountLabel() const { return diggCount_; }

  void likeAnimation();
  void disLikeAnimaiton();
  void operationClicked();

  void commentItemClickedAtIndex(long index) override;
  void didLoadMoreClicked() override;

 private:
  void build();
  void showCount();

  std::shared_ptr<ui::ImageView> avatar_;
  std::shared_ptr<ui::Label> nickName_, time_, diggCount_;
  std::shared_ptr<ui::Button> delete_, badge_;
  std::shared_ptr<TVQGameReplayView> replay_;
  std::shared_ptr<TVQGameTweetMultipleView> content_;
  std::shared_ptr<ui::ParticleBurstButton> like_;
};
