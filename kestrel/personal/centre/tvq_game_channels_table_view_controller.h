#pragma once
// One page of "我的频道": the channels the player joined (tab item "eventID" not 0) or created
// ("eventID" 0), 90-point rows without the bookmark button; a row opens the channel. Main thread.
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameChannelItem;

class TVQGameChannelsTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  static constexpr double kRowHeight = 90;
  static constexpr const char* kEndMessage = "没有数据了";
  TVQGameChannelsTableViewController();
  // Whether the page lists the joined channels (its tab item's eventId read as an integer).
  bool listsJoinedChannels() const;
  std::shared_ptr<TVQGameChannelItem> channelAt(long row) const;

  void viewDidLoad() override;
  void loadDataSource() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void clearAllDataSource() {}
};
