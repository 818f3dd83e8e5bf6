#pragma once
// "我的收藏": the player's bookmarked channels and posts (kept by the community server) and
// videos (kept on the device, tvq_game_personal_my_videos.h) under a tab strip. "编辑" puts the shown page into edit mode: each row shows a selection mark, a delete
// bar slides up from the bottom of the window, and after a confirmation the selected bookmarks
// are taken off in one request with their ids in the order they were selected. A delete the
// server refuses leaves every row. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/views/channel_rows.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/core/models/model_value.h"
#include "kestrel/uikit/controllers/tvq_base_pager_tab_controllers.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/navigation/route_targets.h"

class JSONModel;

inline constexpr const char* kMyCollectionsDeleteOperationNotification = "MyCollectionsDeleteOperationNotification";

// A row that can be chosen in edit mode.
class TVQGamePersonalMyCollectionsTableViewCellProtocol {
 public:
  virtual ~TVQGamePersonalMyCollectionsTableViewCellProtocol() = default;
  virtual void setupModel(const std::shared_ptr<JSONModel>& model) = 0;
  virtual void setupIndexPath(const ui::IndexPath& indexPath) { (void)indexPath; }
  virtual void setChoosed() = 0;
  virtual void unChoose() = 0;
  virtual bool isChoosed() const = 0;
};

// The selection mark of a row and its edit-mode slide: the mark ("icon_draft_box_unselect",
// selected "icon_draft_box_select") sits right of the content view, which slides 50 points left
// (with a spring the first time) while the row is in edit mode.
class TVQGamePersonalCollectionsSelection {
 public:
  // The room the mark takes at the row's right in edit mode: the content view is that much
  // narrower and the row lays itself out in what is left, nothing of it cut.
  static constexpr double kMarkRoom = 50;

  void install(ui::TableViewCell& cell);
  void setChoosed(bool choosed);
  bool choosed() const { return choosed_; }
  // Places the mark (`frame` in the cell's content view); entering edit mode, the content's
  // right edge springs in to the room left beside the mark.
  void layout(ui::TableViewCell& cell, const ui::Rect& frame);
  void leaveEditing() { hasAdjusted_ = false; }
  const std::shared_ptr<ui::Button>& button() const { return button_; }

 private:
  std::shared_ptr<ui::Button> button_;
  bool choosed_ = false;
  bool hasAdjusted_ = false;
};

// A row of `CellBase` with the selection mark and the choosing of the row protocol.
template <class CellBase>
class TVQGamePersonalSelectableCell : public CellBase, public TVQGamePersonalMyCollectionsTableViewCellProtocol {
 public:
  using CellBase::CellBase;
  void setupIndexPath(const ui::IndexPath& indexPath) override { indexPath_ = indexPath; }
  void setChoosed() override { selection_.setChoosed(true); }
  void unChoose() override { selection_.setChoosed(false); }
  bool isChoosed() const override { return selection_.choosed(); }
  void setEditing(bool editing, bool animated = false) override {
    if (!editing) selection_.leaveEditing();
    CellBase::setEditing(editing, animated);
  }
  const std::shared_ptr<ui::Button>& selectionButton() const { return selection_.button(); }

 protected:
  double accessoryWidth() const override {
    return CellBase::accessoryWidth() + (this->isEditing() ? TVQGamePersonalCollectionsSelection::kMarkRoom : 0);
  }
  ui::IndexPath indexPath_;
  TVQGamePersonalCollectionsSelection selection_;
};

class TVQGamePersonalMyChannelCollectionsCell : public TVQGamePersonalSelectableCell<TVQGameHotChannelTableViewCell> {
 public:
  explicit TVQGamePersonalMyChannelCollectionsCell(std::string reuseIdentifier = {});
  void setupModel(const std::shared_ptr<JSONModel>& model) override;
  void layoutSubviews() override;
  // "热度 %@" with the clicks, "99999+" past 99999.
  static std::string heatText(const ModelValue& clicks);
};

class TVQGamePersonalMyTweetCollectionsCell : public TVQGamePersonalSelectableCell<TVQGameChannelTweetTableViewCell> {
 public:
  explicit TVQGamePersonalMyTweetCollectionsCell(std::string reuseIdentifier = {});
  void setupModel(const std::shared_ptr<JSONModel>& model) override;
  void layoutSubviews() override;
  void setUp() override;

 protected:
  double layoutNarrowing() const override { return isEditing() ? TVQGamePersonalCollectionsSelection::kMarkRoom : 0; }
};

// The editable list base of the bookmark pages.
class TVQGamePersonalMyCollectionsTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  static constexpr const char* kCellIdentifier = "MyCollectionsCellIdentifier";
  static constexpr double kDeleteBarHeight = 40;
  ~TVQGamePersonalMyCollectionsTableViewController() override;

  bool shouldChooseItem() const { return shouldChooseItem_; }
  void setShouldChooseItem(bool choose);
  // The selected rows' models, in the order they were chosen.
  std::vector<std::shared_ptr<JSONModel>>& selectedItemsArray() { return selected_; }
  std::string requestType;
  // The bookmark id of a row's model ("" for none), and those of the selected rows joined by ",".
  virtual std::string markIdOf(const JSONModel& model) const { (void)model; return {}; }
  std::string markIdString() const;
  std::shared_ptr<JSONModel> itemAt(long row) const;
  const std::shared_ptr<ui::Button>& deleteButton();
  void deleteButtonClicked();
  // Takes the selected bookmarks off on the server.
  virtual void deleteOperation();
  void clearAllDataSource() {}

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

 protected:
  // The row cell the subclass shows.
  virtual ui::TableViewCellPtr makeCell() const = 0;
  virtual void prepareCell(ui::TableViewCell& cell) { (void)cell; }
  // Loads the page of the bookmarks of `requestType`, `count` to a page.
  void loadBookmarks(int count);
  void removeItem(const JSONModel* model);

 private:
  bool shouldChooseItem_ = false;
  std::vector<std::shared_ptr<JSONModel>> selected_;
  std::shared_ptr<ui::Button> deleteButton_;
};

class TVQGamePersonalMyChannelCollectionsTableViewController : public TVQGamePersonalMyCollectionsTableViewController,
                                                               public TVQGameChannelDetailTableViewControllerDelegate {
 public:
  TVQGamePersonalMyChannelCollectionsTableViewController();
  void viewDidLoad() override;
  void loadDataSource() override;
  std::string markIdOf(const JSONModel& model) const override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didUnmarkChannelItem(const std::shared_ptr<TVQGameChannelItem>& item) override;

 protected:
  ui::TableViewCellPtr makeCell() const override;
};

class TVQGamePersonalMyTweetCollectionsTableViewController : public TVQGamePersonalMyCollectionsTableViewController,
                                                             public TVQGameChannelTweetTableViewCellDelegate,
                                                             public TVQGameTweetDetailTableViewControllerDelegate {
 public:
  TVQGamePersonalMyTweetCollectionsTableViewController();
  void viewDidLoad() override;
  void loadDataSource() override;
  std::string markIdOf(const JSONModel& model) const override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didUnmarkFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;
  void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) override;

 protected:
  ui::TableViewCellPtr makeCell() const override;
  void prepareCell(ui::TableViewCell& cell) override;
};

class TVQGamePersonalMyCollectionsPagerController : public TVQBasePagerTabViewController {
 public:
  TVQGamePersonalMyCollectionsPagerController();
  ~TVQGamePersonalMyCollectionsPagerController() override;
  const std::shared_ptr<ui::BarButtonItem>& rightItem() const { return right_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::vector<ui::ViewControllerPtr> childViewControllersForPagerTabStrip(ui::PagerTabStripViewController&) override;
  void updateIndicatorToViewController(ui::PagerTabStripViewController& pager, const ui::ViewControllerPtr& to,
                                       const ui::ViewControllerPtr& from) override;
  void rightBarButtonClicked();
  // A page's delete ended: the button shows "完成" while the page shown is choosing, else "编辑".
  void subControllerDidDeleteOperation();
  void selectedIndexChanged(size_t index);

 private:
  std::shared_ptr<TVQGamePersonalMyCollectionsTableViewController> pageAt(size_t index) const;
  std::shared_ptr<ui::BarButtonItem> right_;
};
