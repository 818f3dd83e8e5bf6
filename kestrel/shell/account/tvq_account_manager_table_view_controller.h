#pragma once
// The account management page: the game accounts bound on this device with a check mark on the
// current one, a tap switches to an account, a swipe deletes any account but the current one,
// and the last row adds an account through the login screen (its row:
// kestrel/shell/views/tvq_account_manager_table_view_cell.h).
#include <memory>
#include <vector>

#include "kestrel/shell/views/tvq_account_manager_table_view_cell.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameChannelUserProfileChannelUserInfoModel;
class TVQAccountManagerTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  using UserPtr = std::shared_ptr<TVQGameChannelUserProfileChannelUserInfoModel>;

  TVQAccountManagerTableViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;

  long numberOfRowsInSection(ui::TableView&, long) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  bool canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                          const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void nvigationToAddAccount();

  const std::vector<UserPtr>& users() const { return users_; }

 private:
  std::vector<UserPtr> users_;
};
