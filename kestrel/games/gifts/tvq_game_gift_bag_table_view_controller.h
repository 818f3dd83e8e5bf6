#pragma once
// A game's gift bags (the game page's "gameCard" tab): one row per bag with its title, the
// codes left, its contents and a claim button; a row opens the bag's detail page. A claim
// takes a code for the current account (the login first when there is none) and shows the
// success overlay (showGetCodeSuccessAlertView); while a claim is out, the claim buttons send
// nothing; a claim the server refuses reads the rows again, as a claim that succeeds does.
// "notificaiton_reload_datasource" (posted after a claim elsewhere, user info {"item": the bag})
// updates the list's entry of the same bag, found by its id, and reads the rows again: a load
// asked before that claim shows it no more. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/cells/base_cells.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "platform/base/notification_center.h"

class TVQGameGameGiftBagItem;
class TVQGameGiftBagTableViewCell;
class TVQGameTabItem;

inline constexpr const char* kGiftBagReloadNotification = "notificaiton_reload_datasource";

class TVQGameGiftBagTableViewCellDelegate {
 public:
  virtual ~TVQGameGiftBagTableViewCellDelegate() = default;
  virtual void getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item,
                                           TVQGameGiftBagTableViewCell& cell, const ui::IndexPath& indexPath) = 0;
};

class TVQGameGiftBagTableViewCell : public BaseTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "TVQGameGiftBagTableViewCellIdentifier";
  static constexpr double kRowHeight = 80;
  TVQGameGiftBagTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuse = {});

  std::weak_ptr<TVQGameGiftBagTableViewCellDelegate> delegate;
  std::shared_ptr<ui::Label> titleLabel, bagCountLabel, contentLabel;
  std::shared_ptr<ui::Button> operationButton;

  void setupItem(const std::any& item, const ui::IndexPath& indexPath) override;
  void setupNormalStatus();
  void setupDisableStatus();
  void getCodeBtnClicked();
  std::shared_ptr<TVQGameGameGiftBagItem> giftBag() const;
};

class TVQGameGiftBagTableViewController : public TVQBasePullDownRefreshTableViewController,
                                          public TVQGameGiftBagTableViewCellDelegate,
                                          public BasePagerProtocol {
 public:
  static constexpr double kOverlayDuration = 2;
  explicit TVQGameGiftBagTableViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  ~TVQGameGiftBagTableViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;

  std::shared_ptr<TVQGameTabItem> tabItem() const override { return tabItem_; }
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override { tabItem_ = std::move(item); }

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void getUserActivityCodeWithItem(const std::shared_ptr<TVQGameGameGiftBagItem>& item, TVQGameGiftBagTableViewCell& cell,
                                   const ui::IndexPath& indexPath) override;

  // The full-window overlay after a claim; it goes after 2 seconds or on a tap.
  static void showGetCodeSuccessAlertView();
  static std::optional<std::string> loadToken();
  void updateCellWithItem(const base::Notification& notification);
  // Asks the rows again after a claim, as a new generation (listReplyHolds).
  void readRowsAgain();

  // The entries shown, in order.
  std::vector<std::shared_ptr<TVQGameGameGiftBagItem>> giftBags() const;
  const std::optional<ui::IndexPath>& selectedIndexPath() const { return selectedIndexPath_; }

 protected:
  // Replaces the rows with the entries of a result (nothing when it holds none).
  void showGiftBags(const std::any& dataSource);
  std::shared_ptr<TVQGameGiftBagTableViewController> self();

 private:
  std::shared_ptr<TVQGameTabItem> tabItem_;
  std::optional<ui::IndexPath> selectedIndexPath_;
  bool observing_ = false;
};

namespace GiftBagClaims {
// The key-window text HUD of a failed claim: the error's text when it has one.
void showErrorText(const std::optional<base::Error>& error);
// Whether a claim's failure is the server's refusal ("您已经领取过该礼包", "礼包已领完"), not a
// transfer that failed: the bag then is as the server holds it now, and what shows it is read
// again (its claim and its count have moved).
bool refusedByServer(const base::Error& error);
// A claim's hold: the tapped control's together with the bag's own for the current account, so
// that a bag's claim still out from its row, its detail page or a code row sends nothing again
// from any of them.
RequestGate::Pass hold(RequestGate::Pass control, const std::string& bagId);
// The two looks of a row's operation button: title and border in the theme tint, or grey.
void setupNormalStatus(ui::Button& button);
void setupDisableStatus(ui::Button& button);
}  // namespace GiftBagClaims
