#pragma once
// The views of a user's profile page: the header (background picture, avatar, level, name,
// gender, certification and the followings, fans and posts counts), the count button, the
// section header with its "more" button, the post title row and the strip of joined channels.
// They show what they are given and report taps through blocks. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
class TVQGameChannelUserProfileChannelListCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 90;
  explicit TVQGameChannelUserProfileChannelListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                                    std::string reuseIdentifier = {});
  void setFrame(const ui::Rect& frame) override;
  void layoutSubviews() override;

  const std::vector<std::shared_ptr<TVQGameChannelItem>>& listItemModelsArray() const { return channels_; }
  void setListItemModelsArray(std::vector<std::shared_ptr<TVQGameChannelItem>> channels);
  // The shown title of a channel: its first five characters.
  static std::string shortTitle(const std::string& title);
  std::function<void(long index)> itemClickedOperationBlock;
  const std::shared_ptr<ui::ScrollView>& listView() const { return list_; }
  const std::shared_ptr<ui::Button>& leftArrow() const { return leftArrow_; }
  const std::shared_ptr<ui::Button>& rightArrow() const { return rightArrow_; }
  void scrolled();

 private:
  void rebuild();
  std::vector<std::shared_ptr<TVQGameChannelItem>> channels_;
  std::shared_ptr<ui::ScrollView> list_;
  std::shared_ptr<ui::Button> leftArrow_, rightArrow_;
  std::shared_ptr<ui::ScrollViewDelegate> scrollDelegate_;
};
