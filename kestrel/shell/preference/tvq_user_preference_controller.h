#pragma once
// The first-run preference sheet over the tools home: first the favourite game, then which hot
// users to follow. The game is stored for the tools home ("com.tvqgame.gamecodekey"); the people
// go under "PreferenceDataKey" and are sent as one follow request once somebody is logged in
// (handlePreferencedata). When the game list cannot be loaded the sheet offers a retry and a way
// out instead of staying empty.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/uikit/navigation/route_targets.h"
#include "platform/ui/collection/collection_view.h"
#include "platform/ui/collection/collection_view_cell.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/image_view.h"

class TVQGameToolGameInfoItem;
class TVQGameChannelUserProfileChannelUserInfoModel;
namespace ui {
class Button;
class CollectionViewFlowLayout;
class Label;
}  // namespace ui

class TVQUserPreferenceCellIconImageView : public ui::ImageView {
 public:
  explicit TVQUserPreferenceCellIconImageView(const ui::Rect& frame = ui::Rect());
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  void layoutSubviews() override;
  const ui::ViewPtr& maskView() const { return mask_; }

 private:
  bool selected_ = false;
  ui::ViewPtr mask_;
};

class TVQUserPreferenceCell : public ui::CollectionViewCell {
 public:
  explicit TVQUserPreferenceCell(const ui::Rect& frame = ui::Rect());
  static ui::Size cellSizeWithtype(unsigned long type);
  void setIconImageURLString(const std::string& url);
  void setTitle(const std::string& title);
  void setCellType(unsigned long type);
  void layoutSubviews() override;
  bool checked() const { return checked_; }
  void setChecked(bool checked);
  const std::shared_ptr<TVQUserPreferenceCellIconImageView>& iconView() const { return icon_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& tickView() const { return tick_; }

 private:
  std::shared_ptr<TVQUserPreferenceCellIconImageView> icon_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> tick_;
  unsigned long cellType_ = 0;
  bool checked_ = false;
};

class TVQUserPreferenceController : public ui::ViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate,
                                   public TVQGamePreferenceSheetTarget {
 public:
  static constexpr const char* kPreferenceDataKey = "PreferenceDataKey";
  static constexpr const char* kGameCodeKey = "com.tvqgame.gamecodekey";
  static constexpr const char* kHandledKey = "hasHandledPreferencedataKey";

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  // Runs willDismissBlock, then dismisses.
  void dismissSheet(bool animated);

  // Sends the stored people choice once somebody can follow them; see the header comment.
  static void handlePreferencedata();
  // The process-wide page of the people list (1 at start).
  static long currentPage();

  std::function<void()> willDismissBlock;
  void setWillDismissBlock(std::function<void()> block) override { willDismissBlock = std::move(block); }
  unsigned long currentCellType() const { return currentCellType_; }
  void setCurrentCellType(unsigned long type);

  void loadData();
  void jumpToUserList();
  void skipButtonClicked();
  void followButtonClicked();
  void saveData();

  long numberOfItemsInSection(ui::CollectionView&, long) override;
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& skipButton() const { return skipButton_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<ui::Button>& changeDataButton() const { return changeDataButton_; }
  const ui::ViewPtr& containerView() const { return containerView_; }
  size_t itemCount() const { return games_.size() + users_.size(); }
  const std::vector<std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>>& users() const { return users_; }
  const std::vector<long>& unselectedItems() const { return unselected_; }

 private:
  void layoutCard();
  void showLoadFailure(bool failed);

  ui::ViewPtr containerView_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::CollectionViewFlowLayout> flowLayout_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> skipButton_, changeDataButton_, followButton_;
  ui::ViewPtr separator_;
  unsigned long currentCellType_ = 0;
  std::vector<std::shared_ptr<TVQGameToolGameInfoItem>> games_;
  std::vector<std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>> users_;
  std::vector<long> unselected_;
  bool gameListFailed_ = false;
};
