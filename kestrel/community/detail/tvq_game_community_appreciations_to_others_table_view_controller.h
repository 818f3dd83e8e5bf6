#pragma once
// The likes the player gave, 20 notices to a page: a tap on a notice opens the liked post, a
// tap on the avatar the profile of the liked thing's author. The personal centre's likes pager
// shows it as its second tab, created by class name. When the player withdraws a like on a post
// or a comment (on the post page opened from here, or anywhere, that page there or gone), the
// list asks again for every page shown so far in one request.
// Main thread.
#include <memory>
#include <vector>

#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"

class TVQGameCommunityAppreciationCellModel;

class TVQGameCommunityAppreciationsToOthersTableViewController
    : public TVQBasePullDownRefreshTableViewController,
      public TVQGameTweetDetailTableViewControllerDelegate,
      public BasePagerProtocol {
 public:
  static constexpr long kNoticesPerPage = 20;
  static constexpr const char* kNoMoreMessage = "没有更多数据了";

  TVQGameCommunityAppreciationsToOthersTableViewController();

  // YES asks the next load for every page shown so far in one request.
  bool shouldReloadData = false;
  std::vector<std::shared_ptr<TVQGameCommunityAppreciationCellModel>> notices() const;

  std::shared_ptr<TVQGameTabItem> tabItem() const override { return tabItem_; }
  void setTabItem(std::shared_ptr<TVQGameTabItem> item) override { tabItem_ = std::move(item); }
  // The pager's clear-all: the list keeps its rows.
  void clearAllDataSource() {}

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void loadDataSource() override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  // The post page opened from here withdrew a like on the post or on one of its comments.
  void didCancelDiggingATweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;
  void didCancelDiggingACommentInTweetWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;

 private:
  std::shared_ptr<TVQGameCommunityAppreciationCellModel> noticeAt(long row) const;
  // Every page shown asked again in one request, as a new generation of the list (a load-more
  // still out then adds nothing); nothing while such a reload of this generation is out.
  void reloadEverythingShown();
  long long reloadingGeneration_ = -1;
  std::shared_ptr<TVQGameTabItem> tabItem_;
};

// Registers the list by its class name and its row's layout file (once per process).
void registerLikesGivenPage();
