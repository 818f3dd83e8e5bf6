#pragma once
// The page of one channel: the header (cover, name, description, counts, bookmark), the switch
// between the latest ("看帖") and the hot ("热帖") posts, and one table with the announcements
// (row 0), the pinned posts (row 1) and the shown feed's posts (row 2 on). Each feed keeps its
// own page, anchor ("max_id" of its last first page), list and scroll position.
//
// The router knows the page as ::TVQGameChannelDetailTableViewController (route_targets.h) and
// creates it by that name; this is the page. A reply for a feed or page that is no longer the
// one asked last is dropped; a failed page leaves paging open. Main thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/community/channel/channel_detail_views.h"
#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/refresh/refresh_control.h"
#include "kestrel/uikit/refresh/vr_refresh_header_view.h"
#include "platform/ui/table/table_view.h"

class TVQGameChannelDetailItem;
class TVQGameGameDetailItem;
class TVQGameListHttpResponseResult;
namespace base {
struct Notification;
}

namespace community {

class TVQGameChannelDetailTableViewController : public ::TVQGameChannelDetailTableViewController,
                                                public TVQGameDetailTabTarget,
                                                public ui::TableViewDataSource,
                                                public ui::TableViewDelegate,
                                                public ChannelHeaderViewCellDelegate,
                                                public TVQGameAnnounceCellDelegate,
                                                public TVQGameTopCellDelegate,
                                                public TVQGameChannelTweetTableViewCellDelegate,
                                                public TVQGameTweetDetailTableViewControllerDelegate {
 public:
  static constexpr double kMenuTopEmbedded = 36;
  static constexpr const char* kFeedCellIdentifier = "TVQGameChannelTweetTableViewCellIdentifier";
  static constexpr const char* kNoMoreMessage = "没有数据了";

  TVQGameChannelDetailTableViewController();
  ~TVQGameChannelDetailTableViewController() override;

  // Embedded in a game's page: set before the view loads.
  std::shared_ptr<TVQGameGameDetailItem> gameDetailItem;
  bool shouldCutBottom = false;
  void showInGameDetail(std::shared_ptr<TVQGameGameDetailItem> detail) override {
    gameDetailItem = std::move(detail);
    shouldCutBottom = true;
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void loadDataSource();
  void startPullDownRefreshing();
  void loadMore();
  // The header's refresh ends; one load-more step ends; the list says it has ended.
  void endPullDownRefreshing();
  void endLoadMoreRefreshing();
  void endMoreOverWithMessage(const std::string& message);
  // The shown feed's first page, its header spinning over the list until it comes.
  void refreshInView();
  void didUpdateTweetSuccess(const base::Notification& notification);
  // Index 0 the latest feed, 1 the hot feed.
  void switchToFeed(long index);
  void showEmptyNoticeView();
  void hideEmptyNoticeView();
  void configNavigationBarWithChnanel(const std::shared_ptr<TVQGameChannelDetailItem>& item);
  void shareAction();
  void postMessageClicked();
  void didFavoriteClicked(bool selected) override;
  void navigationToTweetDetailWithFeedItem(const std::shared_ptr<TVQGameFeedItem>& item);
  // An announcement or a pinned post tapped: its post opens.
  void announceCellDidClicked(const std::shared_ptr<TVQGameFeedItem>& announcement) override;
  void topCellDidClicked(const std::shared_ptr<TVQGameFeedItem>& post) override;
  void backClicked();
  // Post detail callbacks (the page opens a post's page as its delegate): a deleted post leaves
  // the shown list, a post whose counts changed shows them again.
  void didDeleteFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;
  void didReloadFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;

  bool isHotFeedChannel() const { return isHot_; }
  const TVQGameFeedItems& dataSource() const { return isHot_ ? hot_.items : normal_.items; }
  const TVQGameFeedItems& normalDataSource() const { return normal_.items; }
  const TVQGameFeedItems& hotDataSource() const { return hot_.items; }
  long normalCurrentPage() const { return normal_.page; }
  long hotCurrentPage() const { return hot_.page; }
  std::shared_ptr<TVQGameChannelDetailItem> normalChannelDetailItem() const { return normal_.detail; }
  std::shared_ptr<TVQGameChannelDetailItem> hotChannelDetailItem() const { return hot_.detail; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ChannelHeaderView>& channelHeaderView() const { return header_; }
  const std::shared_ptr<TVQGameChannelMenuView>& menu() const { return menu_; }
  const std::shared_ptr<ui::View>& menuView() const { return menuView_; }
  const std::shared_ptr<ui::View>& emptyNoticeView() const { return emptyNotice_; }
  const std::shared_ptr<RefreshControl>& loadMoreControl() const { return loadMoreControl_; }
  std::shared_ptr<VRRefreshHeaderView> refreshHeader() const { return refreshHeader_; }
  // Row 0's and row 1's heights for the shown feed.
  double announcementRowHeight() const;
  double topRowHeight() const;

  // ---- Table -------------------------------------------------------------------------------
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(dataSource().size()) + 2; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return 45; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) override;

 private:
  struct Feed {
    TVQGameFeedItems items;
    std::shared_ptr<TVQGameChannelDetailItem> detail;
    long page = 0;
    ui::Point offset;
    long long stamp = 0;  // the latest request; older replies are dropped
    bool failed = false;  // its last load failed
    bool ended = false;   // its list has come to its end
    long long loadingMore = 0;  // the request of its load-more step under way (0: none)
  };
  // The one load-more control shows the shown feed's paging: ended, a step still out (its reply
  // ends it, whatever became of the request: dropped for a newer load or come while the other
  // feed was shown), or open.
  void showPagingState();
  // Over a feed without posts: the network-failure view (a tap loads it again) when its last load
  // failed, else the empty notice; nothing over one with posts.
  void showFeedState(const Feed& feed);
  Feed& shown() { return isHot_ ? hot_ : normal_; }
  std::shared_ptr<TVQGameChannelDetailItem> shownDetail() const { return isHot_ ? hot_.detail : normal_.detail; }
  void loadFeed(bool hot);
  void handleReply(bool hot, long page, long long stamp, const std::shared_ptr<TVQGameListHttpResponseResult>& result);
  std::shared_ptr<TVQGameFeedItem> postAtRow(long row) const;
  bool embedded() const { return gameDetailItem != nullptr; }
  void placeMenu(double y);

  bool isHot_ = false;
  Feed normal_, hot_;
  long long requests_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ChannelHeaderView> header_;
  std::shared_ptr<TVQGameChannelMenuView> menu_;
  std::shared_ptr<ui::View> menuView_, emptyNotice_;
  std::shared_ptr<VRRefreshHeaderView> refreshHeader_;
  std::shared_ptr<RefreshControl> loadMoreControl_;
};

}  // namespace community
