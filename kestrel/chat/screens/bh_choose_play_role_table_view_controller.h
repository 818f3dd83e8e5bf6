#pragma once
// The role chooser: the roles of the game's first server from the chat role list; a row names
// the chosen role to the chat server ("set_account_name", the session opened again first when it
// was lost) and opens the game-role pager. While a name is out, the rows send nothing and a
// spinner turns; a failure says so. A role list that fails is said, and with no role shown the
// network-failure view loads it again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/table/table_view.h"

class TVQGameServerListItem;

// A role row (nib "BHPlayRoleCell"): the role's name over its server's name.
class BHPlayRoleCell : public BaseTableViewCell {
 public:
  static constexpr const char* kNibName = "BHPlayRoleCell";
  static constexpr const char* kIdentifier = "BHPlayRoleCellIdentifier";
  using BaseTableViewCell::BaseTableViewCell;
  static void registerNib();

  std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
  std::shared_ptr<ui::Label> serverLabel() const { return serverLabel_.lock(); }
  void setOutlets(const std::shared_ptr<ui::Label>& name, const std::shared_ptr<ui::Label>& server) {
    nameLabel_ = name;
    serverLabel_ = server;
  }
  void awakeFromNib() override;
  // The item is the server (std::shared_ptr<TVQGameServerListItem>); the row picks its role.
  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;

 private:
  std::weak_ptr<ui::Label> nameLabel_, serverLabel_;
};

class BHChoosePlayRoleTableViewController : public TVQBaseViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 72;
  void viewDidLoad() override;
  void configNavBar();
  void loadDataSource();

  // Built on first read.
  const std::shared_ptr<ui::TableView>& tableView();
  const std::vector<std::shared_ptr<TVQGameServerListItem>>& dataSource() const { return dataSource_; }
  const std::shared_ptr<TVQGameServerListItem>& roleListItem() const { return roleListItem_; }

  long numberOfSections(ui::TableView&) override { return 1; }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<TVQGameServerListItem>> dataSource_;
  std::shared_ptr<TVQGameServerListItem> roleListItem_;
};

// What a role-list reply holds: the servers when "ret" is "ok"; otherwise the "ret" text to
// show (empty when there is nothing to show).
struct ChatRoleListReply {
  std::vector<std::shared_ptr<TVQGameServerListItem>> servers;
  std::string refusal;
  bool ok = false;
};
ChatRoleListReply readChatRoleListReply(const std::optional<nlohmann::json>& reply);
