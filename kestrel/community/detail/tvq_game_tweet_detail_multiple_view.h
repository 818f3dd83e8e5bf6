#pragma once
// The header of the post detail: the author strip, the whole copyable text, the voice clip,
// every picture at full width in its own proportions, and a row with the comment count and the
// channel tag. It reports every touch through its blocks; the page decides what happens.
// Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/detail/tvq_game_tweet_detail_views.h"
#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/media/views/tvq_game_voice_view.h"

class TVQGameFeedDetailItem;
class TVQGameImageItem;

class TVQGameTweetDetailMultipleView : public ui::View,
                                       public TVQGameTweetUserInfoViewDelegate,
                                       public TVQGameCopyLabelDelegate {
 public:
  static constexpr int kFirstPhotoTag = 100;

  explicit TVQGameTweetDetailMultipleView(const ui::Rect& frame);
  static std::shared_ptr<TVQGameTweetDetailMultipleView> create(const ui::Rect& frame);

  // The height of a picture shown at that width: in the picture's own proportions, square when
  // its width or height is missing or 0.
  static double photoHeightForWidth(const TVQGameImageItem& photo, double width);

  std::shared_ptr<TVQGameFeedDetailItem> feedDetailItem;
  bool hasAttach = false;
  bool hasImageAttach = false;
  bool hasSoundAttach = false;
  std::vector<std::shared_ptr<TVQGameImageItem>> photos;
  bool isFavorite() const { return favorite_; }
  void setIsFavorite(bool favorite);

  const std::shared_ptr<TVQGameTweetUserInfoView>& tweetUserInfoView() const { return userInfo_; }
  const std::shared_ptr<TVQGameCopyLabel>& contentLabel() const { return label_; }
  const std::shared_ptr<TVQGameVoiceView>& voiceView() const { return voice_; }
  const std::shared_ptr<ui::Button>& commentCountButton() const { return commentCount_; }
  const std::shared_ptr<ui::Button>& tagsButton() const { return tags_; }
  const std::shared_ptr<ui::View>& photoContainerView() const { return photoContainer_; }
  const std::shared_ptr<ui::View>& containerView() const { return container_; }

  std::function<void(TVQGameTweetUserInfoView&)> avatarImageViewClickedOperationBlock;
  std::function<void()> deleteClickedOperationCompletion;
  std::function<void(long index)> didSelectedPhotoAtIndexCompletion;
  std::function<void()> didLongTagCompletion;
  std::function<void(const std::string& link)> didClickedLinkCompletion;
  std::function<void(bool favorite)> didFavoriteCompletion;
  std::function<void()> didClickedTagsCompletion;

  // Lays everything out for the current content and takes the height it needs.
  void reloadData();
  // Shows another comment count, the count fitted to it and the tag beside it.
  void setCommentCount(const std::string& count);
  void stopAutoScrollText();

  void didClickAvatarImageViewInUserInfoView(TVQGameTweetUserInfoView& view) override;
  void didFavoriteClicked(bool selected) override;
  void didDeleteAction() override;
  void didClickedLink(const std::string& link) override;

 private:
  void build();
  std::shared_ptr<ui::ImageView> photoView(size_t index);
  // The comment count fitted to its title at that top, the tag beside it.
  void layoutCountRow(double top);

  bool favorite_ = false;
  std::shared_ptr<TVQGameTweetUserInfoView> userInfo_;
  std::shared_ptr<TVQGameCopyLabel> label_;
  std::shared_ptr<TVQGameVoiceView> voice_;
  std::shared_ptr<ui::Button> commentCount_, tags_;
  std::shared_ptr<ui::View> photoContainer_, container_;
};
