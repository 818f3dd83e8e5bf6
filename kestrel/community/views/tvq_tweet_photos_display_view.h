#pragma once
// The picture row of a post or comment in a list: up to three thumbnails side by side, the
// badge "共N张" over the third from four pictures on, and a report of the tapped picture's
// index. Sizes follow the style: a post in a list, a comment, or the profile's photo strip.
// Main thread.
#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/views/view.h"

class TVQTweetPhotosDisplayView : public ui::View {
 public:
  enum Style : unsigned { Post = 0, Comment = 1, UserProfile = 2 };
  static constexpr int kThumbnailWidth = 140;

  explicit TVQTweetPhotosDisplayView(const ui::Rect& frame = ui::Rect());
  static std::shared_ptr<TVQTweetPhotosDisplayView> create(const ui::Rect& frame = ui::Rect());

  // One thumbnail's size for a picture count, from the screen's width: the available width
  // is the screen less 32 (a post), 76 (a comment) or 34 (the profile); up to two pictures
  // share it in halves at 8/11 of their width high, more in squares of a third. A row laid out
  // `narrowing` points narrower than its style (a list row beside its edit mark) shares that
  // much less.
  static ui::Size perImageSizeForCount(size_t count, bool isUsedForComment, bool isUsedForUserProfile,
                                       double narrowing = 0);
  // The same with one of the two flags, the other NO.
  static ui::Size perImageSizeForCount(size_t count, bool isUsedForComment) {
    return perImageSizeForCount(count, isUsedForComment, false);
  }
  static ui::Size perImageSizeForCountIsUsedForUserProfile(size_t count, bool isUsedForUserProfile) {
    return perImageSizeForCount(count, false, isUsedForUserProfile);
  }

  unsigned photosDisplayViewStyle() const { return style_; }
  void setPhotosDisplayViewStyle(unsigned style);
  // How many points narrower than its style the row is laid out (0 by default).
  double narrowing() const { return narrowing_; }
  void setNarrowing(double narrowing);
  // The pictures: TVQGameImageItem objects or address texts (anything else has no address).
  const std::vector<std::any>& photoItemsArray() const { return photos_; }
  void setPhotoItemsArray(std::vector<std::any> photos);
  std::function<void(long index)> didClickItemAtIndex;

  const std::vector<std::shared_ptr<ui::ImageView>>& imageViews() const { return imageViews_; }
  const std::shared_ptr<ui::Label>& badgeLabel() const { return badge_; }
  void layoutSubviews() override;

 private:
  void build();
  unsigned style_ = Post;
  double narrowing_ = 0;
  std::vector<std::any> photos_;
  std::vector<std::shared_ptr<ui::ImageView>> imageViews_;
  std::shared_ptr<ui::Label> badge_;
};
