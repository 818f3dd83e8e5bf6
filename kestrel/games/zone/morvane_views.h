#pragma once
// The pieces of a game zone's page: the section header (a small picture and a title on a
// white card), the activity row with its view (name, description, start date and a row of
// pictures), the picture row, and the news row (the layout file "TVQMorvaneNewsTableViewCell")
// with its "New"/"Hot" mark. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGameGameArticleItem;
class TVQGameMorvaneActivityItem;
class TVQGameMorvaneActivityThumb;
class TVQMorvaneImagesGroupView;

using MorvaneThumbs = std::vector<std::shared_ptr<TVQGameMorvaneActivityThumb>>;

class MorvaneImagesGroupViewDelegate {
 public:
  virtual ~MorvaneImagesGroupViewDelegate() = default;
  virtual void imagesGroupViewDidClickImageAtIndex(TVQMorvaneImagesGroupView& view, long index) = 0;
};

// Whether a thumb opens the video player ("urlType" 2) rather than a web page.
bool morvaneThumbIsVideo(const TVQGameMorvaneActivityThumb& thumb);

class TVQMorvaneSectionHeaderView : public ui::View {
 public:
  explicit TVQMorvaneSectionHeaderView(const ui::Rect& frame = ui::Rect());
  const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
  const std::shared_ptr<ui::ImageView>& thumbImageView() const { return thumbImageView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::ImageView> thumbImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

// The activity's pictures in one row, each as wide as the row allows; a video's picture wears a
// play mark. Setting the thumbs replaces the pictures shown before.
class TVQMorvaneImagesGroupView : public ui::View {
 public:
  static constexpr double kSpacing = 10;
  using ui::View::View;
  const MorvaneThumbs& imageURLStrings() const { return imageURLStrings_; }
  void setImageURLStrings(MorvaneThumbs thumbs);
  // The height of a row of two pictures at that width.
  static double heightWithWidth(double width);
  std::weak_ptr<MorvaneImagesGroupViewDelegate> delegate;
  void layoutSubviews() override;

 private:
  MorvaneThumbs imageURLStrings_;
};

class TVQMorvaneActivitiesView : public ui::View {
 public:
  TVQMorvaneActivitiesView();
  static ui::Font detailTextFont();
  // The activity row's height for that description.
  static double fixedHeightWithDescriptionSrting(const std::string& description);

  const std::shared_ptr<TVQGameMorvaneActivityItem>& activityItem() const { return activityItem_; }
  void setActivityItem(std::shared_ptr<TVQGameMorvaneActivityItem> item);
  void setImagesGroupViewDelegate(std::weak_ptr<MorvaneImagesGroupViewDelegate> delegate);
  const std::shared_ptr<ui::Label>& stationLabel() const { return stationLabel_; }
  const std::shared_ptr<ui::Label>& activityDescriptionLabel() const { return activityDescriptionLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<TVQMorvaneImagesGroupView>& imagesGroupView() const { return imagesGroupView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<TVQGameMorvaneActivityItem> activityItem_;
  std::shared_ptr<ui::Label> stationLabel_, activityDescriptionLabel_, timeLabel_;
  std::shared_ptr<TVQMorvaneImagesGroupView> imagesGroupView_;
};

// A frame set on the zone's rows is placed 8 points in and made 16 points narrower.
class TVQMorvaneActivitiesCell : public ui::TableViewCell {
 public:
  explicit TVQMorvaneActivitiesCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});
  const std::shared_ptr<TVQMorvaneActivitiesView>& activityView() const { return activityView_; }
  void setActivityItem(std::shared_ptr<TVQGameMorvaneActivityItem> item);
  void setImagesGroupViewDelegate(std::weak_ptr<MorvaneImagesGroupViewDelegate> delegate);
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<TVQMorvaneActivitiesView> activityView_;
};

class TVQMorvaneNewsTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "TVQMorvaneNewsTableViewCell";
  static constexpr double kRowHeight = 40;
  using ui::TableViewCell::TableViewCell;
  // The last top-level object of the layout file.
  static std::shared_ptr<TVQMorvaneNewsTableViewCell> cell();

  std::weak_ptr<ui::ImageView> iconImageView;
  std::weak_ptr<ui::Label> newsTitleLabel;
  const std::shared_ptr<TVQGameGameArticleItem>& news() const { return news_; }
  const std::string& urlString() const { return urlString_; }
  void setNews(std::shared_ptr<TVQGameGameArticleItem> news);
  // The "New"/"Hot" mark inside the title, or null.
  const std::shared_ptr<ui::Label>& badgeLabel() const { return badgeLabel_; }

  void awakeFromNib() override;
  void setFrame(const ui::Rect& frame) override;

 private:
  std::shared_ptr<TVQGameGameArticleItem> news_;
  std::string urlString_;
  std::shared_ptr<ui::Label> badgeLabel_;
};

// The news row's layout file.
void registerMorvaneNibs();
