#pragma once
// The views of a user's profile page: the header (background picture, avatar, level, name,
// gender, certification and the followings, fans and posts counts), the count button, the
// section header with its "more" button, the post title row and the strip of joined channels.
// They show what they are given and report taps through blocks. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/collection/collection_view_layout.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/scroll/scroll_view.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGameChannelItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
namespace ui {
class TableView;
}  // namespace ui

class TVQGameChannelUserProfileHeaderButton : public ui::View {
 public:
  explicit TVQGameChannelUserProfileHeaderButton(const ui::Rect& frame);
  static std::shared_ptr<TVQGameChannelUserProfileHeaderButton> create(const ui::Rect& frame);
  void setCount(const std::string& count) { count_->setText(count); }
  void setTitle(const std::string& title) { title_->setText(title); }
  const std::shared_ptr<ui::Label>& countLabel() const { return count_; }
  std::function<void()> didClickBlock;

 private:
  std::shared_ptr<ui::Label> count_, title_;
};

class TVQGameChannelUserProfileHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 245;

  explicit TVQGameChannelUserProfileHeaderView(const ui::Rect& frame);
  static std::shared_ptr<TVQGameChannelUserProfileHeaderView> headerView();

  const std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>& model() const { return model_; }
  void setModel(std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> model);

  const std::shared_ptr<ui::ImageView>& topImageView() const { return top_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& levelLabel() const { return level_; }
  const std::shared_ptr<ui::Label>& professionLabel() const { return profession_; }
  const std::shared_ptr<ui::ImageView>& genderView() const { return gender_; }
  const std::shared_ptr<TVQGameChannelUserProfileHeaderButton>& followButton() const { return follows_; }
  const std::shared_ptr<TVQGameChannelUserProfileHeaderButton>& fansButton() const { return fans_; }
  const std::shared_ptr<TVQGameChannelUserProfileHeaderButton>& tweetButton() const { return tweets_; }

  std::function<void(ui::View&)> iconImageViewClickedOperationBlock;
  std::function<void()> didClickFollowButton;
  std::function<void()> didClickFansButton;
  std::function<void()> didClickTweetButton;
  std::function<void()> didClickBackgroundImage;

 private:
  void build();
  void layoutNameLine();
  std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel> model_;
  std::shared_ptr<ui::View> container_, mask_;
  std::shared_ptr<ui::ImageView> top_, icon_, gender_;
  std::shared_ptr<ui::Label> name_, level_, profession_;
  std::shared_ptr<TVQGameChannelUserProfileHeaderButton> follows_, fans_, tweets_;
};

// Rows and section headers of the profile sit 8 points in from both sides. A section header
// stays at the top of its section, scrolling with it (it is not pinned under the bar).
class TVQGameChannelUserProfileSectionHeaderView : public ui::View {
 public:
  static constexpr double kHeight = 50;
  // The title's distance from the card's edge (the post title rows' too).
  static constexpr double kTextInset = 10;
  static std::shared_ptr<TVQGameChannelUserProfileSectionHeaderView> sectionHeader();
  static double sectionHeaderHeight() { return kHeight; }
  explicit TVQGameChannelUserProfileSectionHeaderView(const ui::Rect& frame);
  void setFrame(const ui::Rect& frame) override;

  unsigned long section = 0;
  std::weak_ptr<ui::TableView> tableView;
  const std::shared_ptr<ui::Label>& leftLabel() const { return left_; }
  const std::shared_ptr<ui::Button>& rightButton() const { return right_; }
  std::function<void(ui::Button&)> rightButtonClickedOperationBlock;

 private:
  std::shared_ptr<ui::Label> left_;
  std::shared_ptr<ui::Button> right_;
};

// A post's title, inset on the card as the section titles are.
class TVQUserProfileTweetListCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;
};

// The joined channels, four to a view width, with arrows when there are more.
// A channel's picture (circular, at most 55 points, 8 below the top) over its title (the
// lowest 0.3 of the height); a button that takes no touches itself.
class TVQGameChannelUserProfileChannelListViewCellItemView : public ui::Button {
 public:
  explicit TVQGameChannelUserProfileChannelListViewCellItemView(const ui::Rect& frame);
  const std::shared_ptr<ui::ImageView>& customImageView() const { return picture_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> picture_;
};

// One channel of the strip: its item view fills the cell.
class TVQGameChannelUserProfileChannelListViewCell : public ui::CollectionViewCell {
 public:
  explicit TVQGameChannelUserProfileChannelListViewCell(const ui::Rect& frame = ui::Rect());
  const std::shared_ptr<TVQGameChannelItem>& model() const { return model_; }
  // Shows the channel's first five characters and its picture.
  void setModel(std::shared_ptr<TVQGameChannelItem> model);
  const std::shared_ptr<TVQGameChannelUserProfileChannelListViewCellItemView>& itemView() const { return item_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<TVQGameChannelItem> model_;
  std::shared_ptr<TVQGameChannelUserProfileChannelListViewCellItemView> item_;
};

// The channels side by side, 65 points each, four to the view's width; scrolling reports where
// the list is: "left" at its start, "right" at its end, "other" between.
class TVQGameChannelUserProfileChannelListView : public ui::View,
                                                 public ui::CollectionViewDataSource,
                                                 public ui::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kCellIdentifier = "ChannelListViewCell";
  static constexpr double kItemWidth = 65;
  static std::shared_ptr<TVQGameChannelUserProfileChannelListView> make(const ui::Rect& frame);
  explicit TVQGameChannelUserProfileChannelListView(const ui::Rect& frame);

  const std::vector<std::shared_ptr<TVQGameChannelItem>>& listItemModelsArray() const { return channels_; }
  void setListItemModelsArray(std::vector<std::shared_ptr<TVQGameChannelItem>> channels);
  std::function<void(ui::CollectionViewCell& cell, long index)> itemClickedOperationBlock;
  std::function<void(const std::string& position)> scrollToEndOperationBlock;
  std::shared_ptr<ui::CollectionView> mainView() const { return main_; }
  void layoutSubviews() override;

  long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(channels_.size()); }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  void build();
  std::vector<std::shared_ptr<TVQGameChannelItem>> channels_;
  std::shared_ptr<ui::CollectionViewFlowLayout> layout_;
  std::shared_ptr<ui::CollectionView> main_;
};

// The joined channels, four to a view width, with arrows when there are more.
class TVQGameChannelUserProfileChannelListCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 90;
  explicit TVQGameChannelUserProfileChannelListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                    std::string reuseIdentifier = {});
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;

  const std::vector<std::shared_ptr<TVQGameChannelItem>>& listItemModelsArray() const {
    return listView_->listItemModelsArray();
  }
  void setListItemModelsArray(std::vector<std::shared_ptr<TVQGameChannelItem>> channels);
  // The shown title of a channel: its first five characters.
  static std::string shortTitle(const std::string& title);
  std::function<void(ui::CollectionViewCell& cell, long index)> itemClickedOperationBlock;
  const std::shared_ptr<TVQGameChannelUserProfileChannelListView>& listView() const { return listView_; }
  const std::shared_ptr<ui::Button>& leftArrow() const { return leftArrow_; }
  const std::shared_ptr<ui::Button>& rightArrow() const { return rightArrow_; }

 private:
  void scrolledTo(const std::string& position);
  std::shared_ptr<TVQGameChannelUserProfileChannelListView> listView_;
  std::shared_ptr<ui::Button> leftArrow_, rightArrow_;
};
