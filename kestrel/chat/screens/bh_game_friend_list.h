#pragma once
// The game-role pager's friends page: friend groups that fold open and shut under a header
// with an arrow. The groups come from the app's resource "friends.plist" (JSON: an array of
// {"name", "online", "friends": [{"icon", "intro", "name", "vip"}]}).
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/uikit/controllers/bh_base_refresh_table_view_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view_cell.h"

class BGGameFriendItem {
 public:
  std::string icon, intro, name;
  bool vip = false;
  bool isVip() const { return vip; }
  static std::shared_ptr<BGGameFriendItem> friendWithDict(const nlohmann::json& dict);
  void initWithDict(const nlohmann::json& dict);
};

class BHGameFriendGroupItem {
 public:
  std::string name;
  long online = 0;
  std::vector<std::shared_ptr<BGGameFriendItem>> friends;
  bool opened = false;
  bool isOpened() const { return opened; }
  static std::shared_ptr<BHGameFriendGroupItem> friendGroupWithDict(const nlohmann::json& dict);
  void initWithDict(const nlohmann::json& dict);
};

// A friend row (nib "BHGameFriendCell"); only nameLabel is filled.
class BHGameFriendCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "BHGameFriendCell";
  static constexpr const char* kIdentifier = "BHGameFriendCellIdentifier";
  using ui::TableViewCell::TableViewCell;
  static void registerNib();
  std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_.lock(); }
  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> onlineLabel() const { return onlineLabel_.lock(); }
  void awakeFromNib() override;

 private:
  std::weak_ptr<ui::ImageView> avatarImageView_;
  std::weak_ptr<ui::Label> nameLabel_, onlineLabel_;
};

class BHGameFriendHeaderViewDelegate {
 public:
  virtual ~BHGameFriendHeaderViewDelegate() = default;
  virtual void didHeaderViewClicked() {}
};

// A group's header: the arrow only (neither the group's name nor its count shows); a tap flips
// the group open or shut and turns the arrow a quarter turn.
class BHGameFriendHeaderView : public ui::TableViewHeaderFooterView {
 public:
  static constexpr const char* kNibName = "BHGameFriendHeaderView";
  static constexpr const char* kIdentifier = "BHGameFriendHeaderViewIdentifier";
  static constexpr double kHeight = 36;
  explicit BHGameFriendHeaderView(std::string reuseIdentifier = kIdentifier);

  const std::shared_ptr<BHGameFriendGroupItem>& friendGroup() const { return friendGroup_; }
  void setFriendGroup(std::shared_ptr<BHGameFriendGroupItem> group) { friendGroup_ = std::move(group); }
  std::shared_ptr<BHGameFriendHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BHGameFriendHeaderViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ui::ImageView>& arrowBtn() const { return arrowBtn_; }
  const ui::ViewPtr& containerView() const { return containerView_; }
  void awakeFromNib() override;
  void headerViewTap();
  // Turns the arrow for the group's state.
  void showArrowForState(bool opened);

 private:
  void setupHeaderView();
  std::shared_ptr<BHGameFriendGroupItem> friendGroup_;
  std::weak_ptr<BHGameFriendHeaderViewDelegate> delegate_;
  std::shared_ptr<ui::ImageView> arrowBtn_;
  ui::ViewPtr containerView_;
  bool setUp_ = false;
};

class BHGameFriendListViewController : public BHBaseRefreshTableViewController, public BHGameFriendHeaderViewDelegate {
 public:
  static constexpr double kRowHeight = 60;
  ~BHGameFriendListViewController() override;
  void viewDidLoad() override;
  void loadDataSource();
  // The groups, in the resource's order.
  std::vector<std::shared_ptr<BHGameFriendGroupItem>> groups() const;

  long numberOfSections(ui::TableView&) override;
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView& table, long section) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return BHGameFriendHeaderView::kHeight; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
  void didHeaderViewClicked() override;

 private:
  std::shared_ptr<BHGameFriendGroupItem> groupAt(long section) const;
};
