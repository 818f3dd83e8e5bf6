/*
 * Lists the stored game accounts, with one extra last row for adding an account. Rows come from
 * users_, a copy of the account manager's list taken in loadDataSource, so every later change made
 * here must update users_ and the manager together. Choosing another account switches the current
 * user asynchronously behind a loading HUD. Swiping deletes a user that is not current, together
 * with its session. The add row opens login and starts a pull-down refresh if the login succeeds.
 */
#include "kestrel/shell/account/tvq_account_manager_table_view_controller.h"

#include "kestrel/accounts/tvq_game_user_account_manager.h"
#include "kestrel/core/missions/tvq_task_manager.h"
#include "kestrel/core/models/community_models.h"
#include "kestrel/core/skin/skin_views.h"
#include "kestrel/core/skin/theme_colors.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/security/manager/tvq_auth_token_manager.h"
#include "kestrel/shell/login/tvq_login_view_controller.h"
#include "kestrel/uikit/hud/controller_hud.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"

TVQAccountManagerTableViewController::TVQAccountManagerTableViewController() { loadMoreRefreshed = false; }

void TVQAccountManagerTableViewController::viewDidLoad() {
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  setEdgesForExtendedLayout(0);
  setTitle("帐号管理");
  auto table = tableView();
  table->setTableFooterView(std::make_shared<ui::View>());
  table->registerClass<TVQAccountManagerTableViewCell>(TVQAccountManagerTableViewCell::kReuseIdentifier);
  // The first load runs after the cell class is registered, so the first cell requests can be
  // dequeued.
  loadDataSource();
}

void TVQAccountManagerTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false, animated);
    navigation->view()->setBackgroundColor(ui::Color::white());
  }
}

void TVQAccountManagerTableViewController::loadDataSource() {
  // Takes the manager's list as it stands now. The refresh indicator is ended whether or not a
  // pull started the load.
  users_ = TVQGameUserAccountManager::sharedUserAccountManager()->usersArray();
  tableView()->reloadData();
  endPullDownRefreshing();
}

long TVQAccountManagerTableViewController::numberOfRowsInSection(ui::TableView&, long) {
  // The row at index users_.size() is the add row: three users give account rows 0–2 and the add
  // row at 3.
  return static_cast<long>(users_.size()) + 1;
}

std::optional<double> TVQAccountManagerTableViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                    const ui::IndexPath&) {
  return TVQAccountManagerTableViewCell::kRowHeight;
}

ui::TableViewCellPtr TVQAccountManagerTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<TVQAccountManagerTableViewCell>(
      table.dequeueReusableCell(TVQAccountManagerTableViewCell::kReuseIdentifier, indexPath));
  // A fresh cell is made when dequeueing returns nothing or a cell of another class.
  // setEditing(false) clears any editing state a reused cell still carries.
  if (!cell) cell = std::make_shared<TVQAccountManagerTableViewCell>();
  cell->setEditing(false);
  // Both this check and the ones below use >= users_.size() to pick out the add row.
  if (indexPath.row >= static_cast<long>(users_.size())) {
    cell->updateAddAccount();
  } else {
    cell->setupItem(std::any(users_[indexPath.row]), indexPath);
  }
  return cell;
}

bool TVQAccountManagerTableViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (indexPath.row >= static_cast<long>(users_.size())) return false;
  // Neither the add row nor the current account can be swiped for deletion.
  return !TVQAccountManagerTableViewCell::isCurrentAccount(users_[indexPath.row]);
}

void TVQAccountManagerTableViewController::commitEditingStyle(ui::TableView& table,
                                                              ui::TableViewCellEditingStyle style,
                                                              const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  // The same guards are checked again here, so no out-of-range index and no current user reaches
  // deleteUser.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(users_.size())) return;
  auto user = users_[indexPath.row];
  if (TVQAccountManagerTableViewCell::isCurrentAccount(user)) return;
  TVQGameUserAccountManager::sharedUserAccountManager()->deleteUser(user);
  TVQAuthTokenManager::sharedManager()->removeSesstionIDWithAccount(TVQAccountManagerTableViewCell::accountOf(user));
  // users_ is erased before deleteRows, so the row count the table asks for already reflects the
  // removal.
  users_.erase(users_.begin() + indexPath.row);
  table.deleteRows({indexPath}, ui::TableViewRowAnimation::Fade);
  TVQGameStaticsManager::sharedManager()->event("MYID_DEL");
}

void TVQAccountManagerTableViewController::didSelectRowAtIndexPath(ui::TableView& table,
                                                                   const ui::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row >= static_cast<long>(users_.size())) {
    TVQGameStaticsManager::sharedManager()->event("ADD_ID_CLICK_COUNT");
    nvigationToAddAccount();
    return;
  }
  // The account already current is chosen by nothing: no switch, no login mission.
  auto current = TVQGameUserAccountManager::sharedUserAccountManager()->currentUser();
  const auto& user = users_[static_cast<size_t>(indexPath.row)];
  // A null entry is also ignored. Accounts are compared by their account field, not by pointer.
  if (!user || (current && current->account == user->account)) return;
  UIViewControllerAdditions::startLoadingHUDWithText(*this, "切换中...", true);
  std::weak_ptr<TVQAccountManagerTableViewController> weak =
      std::static_pointer_cast<TVQAccountManagerTableViewController>(shared_from_this());
  TVQGameUserAccountManager::sharedUserAccountManager()->switchCurrentUser(user, [weak](bool ok) {
    // The login mission runs on success even when the controller has already gone, because it
    // comes before the weak lock.
    if (ok) TVQTaskManager::doTaskWithActionName("custom_dunmarsh_login");
    auto self = weak.lock();
    if (!self) return;
    if (ok) {
      // On success, the session ID for the new current user is reloaded and the rows are redrawn.
      // The HUD is stopped on both success and failure; a failure leaves the table unchanged.
      TVQAuthTokenManager::sharedManager()->reloadCurrentSesstionID();
      self->tableView()->reloadData();
      TVQGameStaticsManager::sharedManager()->event("MYID_EXChange");
    }
    UIViewControllerAdditions::stopLoadingHUD(*self);
  });
}

void TVQAccountManagerTableViewController::nvigationToAddAccount() {
  std::weak_ptr<TVQAccountManagerTableViewController> weak =
      std::static_pointer_cast<TVQAccountManagerTableViewController>(shared_from_this());
  TVQLoginViewController::showLogin(
      std::static_pointer_cast<ui::ViewController>(shared_from_this()),
      [weak](bool logined) {
        auto self = weak.lock();
        if (!self || !logined) return;
        // A cancelled or failed login does nothing. A successful one starts the pull-down refresh
        // from this controller.
        self->startPullDownRefreshing();
      },
      true);
}
