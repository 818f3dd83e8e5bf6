#pragma once
// The games list: the publisher's games page by page (ten a page) under a banner of articles;
// a row opens the game's page, a banner page its article (a web article in the in-app web page
// when its address is http or https, any other in the movie player). Failures show nothing: a
// failed first page leaves the list empty, a failed later page ends paging. Opened by no screen
// of the app.
#include <memory>
#include <vector>

#include "kestrel/uikit/controllers/tvq_pull_down_refresh_controllers.h"
#include "kestrel/uikit/views/cycle_scroll_view.h"

class TVQGameGameArticleItem;
class TVQGameGameInfoItem;
class TVQGameTabItem;

// Opens a banner article from `container`: a web article (urlType 1) as the in-app web page
// when its address is http(s), any other in the video player without history.
void openGameBannerArticle(const std::shared_ptr<TVQGameGameArticleItem>& article, const ui::ViewControllerPtr& container);

class TVQGameGamesTableViewController : public TVQBasePullDownRefreshTableViewController,
                                        public CycleScrollViewDataSource,
                                        public CycleScrollViewDelegate {
 public:
  static constexpr double kBannerHeight = 130;

  TVQGameGamesTableViewController();

  std::shared_ptr<TVQGameTabItem> tabItem;  // accepted as a pager page; not read

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadDataSource() override;
  void loadBannerDataSource();

  const std::shared_ptr<CycleScrollView>& bannerView();
  const std::vector<std::shared_ptr<TVQGameGameArticleItem>>& bannerDataSource() const { return bannerDataSource_; }
  // The games shown, in order.
  std::vector<std::shared_ptr<TVQGameGameInfoItem>> games() const;

  long numberOfPages() override { return static_cast<long>(bannerDataSource_.size()); }
  void collectionViewCell(PageCollectionViewCell& cell, long pageForItemAtIndex, CycleScrollView& view) override;
  void cycleScrollView(CycleScrollView& view, long didSelectItemAtIndex) override;

  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<CycleScrollView> bannerView_;
  std::vector<std::shared_ptr<TVQGameGameArticleItem>> bannerDataSource_;
};
