#pragma once
// A game zone's home page: a banner strip of promoted items, two large buttons (the review
// videos "精彩回顾" and the game's channel), the current activity with its text and pictures,
// and the activity's news. Every entry routes into the rest of the app: a banner by its kind
// (web page, video, shake lottery, game page, channel, post, another tab and pager page), a
// picture to the video player or a web page, a news row to its web page.
//
// The page loads when its view loads and on every pull-down: the banner (content event
// "1172") and the activity ("getTvqAppActivityDetail") are two independent requests; each
// keeps what was shown when it fails. A video opened from an activity picture is bookmarked by
// the picture's article id; a bookmark that the server refuses is undone on the device too.
// Registered by its class name ("TVQGameNewMorvaneViewController"). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kestrel/games/zone/morvane_views.h"
#include "kestrel/media/views/movie_player_delegates.h"
#include "kestrel/uikit/controllers/tvq_base_cms_list_controllers.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"
#include "platform/ui/controls/button.h"

class TVQGameGameArticleItem;
class TVQGameMorvaneActivityItem;
class TVQGameMorvaneActivityThumb;
class TVQGameVideoItem;

class TVQGameNewMorvaneViewController : public TVQBaseCMSDataSourceTableViewController,
                                        public CycleScrollViewDataSource,
                                        public CycleScrollViewDelegate,
                                        public MorvaneImagesGroupViewDelegate,
                                        public MovieContainerViewerDelegate {
 public:
  static constexpr const char* kBannerEventId = "1172";
  static constexpr const char* kReviewEventId = "95";
  static constexpr const char* kReviewTitle = "精彩回顾";
  static constexpr const char* kChannelId = "278";
  static constexpr const char* kActivitySectionTitle = "活动简介";
  static constexpr const char* kNewsSectionTitle = "要闻快讯";
  static constexpr double kSectionHeaderHeight = 43;
  static constexpr double kSubTabDelay = 0.3;

  // Always a grouped table, whatever style is asked for.
  explicit TVQGameNewMorvaneViewController(ui::TableViewStyle style = ui::TableViewStyle::Grouped);

  void viewDidLoad() override;
  void loadDataSource() override;
  void handleError() override;

  const std::vector<std::shared_ptr<TVQGameVideoItem>>& bannerDataSource() const { return bannerDataSource_; }
  // The banner's items (each entry present), shown at once.
  void setBannerDataSource(std::vector<std::shared_ptr<TVQGameVideoItem>> items);
  std::shared_ptr<CycleScrollView> bannerView() const { return bannerView_.lock(); }
  const std::shared_ptr<TVQGameCMSDataSource>& bannarCMSDataSource();
  const std::shared_ptr<TVQGameMorvaneActivityItem>& activityItem() const { return activityItem_; }
  const std::vector<std::shared_ptr<TVQGameGameArticleItem>>& newsArray() const { return newsArray_; }
  long long selectedIndex() const { return selectedIndex_; }
  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }

  void setupHeader();
  void leftButtonClicked();
  void rightButtonClicked();
  std::shared_ptr<TVQMorvaneActivitiesCell> activitiesCell();
  double activityViewHeight() const;
  // The video an activity picture opens, bookmarked by the picture's id as its article id.
  static std::shared_ptr<TVQGameVideoItem> videoItemOfThumb(const TVQGameMorvaneActivityThumb& thumb);
  // The address a news row or picture opens: one without "http" goes on the content web host.
  static std::string pageAddress(const std::string& url);

  // ---- Table -----------------------------------------------------------------------------
  long numberOfSections(ui::TableView&) override { return newsArray_.empty() ? 1 : 2; }
  long numberOfRowsInSection(ui::TableView&, long section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, long) override { return kSectionHeaderHeight; }
  std::optional<double> heightForFooterInSection(ui::TableView&, long) override { return 0.1; }
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, long section) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;

  // ---- Banner ----------------------------------------------------------------------------
  long numberOfPages() override { return static_cast<long>(bannerDataSource_.size()); }
  void collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) override;
  void cycleScrollView(CycleScrollView&, long page) override;

  // ---- Pictures and the player -----------------------------------------------------------
  void imagesGroupViewDidClickImageAtIndex(TVQMorvaneImagesGroupView&, long index) override;
  void didSelectedOperationButton(long operationType, bool selected) override;

 private:
  std::shared_ptr<TVQGameNewMorvaneViewController> self();
  void loadBanner();
  void loadActivity();

  std::vector<std::shared_ptr<TVQGameVideoItem>> bannerDataSource_;
  std::weak_ptr<CycleScrollView> bannerView_;
  std::shared_ptr<TVQGameCMSDataSource> bannarCMSDataSource_;
  std::shared_ptr<TVQGameMorvaneActivityItem> activityItem_;
  std::vector<std::shared_ptr<TVQGameGameArticleItem>> newsArray_;
  long long selectedIndex_ = 0;
  // The video the player shows, opened from a thumb.
  std::shared_ptr<TVQGameVideoItem> playingVideo_;
  std::shared_ptr<ui::Button> leftButton_, rightButton_;
};
