#pragma once
// "收到的赞": the likes other players gave the player's posts and comments, 10 to a page. A tap on
// the author's picture opens the author's profile; a tap on the row marks the like read and
// opens the post. Main thread.
#include <memory>

#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameCommunityAppreciationCellModel;

class TVQGameCommunityAppreciationsToMeTableViewController : public TVQBasePullDownRefreshTableViewController {
 public:
  static constexpr const char* kCellIdentifier = "TVQGameCommunityAppreciationCell";
  TVQGameCommunityAppreciationsToMeTableViewController();
  std::shared_ptr<TVQGameCommunityAppreciationCellModel> likeAt(long row) const;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void clearAllDataSource() {}
};
