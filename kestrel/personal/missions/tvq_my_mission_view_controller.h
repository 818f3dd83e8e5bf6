#pragma once
// The missions page "等级任务": the player's level with a progress bar over the growth missions
// ("成长任务") and the novice missions ("新手任务"), each a row on a timeline. Tapping a row
// opens a detail row under it with the mission's description and, for an unfinished mission with
// a target, a button to the place where it is done (TVQMissionNavigaitonManager). The page hides
// the navigation bar and draws its own back and history buttons on the level header. A list of
// more than 6 missions shows 6 and a "more" footer until it is tapped. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controllers/nib.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"

class TVQMyMissionInfoItem;
class TVQMyMissionItem;
namespace ui {
class BorderedProgressBar;
}

using TVQMissionPtr = std::shared_ptr<TVQMyMissionItem>;

class LevelProgressViewDelegate {
 public:
  virtual ~LevelProgressViewDelegate() = default;
  virtual void levelRulesClicked() {}
};

// The level header, from the layout "LevelProgressView": "Lv<level>" and the bar towards the next
// level ("已满级" and a full bar at the top), the experience, and the rules button.
class LevelProgressView : public ui::View, public ui::NibObject {
 public:
  static constexpr const char* kNibName = "LevelProgressView";
  static constexpr double kHeight = 150;

  static std::shared_ptr<LevelProgressView> loadNib();
  void awakeFromNib() override;

  std::weak_ptr<LevelProgressViewDelegate> delegate;
  const std::shared_ptr<TVQMyMissionInfoItem>& infoItem() const { return infoItem_; }
  void setInfoItem(std::shared_ptr<TVQMyMissionInfoItem> item);
  void levelRulesClicked();

  std::shared_ptr<ui::BorderedProgressBar> levelProgressBar;
  std::shared_ptr<ui::Label> currentLevel, nextLevel, expLabel;
  std::shared_ptr<ui::View> buttomLine;
  std::shared_ptr<ui::Button> rulesButton;

 private:
  std::shared_ptr<TVQMyMissionInfoItem> infoItem_;
};

// One mission on the timeline: the status dot, the title, the arrow (down while open) and the
// bubble that joins it to its detail row.
class MissionCell : public BaseTableViewCell {
 public:
  static constexpr const char* kIdentifier = "MissionCell";
  enum CellType : long { kFirst = 0, kMiddle = 1, kLast = 2 };

  MissionCell();
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  long cellType() const { return cellType_; }
  void setCellType(long type);
  void layoutSubviews() override;
  // The row as a nib gives it (nib "MissionCell"), or null.
  static std::shared_ptr<MissionCell> loadNib();
  // The title, the row's place in the list, and the finished colouring of the dot and of the
  // "去完成" button.
  void setTitle(const std::string& title, long type, bool finished);
  void setFinished(bool finished);

  std::shared_ptr<ui::ImageView> checkPtView;
  // "去完成" at the right edge; the row does not show it.
  std::shared_ptr<ui::Button> operationButton;
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::View> vLineUp, vLineDown;
  std::shared_ptr<ui::ImageView> bubbleImageView;
  std::shared_ptr<ui::Button> arrowImageView;

 private:
  bool expanded_ = false;
  long cellType_ = kFirst;
};

// The detail row, from the layout "MissionExpandCell": the description and the go-to button.
class MissionExpandCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "MissionExpandCell";
  static constexpr const char* kIdentifier = "MissionExpandCellIdentifier";
  static constexpr double kMinimumHeight = 53;

  MissionExpandCell();
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  // The height of the description at the row's width, plus 33 (before the 53-point floor).
  static double calculateLabelHeithWithItem(const TVQMissionPtr& mission);
  void operationButtonClicked();
  void layoutSubviews() override;

  std::shared_ptr<ui::View> container;
  std::shared_ptr<ui::Label> desLabel;
  std::shared_ptr<ui::Button> operationButton;
  std::function<void(const TVQMissionPtr&)> OperatoinBlock;

 private:
  TVQMissionPtr mission_;
};

// Takes the player to a mission's place by its go-to code: 1 the community tab, 2 channel
// creation, 3 the daily sign-in, 4 the channel of `condition`, 5 personal information, 6 the
// games-and-tools tab; anything else does nothing. Pages are pushed on the personal tab.
class TVQMissionNavigaitonManager {
 public:
  static void navigateToPageWithTaskItem(const TVQMissionPtr& mission, const ui::ViewControllerPtr& container);
  // The login gate, nothing after it.
  static void navigateToLoginPage(const ui::ViewControllerPtr& container);
};

class TVQMyMissionViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public LevelProgressViewDelegate {
 public:
  static constexpr size_t kCutRows = 6;
  static constexpr double kFailureTop = 64;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadDataSource();
  void doCustomTask(const TVQMissionPtr& mission);
  void levelRulesClicked() override;
  void navigateToHistoryMisstion();
  void backClicked();
  void loadMoreButtonClicked(ui::Button& button);
  void configCellExpand(MissionCell& cell, const ui::IndexPath& indexPath);
  void configCellType(MissionCell& cell, const ui::IndexPath& indexPath);

  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<LevelProgressView>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::Button>& backBtn();
  const std::shared_ptr<ui::Button>& historyBtn();
  // Section 0 the growth missions, section 1 the novice missions.
  const std::vector<std::vector<TVQMissionPtr>>& dataSourceList() const { return dataSourceList_; }
  const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
  bool showFirstFooterView() const { return showFirstFooterView_; }
  bool showSecondFooterView() const { return showSecondFooterView_; }
  // The mission a row shows (the open mission for the detail row), or null.
  TVQMissionPtr missionAtIndexPath(const ui::IndexPath& indexPath) const;
  bool isDetailRow(const ui::IndexPath& indexPath) const;

  long numberOfSections(ui::TableView&) override { return 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, long section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long section) override;
  ui::ViewPtr viewForFooterInSection(ui::TableView&, long section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  bool sectionCut(long section) const { return section == 0 ? showFirstFooterView_ : showSecondFooterView_; }
  size_t missionCount(long section) const;
  size_t shownMissionCount(long section) const;
  // Closes the open detail row when its place holds no mission any more (after any load).
  void closeDetailRowWithoutMission();

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<LevelProgressView> headerView_;
  std::shared_ptr<ui::Button> backBtn_, historyBtn_;
  std::vector<std::vector<TVQMissionPtr>> dataSourceList_;
  std::optional<ui::IndexPath> selectedIndexPath_;
  bool showFirstFooterView_ = false;
  bool showSecondFooterView_ = false;
};

// The layouts "LevelProgressView" and "MissionExpandCell".
void registerMissionNibs();
