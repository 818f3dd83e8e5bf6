#pragma once
// A user's posts, 10 to a page: the player's own ("我的帖子", from the personal centre) or, with a
// uid, any user's (from that user's profile, under the profile's title). A row opens the post;
// a post deleted there leaves the list. Main thread.
#include <memory>
#include <string>

#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/views/post_cell_actions.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameFeedItem;

class TVQGameChannelMyDisscussionTableViewController : public TVQBasePullDownRefreshTableViewController,
                                                       public TVQGameChannelTweetTableViewCellDelegate,
                                                       public TVQGameTweetDetailTableViewControllerDelegate {
 public:
  static constexpr const char* kCellIdentifier = "TVQGameChannelMyDiscussionTableViewCell";
  static std::shared_ptr<TVQGameChannelMyDisscussionTableViewController> initWithUid(const std::string& uid);
  TVQGameChannelMyDisscussionTableViewController();

  std::string uid;  // empty: the current player's
  std::shared_ptr<TVQGameFeedItem> postAt(long row) const;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  void didDeleteFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;
  void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) override;
};

// Registers the posts list by its class name (once per process).
void registerMyDiscussionPage();
