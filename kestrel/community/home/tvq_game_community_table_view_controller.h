#pragma once
// The community tab: an activity banner, the hot channel strip and the hot posts, paged over
// the id list of the first page's reply (20 ids a page), under a navigation bar with the
// search placeholder and a menu ("换一批", "创建频道"). Every refresh asks for a new random
// token, so the server can answer each one with another batch. As the root of tab 0 it also
// dresses the tab bar and the navigation bar in the current skin.
//
// A failed page keeps what is shown and leaves paging open (only the end of the id list ends
// it). Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/community/detail/tvq_game_tweet_detail_table_view_controller.h"
#include "kestrel/community/home/community_home_views.h"
#include "kestrel/community/views/tvq_game_channel_tweet_table_view_cell.h"
#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"

class TVQGameFeedItem;
class TVQGameVideoItem;
class TVQGameSquareItem;
namespace base {
struct Notification;
}

class TVQGameCommunityTableViewController : public TVQBasePullDownRefreshTableViewController,
                                            public CycleScrollViewDataSource,
                                            public CycleScrollViewDelegate,
                                            public TVQGameChannelTweetTableViewCellDelegate,
                                            public TVQGameRecommentChannelViewDelegate,
                                            public TVQGameTweetDetailTableViewControllerDelegate {
 public:
  static constexpr long kPageSize = 20;
  static constexpr const char* kFeedCellIdentifier = "TVQGameChannelTweetTableViewCellIdentifier";
  static constexpr const char* kNoMoreMessage = "点击重新加载数据";

  TVQGameCommunityTableViewController();
  ~TVQGameCommunityTableViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void loadDataSource() override;
  void startPullDownRefreshing() override;
  void loadBannerDataSource();
  // The ids page `page` sends (joined by ","): "" on page 0, then 20 ids a page; nullopt when
  // the page would start exactly at the end of the list (paging ends there).
  static std::optional<std::string> feedIdListTextForPage(const std::vector<std::string>& ids, long long page);

  void setupTabBar();
  void setupNavBarBackgroundImage();
  void showMenu();

  const std::vector<std::shared_ptr<TVQGameFeedItem>>& tweetDataSources() const { return tweetDataSources_; }
  const std::vector<std::string>& feedIdList() const { return feedIdList_; }
  const std::vector<std::shared_ptr<TVQGameVideoItem>>& bannerDataSource() const { return bannerDataSource_; }
  const std::shared_ptr<CycleScrollView>& bannerView();
  const std::shared_ptr<TVQGameRecommentChannelView>& recomentView();
  const std::shared_ptr<TVQGameHotTweetHeaderView>& hotTweetHeaderView();
  const std::shared_ptr<TVQGameSearchBarView>& searchBarView();
  // The skin's tint (TVQSkinTintColorForSkin), recomputed at every dressing of the tab bar.
  const ui::Color& homeTintColor() const { return homeTint_; }
  // The footer shown: null, or the login (type 1) or follow (type 0) footer.
  std::shared_ptr<TVQAlertFooter> alertFooter();

  // Post detail callbacks (the home opens a post's page as its delegate): a deleted post leaves
  // the list.
  void didDeleteFeedItem(const std::shared_ptr<TVQGameFeedItem>& item) override;
  void didReloadFeedItem(const std::shared_ptr<TVQGameFeedItem>&) override {}

  // ---- Table ---------------------------------------------------------------------------------
  long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(tweetDataSources_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // ---- Banner ----------------------------------------------------------------------------------
  long numberOfPages() override { return static_cast<long>(bannerDataSource_.size()); }
  void collectionViewCell(PageCollectionViewCell& cell, long pageForItemAtIndex, CycleScrollView& view) override;
  void cycleScrollView(CycleScrollView& view, long didSelectItemAtIndex) override;

  // ---- Post cells and the strip ------------------------------------------------------------
  void didClickAvatarImageViewInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickTagsButtonInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void didClickPhotoInCell(TVQGameChannelTweetTableViewCell& cell, long photoIndex) override;
  // After the login gate: follows the post's author; that author's loaded posts then show no
  // follow button ("关注成功" in the window).
  void didFollowButtonClickedInCell(TVQGameChannelTweetTableViewCell& cell) override;
  void hotChannelClickedAtIndex(long index) override;
  void moreHotChannelClicked() override;

 private:
  void handleReply(long long page, const std::shared_ptr<class TVQGameListHttpResponseResult>& result);
  void finishPage(long long page);
  // A page that did not load (failed, or asked for another account): its spinner ends and
  // paging stays open at it.
  void endPage(long long page);
  // After a refresh of page 0 (succeeded or failed): the list scrolled back to its top.
  void scrollBackToTop();
  void setFooterForLogin();
  void buildNavigationBar();
  void buildTableHeader();
  void observeNotifications();
  void tabBarSelected(const base::Notification& notification);
  void openCreateChannel();
  void pushFollowMore();
  std::shared_ptr<TVQGameFeedItem> postAt(long row) const;

  bool isShouldViewDidloaded_ = false;
  bool changeRandomTokened_ = true;
  long lastSelectedTabbarButtonIndex_ = 0;
  long long pagesSent_ = 0;  // stamps each request; only the latest one's reply counts
  std::vector<std::shared_ptr<TVQGameFeedItem>> tweetDataSources_;
  std::vector<std::string> feedIdList_;
  std::vector<std::shared_ptr<TVQGameVideoItem>> bannerDataSource_;
  std::shared_ptr<CycleScrollView> bannerView_;
  std::shared_ptr<TVQGameRecommentChannelView> recomentView_;
  std::shared_ptr<TVQGameHotTweetHeaderView> hotTweetHeaderView_;
  std::shared_ptr<TVQGameSearchBarView> searchBarView_;
  std::shared_ptr<TVQAlertFooter> footer_;
  ui::Color homeTint_;
};

// Registers the community's pages and cells with the class registry (the tab root, the channel
// page and the other pages routes open). Safe to call more than once.
void registerCommunity();
