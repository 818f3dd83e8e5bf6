#pragma once
// "我", an earlier form of the personal tab that nothing opens: the current account as one row
// above a three-column grid of eight personal pages. Like the current tab it checks the unread
// messages, comments and likes at once and every 15 seconds; the unread marks are dots on the
// grid items "我的消息", "我的评论" and "我的赞" and the tab's red dot. Main thread.
#include <map>
#include <memory>
#include <string>

#include "kestrel/games/views/tvq_game_tool_menu_view.h"
#include "kestrel/personal/messages/tvq_game_message_table_view_controller.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

namespace base {
class Timer;
}
namespace ui {
class TabBarController;
}

class TVQGamePersonalViewController : public TVQBasePullDownRefreshTableViewController,
                                      public TVQToolItemMenuViewDelegate,
                                      public TVQGameMessageTableViewControllerDelegate {
 public:
  static constexpr const char* kClassName = "TVQGamePersonalViewController";
  static constexpr double kPollInterval = 15;
  static constexpr double kTokenCheckDelay = 1;
  static constexpr long kPersonalTabIndex = 3;
  static constexpr long kCommentsItem = 3, kLikesItem = 4, kMessagesItem = 5;

  // The page as made by name: titled, its token check scheduled and its poll started.
  static std::shared_ptr<TVQGamePersonalViewController> make();
  TVQGamePersonalViewController();
  ~TVQGamePersonalViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void loadDataSource() override;

  const std::shared_ptr<TVQToolItemMenuView>& toolItemMenuView();
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

  void checkToken();
  void checkNewMessages();
  void draftBoxAction();
  void navigationToSetting();
  void navigationPersonalInfo();
  void navigationToMessage();
  void setGridItemViewShowAlertDot(bool show, long index);
  void setTabBarItemViewShowAlertDot(bool show, long index);
  void hideAlertDotAtItemIndex(long index);
  // Whether the grid item shows its dot.
  bool gridItemShowsDot(long index);

  void toolItemDidSelected(const std::shared_ptr<TVQToolItem>& item, long index) override;
  void didDirectionToLevelOneSerialNumber(long long levelOne, long long levelTwo,
                                          TVQGameMessageTableViewController& list) override;

  // One row: the account cell for the current user, or for nobody (its tap runs the login gate).
  long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 92; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 20; }
  ui::ViewPtr viewForFooterInSection(ui::TableView&, long) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void init();
  std::weak_ptr<TVQGamePersonalViewController> weakSelf();
  std::shared_ptr<ui::TabBarController> personalTabBar() const;
  void openPersonalPage(const std::string& className, bool loginGate);
  // Whether the grid item was tapped after the check numbered `check` had started: that
  // check's reply is older than the tap and must not mark the item again.
  bool tappedSinceCheck(unsigned check, long index) const;

  std::shared_ptr<TVQToolItemMenuView> toolItemMenuView_;
  unsigned checksStarted_ = 0;
  std::map<long, unsigned> lastCheckBeforeTap_;  // grid item -> checks started before its last tap
  std::string marksAccount_;  // the account the grid's marks were counted for ("" nobody)
  std::shared_ptr<base::Timer> timer_;
};

// Registers the two older personal pages by class name (once per process); nothing opens them.
void registerOlderPersonalPages();
