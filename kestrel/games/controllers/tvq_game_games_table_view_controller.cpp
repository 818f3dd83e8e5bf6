/*
 * Fills a pull-down table with games page by page. loadDataSource asks the shared game data source
 * for requestCurrentPage, ignores replies that no longer match that page, appends the games and
 * ends the refresh or paging state. Every load also refreshes the banner, a cycle scroll view for
 * which this controller is both data source and delegate, reading bannerDataSource_. Banner pages
 * open articles through openGameBannerArticle, and rows open the game detail page. dataSource_
 * holds rows as std::any, so readers cast each row to a game pointer and skip anything else.
 */
#include "kestrel/games/controllers/tvq_game_games_table_view_controller.h"

#include "kestrel/core/common/failure_text.h"
#include "kestrel/uikit/hud/controller_hud.h"

#include "kestrel/core/models/content_models.h"
#include "kestrel/core/models/tvq_game_game_article_item.h"
#include "kestrel/core/network/request_serializers.h"
#include "kestrel/core/skin/web_images.h"
#include "kestrel/core/statistics/tvq_game_statics_manager.h"
#include "kestrel/games/data/game_web_address.h"
#include "kestrel/games/data/tvq_app_game_data_source.h"
#include "kestrel/games/detail/tvq_game_game_detail_view_controller.h"
#include "kestrel/games/views/game_rows.h"
#include "kestrel/uikit/navigation/route_targets.h"
#include "kestrel/uikit/controllers/tvq_base_list_controllers.h"
#include "kestrel/uikit/navigation/tvq_game_navigation_manager.h"
#include "platform/ui/image/image.h"
#include "platform/ui/table/table_view.h"

namespace {

using GamePtr = std::shared_ptr<TVQGameGameInfoItem>;

}  // namespace

TVQGameGamesTableViewController::TVQGameGamesTableViewController() {
  hasTabItemMenu = false;
  loadMoreRefreshed = true;
}

void TVQGameGamesTableViewController::viewDidLoad() {
  auto table = tableView();
  // The table gets its row height and cell nib before the base class's viewDidLoad runs.
  table->setRowHeight(TVQGameGameTableViewCell::kRowHeight);
  table->registerNib(TVQGameGameTableViewCell::kNibName, TVQGameGameTableViewCell::kReuseIdentifier);
  TVQBasePullDownRefreshTableViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
  TVQBaseTableSettings::configuraNoneSepatorLineOnFooter(*table);
  TVQBaseTableSettings::configuraTableViewNormalSeparatorInset(*table);
}

void TVQGameGamesTableViewController::viewWillAppear(bool animated) {
  TVQBasePullDownRefreshTableViewController::viewWillAppear(animated);
  // Only an empty list loads on appearing. The refresh header starts it when there is one;
  // otherwise the controller starts the pull-down itself.
  if (dataSource().empty()) {
    if (auto header = refreshHeader()) {
      header->beginRefreshing();
    } else {
      startPullDownRefreshing();
    }
  }
}

std::vector<GamePtr> TVQGameGamesTableViewController::games() const {
  std::vector<GamePtr> out;
  for (const auto& row : dataSource_) {
    // any_cast on a pointer yields null for rows holding something other than a game, so those
    // rows are skipped.
    if (const auto* game = std::any_cast<GamePtr>(&row)) out.push_back(*game);
  }
  return out;
}

void TVQGameGamesTableViewController::loadDataSource() {
  // The page is captured by value so the reply can be checked against the page current when it
  // arrives.
  const long long page = requestCurrentPage;
  std::weak_ptr<TVQGameGamesTableViewController> weak =
      std::static_pointer_cast<TVQGameGamesTableViewController>(shared_from_this());
  TVQAppGameDataSource::shared()->getTvqAppGameListDataSourcesWithRequestSerializer(
      TVQAppGameDataSource::gameListRequestForPage(page),
      [weak, page](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        // A reply for a page asked for before the latest request (a pull-down during paging)
        // would mix two lists.
        if (!self || page != self->requestCurrentPage) return;
        // A reply that is not a game list, null included, counts as a failure.
        auto list = std::dynamic_pointer_cast<TVQGameGameListResponseSerialization>(result);
        // A failed refresh keeps the games shown, and says so.
        if (!list) UIViewControllerAdditions::showHUDInWindow(failureText(error, ""));
        // Only a successful first page clears the list, so a failed pull-down keeps the old rows;
        // later pages append.
        if (page == 0 && list) self->dataSource_.clear();
        if (list) {
          if (const auto* games = std::any_cast<TVQAppGameDataSource::Games>(&list->dataSource)) {
            for (const auto& game : *games) {
              // Null games in the reply are dropped.
              if (game) self->dataSource_.emplace_back(game);
            }
          }
        }
        self->tableView()->reloadData();
        if (page == 0) {
          self->endPullDownRefreshing();
          // A list that could not load says so, with a tap to load it again.
          if (!list && self->dataSource_.empty()) {
            UIViewControllerAdditions::showNetFailedView(*self, self->pullDownAgain());
          } else {
            UIViewControllerAdditions::hideNetFailedView(*self);
          }
        } else if (list && list->hasNextPage) {
          self->endLoadMoreRefreshing();
        } else {
          self->endMoreOverWithMessage("加载完毕");
        }
      });
  // The banner is requested again with every page request, later pages included.
  loadBannerDataSource();
}

void TVQGameGamesTableViewController::loadBannerDataSource() {
  std::weak_ptr<TVQGameGamesTableViewController> weak =
      std::static_pointer_cast<TVQGameGamesTableViewController>(shared_from_this());
  TVQAppGameDataSource::shared()->getTvqAppAdListDataSourcesWithRequestSerializer(
      nullptr, [weak](const std::shared_ptr<BaseResponseSerialization>& result, const std::optional<base::Error>& error) {
        auto self = weak.lock();
        // Errors, empty replies and replies without articles leave the banner as it was.
        if (!self || error || !result) return;
        const auto* articles = std::any_cast<TVQAppGameDataSource::Articles>(&result->dataSource);
        if (!articles || articles->empty()) return;
        auto banner = self->bannerView();
        // The banner becomes the table header on the first non-empty reply; later replies reuse
        // it.
        if (self->tableView()->tableHeaderView() != banner) self->tableView()->setTableHeaderView(banner);
        self->bannerDataSource_ = *articles;
        banner->reloadData();
      });
}

const std::shared_ptr<CycleScrollView>& TVQGameGamesTableViewController::bannerView() {
  if (!bannerView_) {
    // shared_from_this requires the controller to be owned by a shared_ptr, and it serves as both
    // delegate and data source.
    auto self = std::static_pointer_cast<TVQGameGamesTableViewController>(shared_from_this());
    bannerView_ = CycleScrollView::cycleScrollViewWithFrame(ui::Rect(0, 0, view()->bounds().width(), kBannerHeight),
                                                            std::static_pointer_cast<CycleScrollViewDelegate>(self),
                                                            std::static_pointer_cast<CycleScrollViewDataSource>(self));
    bannerView_->setHidesForSinglePage(true);
  }
  return bannerView_;
}

void TVQGameGamesTableViewController::collectionViewCell(PageCollectionViewCell& cell, long page, CycleScrollView&) {
  // Out-of-range pages and null articles leave the cell as it was.
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size())) return;
  const auto& article = bannerDataSource_[static_cast<size_t>(page)];
  if (!article) return;
  UIImageViewAdditions::setImageWithURLString(cell.imageView(), article->litPic,
                                              ui::Image::named("video_new_item_placeholder"));
}

void TVQGameGamesTableViewController::cycleScrollView(CycleScrollView&, long page) {
  // The click is counted before the index is checked, so an out-of-range tap still counts.
  TVQGameStaticsManager::sharedManager()->event("MVN_BANNER_CLICK_COUNT");
  if (page < 0 || page >= static_cast<long>(bannerDataSource_.size())) return;
  auto article = bannerDataSource_[static_cast<size_t>(page)];
  if (!article) return;
  openGameBannerArticle(article, std::static_pointer_cast<ui::ViewController>(shared_from_this()));
}

void openGameBannerArticle(const std::shared_ptr<TVQGameGameArticleItem>& article, const ui::ViewControllerPtr& container) {
  if (!article) return;
  // A urlType of 1 opens only an address that passes isWebPageAddress; any other address opens
  // nothing.
  if (article->urlType.longLongValue() == 1) {
    if (!GameWebAddress::isWebPageAddress(article->url.description())) return;
    TVQGameNavigationManager::navigationToWebViewControllerWithURLString(article->url.description(),
                                                                        article->title.description(), container);
    return;
  }
  // Every other type is copied into a video item (url, title, aid, litPic) and opened in the movie
  // container with false as its second argument.
  auto video = std::make_shared<TVQGameVideoItem>();
  video->url = article->url;
  video->title = article->title;
  video->aid = article->aid;
  video->litPic = article->litPic;
  TVQGameNavigationManager::navigationToMoviceContainerWithArticleItem(video, false, container);
}

ui::TableViewCellPtr TVQGameGamesTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(TVQGameGameTableViewCell::kReuseIdentifier, indexPath);
  // A dequeued cell of another type, or one for a row past the list, is returned unfilled.
  auto row = std::dynamic_pointer_cast<TVQGameGameTableViewCell>(cell);
  if (row && indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource_.size())) {
    // setupItem receives the row as stored, without casting it to a game.
    row->setupItem(dataSource_[static_cast<size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

std::optional<double> TVQGameGamesTableViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return TVQGameGameTableViewCell::kRowHeight;
}

void TVQGameGamesTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // Deselection comes first, so the row is unhighlighted even when the tap opens nothing.
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource_.size())) return;
  const auto* game = std::any_cast<GamePtr>(&dataSource_[static_cast<size_t>(indexPath.row)]);
  if (!game || !*game) return;
  // The page is pushed only when a detail page could be made from the game.
  if (auto page = TVQGameGameDetailViewController::initWithGameInfoItem(*game)) pushNewController(page);
}
