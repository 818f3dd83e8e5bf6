#pragma once
// The server-opening reminder's settings "开服提醒设置": the flagship game's zones on the left,
// the servers of the selected zone on the right, and a header with the player's chosen server
// and its state. A tap on a server chooses it (the server already chosen, or a second tap while a
// choice comes to the header, sends nothing; the zone whose servers show asks nothing either); a
// failed read keeps what the screen shows, and the selected zone's servers that failed with none
// shown leave the network-failure view over their column. The bell in the navigation bar switches the
// opening notice, and the app's push subscription follows the switch (only with a chosen
// server, whose zone and game make the topic). While a state reads "0" the screen asks again
// every 5 seconds, and only while it is shown. A server list of a zone that is no longer
// selected is dropped, and so is a notice fetched before the player's latest bell toggle (or
// while one was on its way). The chosen server and the bell are the current account's: shown
// again for another account the screen asks them again for it, and an answer asked for another
// account than the current one changes neither them nor the device's push tags. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/core/helpers/request_gate.h"
#include "kestrel/uikit/controllers/tvq_base_view_controller.h"
#include "platform/ui/table/table_view.h"
#include "platform/ui/table/table_view_cell.h"

class TVQGameNoticeStatus;
class TVQGameServerItem;
class TVQGameUserServerItem;
class TVQGameZoneServerItem;
namespace base {
class Timer;
}
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class Label;
}  // namespace ui

// A zone row: its name, a mark while selected.
class TVQGameZoneCellTableViewCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  static double cellHeight() { return 45; }
  void awakeFromNib() override;
  void setGameZone(const std::shared_ptr<TVQGameZoneServerItem>& zone, bool selected);
  std::shared_ptr<ui::Label> name;
  ui::ViewPtr redLine;
  ui::ViewPtr separatorLine;
};

// A server row: its name and its state.
class TVQGameServerTableViewCell : public ui::TableViewCell {
 public:
  using ui::TableViewCell::TableViewCell;
  static double cellHeight() { return 45; }
  void awakeFromNib() override;
  void setGameServer(const std::shared_ptr<TVQGameServerItem>& server);
  std::shared_ptr<ui::Label> name;
  std::shared_ptr<ui::Label> status;
};

class TVQSeverReminderViewController : public TVQBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
 public:
  static constexpr const char* kNibName = "TVQSeverReminderViewController";
  static constexpr const char* kTitle = "开服提醒设置";
  static constexpr double kRefreshInterval = 5;
  static constexpr double kHeaderHeight = 64;

  // A state's text and colour ("RRGGBB", empty for black) in the list, or in the header.
  struct StateLook {
    std::string text;
    std::string colour;
  };
  static StateLook stateLook(long long code, bool header);
  static StateLook stateLookOf(const std::string& status, bool header);

  TVQSeverReminderViewController();
  ~TVQSeverReminderViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  // Shown again for another account: the former account's server and bell go, and the new
  // account's are asked for.
  void reloadForAccount() override;

  void requestZoneList();
  // The servers of a zone. A player's request shows the loading HUD until its own reply; the
  // refresh's (`inBackground`) shows nothing, neither a HUD nor a failure's message. `pass` (the
  // zone row's) is held until the reply. With none of the selected zone's servers shown, a list
  // that failed shows the network-failure view over their column, whose tap asks again.
  void requestServerList(const std::shared_ptr<TVQGameZoneServerItem>& zone, bool inBackground = false,
                         RequestGate::Pass pass = {});
  void requestUserGameServer() { requestUserGameServer(true); }
  // The chosen server, then the notice. `pass` (a server row's, whose choice asked) is held until
  // the chosen server's answer. A read that failed keeps the server and the bell shown.
  void requestUserGameServer(bool showIndicator, RequestGate::Pass pass = {});
  void startLoadUserGameServer();
  void setUserServerItem(const std::shared_ptr<TVQGameUserServerItem>& item);
  // The bell as the status says; `withTags` keeps the push tags to it too (a toggle's reply has
  // already set them, shown or not).
  void setUserNoticeStatus(const std::shared_ptr<TVQGameNoticeStatus>& status, bool withTags = true);
  void refresh();
  void rightButtonClick();

  const std::vector<std::shared_ptr<TVQGameZoneServerItem>>& gameZoneArray() const { return gameZoneArray_; }
  const std::vector<std::shared_ptr<TVQGameServerItem>>& gameServerArray() const { return gameServerArray_; }
  long selectedIndex() const { return selectedIndex_; }
  const std::shared_ptr<TVQGameUserServerItem>& userServerItem() const { return userServerItem_; }
  const std::shared_ptr<TVQGameNoticeStatus>& noticeStatus() const { return noticeStatus_; }
  // The refresh timer while it runs.
  const std::shared_ptr<base::Timer>& timer() const { return timer_; }

  // The parts of the layout.
  ui::ViewPtr headerView, selectedView;
  std::shared_ptr<ui::Label> noSelectedLabel, name, status;
  std::shared_ptr<ui::TableView> zoneTableView, serverTableView;
  std::shared_ptr<ui::ActivityIndicatorView> userGameServerLoading, zoneListLoading, serverListLoading;

  long numberOfRowsInSection(ui::TableView& table, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<TVQSeverReminderViewController> self();
  // The zone id at selectedIndex, or none.
  std::optional<std::string> selectedZoneID() const;
  // The network-failure view over the server column while the selected zone's servers failed
  // and none show.
  void showServerListState();
  void startTimer();
  void stopTimer();

  std::vector<std::shared_ptr<TVQGameZoneServerItem>> gameZoneArray_;
  std::vector<std::shared_ptr<TVQGameServerItem>> gameServerArray_;
  long selectedIndex_ = 0;
  std::shared_ptr<TVQGameUserServerItem> userServerItem_;
  std::shared_ptr<TVQGameNoticeStatus> noticeStatus_;
  // The bell in the bar while a notice is shown (one button for the page's notices).
  std::shared_ptr<ui::BarButtonItem> bell_;
  std::shared_ptr<base::Timer> timer_;
  // The server list requests made so far, and the one whose loading HUD is up (0: none).
  long serverListRequests_ = 0, serverListShowingHUD_ = 0;
  // The zone whose servers gameServerArray holds, and whether the selected zone's last list failed.
  std::string serversZoneID_;
  bool serverListFailed_ = false;
  // The bell toggles sent so far, and those still waiting for their replies: a notice fetched
  // before the latest toggle (or while one was on its way) is not applied.
  long noticeToggles_ = 0, noticeTogglesOut_ = 0;
  // The chosen-server requests made so far: only the latest one's server and notice apply.
  long userServerRequests_ = 0;
};

// The layouts of the screen and its two rows.
void registerServerReminderNibs();
