#pragma once
// The content block of a post or a comment in a list: its text label, its voice clip bubble
// and its picture row stacked top to bottom, 10 points apart, the block as high as what it
// shows. In a post list the text shows at most 100 points. A label without link chips takes
// its text's height from the post's kept measure (feedContentSize), so that the row height
// the list computed and the block's height are one number. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/views/tvq_game_copy_label.h"
#include "kestrel/community/views/tvq_tweet_photos_display_view.h"
#include "kestrel/media/views/tvq_game_voice_view.h"

class TVQGameFeedItem;
class TVQGameImageItem;

class TVQGameTweetMultipleView : public ui::View, public TVQGameCopyLabelDelegate {
 public:
  enum Style : long { Post = 0, Comment = 1 };
  // The most of a post's text a list shows.
  static constexpr double kMaxPostTextHeight = 100;
  static constexpr double kGap = 10;

  explicit TVQGameTweetMultipleView(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<TVQGameTweetMultipleView> create(const ui::Rect& frame);

  // The text's width in a block of the style, from the screen's width.
  static double textWidthForStyle(long style);
  static ui::Size perImageSizeForCount(size_t count, bool isUsedForComment, double narrowing = 0) {
    return TVQTweetPhotosDisplayView::perImageSizeForCount(count, isUsedForComment, false, narrowing);
  }

  long tweetMultipleViewStyle() const { return style_; }
  void setTweetMultipleViewStyle(long style) { style_ = style; }
  // How many points narrower than its style the block is laid out (a list row beside its edit
  // mark): its text and pictures take that much less width at the next reloadData.
  double narrowing() const { return narrowing_; }
  void setNarrowing(double narrowing);
  std::shared_ptr<TVQGameFeedItem> feedItem;
  bool hasAttach = false;
  bool hasImageAttach = false;
  bool hasSoundAttach = false;
  std::vector<std::shared_ptr<TVQGameImageItem>> photos;
  bool shouldNeedClickPhotoed() const { return clickPhotos_; }
  void setShouldNeedClickPhotoed(bool clickable);

  const std::shared_ptr<TVQGameCopyLabel>& contentLabel() const { return label_; }
  const std::shared_ptr<TVQGameVoiceView>& voiceView() const { return voice_; }
  const std::shared_ptr<TVQTweetPhotosDisplayView>& collectionView() const { return photoRow_; }

  std::function<void(const std::vector<std::shared_ptr<TVQGameImageItem>>& photos, long index)> didClickedPhotoCompletion;
  std::function<void(const std::string& link)> didClickedLinkCompletion;
  std::function<void()> didDeleteOperationCompletion;

  // Lays the parts out for the item and takes their height.
  void reloadData();

  void didClickedLink(const std::string& link) override;
  void didDeleteAction() override;

 private:
  void build();
  long style_ = Post;
  double narrowing_ = 0;
  bool clickPhotos_ = false;
  std::shared_ptr<TVQGameCopyLabel> label_;
  std::shared_ptr<TVQGameVoiceView> voice_;
  std::shared_ptr<TVQTweetPhotosDisplayView> photoRow_;
};
