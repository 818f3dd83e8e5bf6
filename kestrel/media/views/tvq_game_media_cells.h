#pragma once
// The cells of the content lists, each built by the nib of its class's name and filled from
// a TVQGameVideoItem (the item of setupItem is a std::shared_ptr<TVQGameVideoItem>): the
// text-news row, the video-news row, the photo-news row, the two video grid cells and the
// video row of the bookmarked videos and the watch history. Pictures load from the item's
// "litPic" over their placeholder.
#include <memory>

#include "kestrel/uikit/cells/base_cells.h"

class TVQGameVideoItem;
namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// A news row: thumbnail and a title of at most 3 lines beside it.
class TVQGameTextNewsTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameTextNewsTableViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameTextNewsTableViewCellIdentifer";
  using BaseTableViewCell::BaseTableViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::ImageView> thumbnailImageView;
  std::shared_ptr<ui::Label> titleLabel;
};

// A video-news row: thumbnail, title and summary.
class TVQGameVideoNewsTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameVideoNewsTableViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameVideoNewsTableViewCellIdentifier";
  using BaseTableViewCell::BaseTableViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::ImageView> thumbnailImageView;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::Label> summaryLabel;
};

class TVQGamePhotoNewsTableViewCellDelegate {
 public:
  virtual ~TVQGamePhotoNewsTableViewCellDelegate() = default;
  virtual void didSelectedPhoto(const ui::IndexPath& indexPath) = 0;
};

// A photo-news row: title over a framed picture; a tap on either picture tells the delegate.
class TVQGamePhotoNewsTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGamePhotoNewsTableViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGamePhotoNewsTableViewCellIdentifier";
  using BaseTableViewCell::BaseTableViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void photoTapped();
  std::weak_ptr<TVQGamePhotoNewsTableViewCellDelegate> delegate;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::View> photoContainerView;
  std::shared_ptr<ui::ImageView> leftPhotoImageView;
  std::shared_ptr<ui::ImageView> rightPhotoImageView;
};

// A two-column video cell: cover, title and "来源：<from>".
class TVQGameVideoCollectionViewCell : public BaseCollectionViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameVideoCollectionViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameVideoCollectionViewCellIdentifier";
  using BaseCollectionViewCell::BaseCollectionViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void prepareForReuse() override;
  std::shared_ptr<ui::ImageView> videoCoverImageView;
  std::shared_ptr<ui::Label> videoIntroductionLabel;
  std::shared_ptr<ui::Label> souceLabel;
};

// A full-width video cell: wide cover with a play icon, title and publishing time.
class TVQGameMorvaneVideoCollectionViewCell : public BaseCollectionViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameMorvaneVideoCollectionViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameMorvaneVideoCollectionViewCellIdentifier";
  using BaseCollectionViewCell::BaseCollectionViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setShouldHidePlayIcon(bool hide);
  bool shouldHidePlayIcon() const { return shouldHidePlayIcon_; }
  std::shared_ptr<ui::ImageView> videoCoverImageView;
  std::shared_ptr<ui::Label> videoTitleLabel;
  std::shared_ptr<ui::Label> videoPublishTimeLabel;
  std::shared_ptr<ui::ImageView> playIconImageView;

 private:
  bool shouldHidePlayIcon_ = false;
};

// The video row of the bookmarked videos and the watch history: cover, title, "来源：<from>".
class TVQGameChanelsTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "TVQGameChanelsTableViewCell";
  static constexpr const char* kReuseIdentifier = "TVQGameChanelsTableViewCellIdentifier";
  static constexpr double kRowHeight = 100;
  using BaseTableViewCell::BaseTableViewCell;
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::ImageView> videoCoverImageView;
  std::shared_ptr<ui::Label> videoIntroductionLabel;
  std::shared_ptr<ui::Label> summaryLabel;
};

// The model of a cell's item (null when it holds none).
std::shared_ptr<TVQGameVideoItem> mediaCellVideo(const std::any& item);
// Shows the video's picture ("litPic") in `view`, with the skin's placeholder picture, else the app's.
void loadMediaCellPicture(const std::shared_ptr<ui::ImageView>& view, const TVQGameVideoItem& item,
                          const char* placeholder);
// "来源：<from>", or empty without a source.
std::string mediaCellSourceText(const TVQGameVideoItem& item);

// Registers the nibs above (call once at start-up; tests call it too).
void registerMediaCellNibs();
